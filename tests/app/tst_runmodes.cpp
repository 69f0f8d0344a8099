/*
 * Tests how the program moves between console and updater, and what a console pass does with
 * options, settings, language, theme and preset. The mode loop is driven by scripted return codes
 * in some tests and by the real consolePass() in others. A real pass blocks in its event loop, so
 * a ConsoleWatcher has to exist beforehand to record the window and end the pass, or --dfu keeps
 * the window away. BoxAnswerer does the same for message boxes. Passes share state within the
 * process, which init() resets before each test and row.
 */
#include "boxanswerer.h"
#include "iconpixels.h"
#include "linkarrowstyle.h"
#include "nvtachra.h"
#include "presetfile.h"
#include "qmaterialicon.h"
#include "rs485line.h"
#include "runmodes.h"
#include "settingskeys.h"
#include "tachra2version.h"
#include "testmain.h"
#include "theme.h"

#include <QCommandLineParser>
#include <QCommandLinkButton>
#include <QLocale>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>

using Codes = QList<int>;

// Watches for the console window: counts how often it is shown and ends its
// event loop the way the window itself would.
class ConsoleWatcher : public QObject
{
public:
    // CloseWindow closes the window as a user would; LeaveForUpdater makes the pass end with the
    // Updater code.
    enum Ending { CloseWindow, LeaveForUpdater };
    // A filter on the application object sees the events of all objects in its thread, so the
    // window is found without a pointer to it. The filter lasts as long as the watcher.
    explicit ConsoleWatcher(Ending ending = CloseWindow) : ending(ending) { qApp->installEventFilter(this); }
    ~ConsoleWatcher() override { qApp->removeEventFilter(this); }

    // Adds up over passes, while the fields below are overwritten each time a window shows.
    int shown = 0;
    QString title;
    QString preset;        // the window's startup preset when it appeared
    QString statusMessage; // and its status bar
    // Translation and locale have to be taken while the window is up, since they may differ again
    // once the pass has ended.
    QString translatedWhileShown;
    QString localeWhileShown;
    // Stays null when the window has no button called connectButton.
    QImage connectArrow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Null for objects of other classes, whose events just pass through.
        auto *window = qobject_cast<NVTachRA *>(watched);
        if (window && event->type() == QEvent::Show) {
            ++shown;
            title = window->windowTitle();
            preset = window->startupPreset();
            statusMessage = window->statusBar()->currentMessage();
            translatedWhileShown = QCoreApplication::translate("NVTachRA", "Reset settings");
            localeWhileShown = QLocale().name();
            if (auto *link = window->findChild<QCommandLinkButton *>(QStringLiteral("connectButton")))
                connectArrow = link->icon().pixmap(QSize(20, 20)).toImage();
            if (ending == LeaveForUpdater) {
                // Set before the quit, so that the pass finds the mode when its event loop
                // returns.
                window->nextMode = Updater;
                // Posted with a zero timer, because quit() has no effect while no event loop is
                // running.
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            } else {
                // Also posted, so that the window is not closed in the middle of its own show
                // event.
                QTimer::singleShot(0, window, &QWidget::close);
            }
        }
        // The base class returns false, so the event still reaches its target.
        return QObject::eventFilter(watched, event);
    }

private:
    Ending ending;
};

class TestRunModes : public QObject
{
    Q_OBJECT
private:
    // The palette before any test has changed it; init() puts it back, as a dark pass would
    // otherwise colour the tests that follow.
    QPalette platformPalette;
    // Puts the program name in front, as in the arguments of a real start.
    static QStringList args(const QStringList &options) { return QStringList{QStringLiteral("tachra2")} + options; }
    static QString systemLanguage() { return QLocale::system().name(); }

private slots:
    void initTestCase() { platformPalette = QApplication::palette(); }
    // Runs before each test function and, for tests with data, before each row. Without the reset
    // of the run mode state, only the first test in the process would get a true first pass.
    void init()
    {
        tachra2test::freshSettings();
        resetRunModeState();
        QApplication::setPalette(platformPalette);
        qApp->setStyleSheet(QString());
    }

    // The codes are what each side returns, in order. The passes string records who was called, C
    // for console and U for updater.
    void loop_data()
    {
        QTest::addColumn<Codes>("consoleCodes");
        QTest::addColumn<Codes>("updaterCodes");
        QTest::addColumn<QString>("passes");
        QTest::addColumn<int>("status");
        QTest::newRow("exit at once") << Codes{Exit} << Codes{} << "C" << 0;
        // The console returns Updater, the updater returns Console and the second console pass
        // returns Exit, which gives "CUC" and status 0.
        QTest::newRow("console to updater and back") << Codes{Updater, Exit} << Codes{Console} << "CUC" << 0;
        QTest::newRow("updater searches again") << Codes{Updater} << Codes{Updater, Updater, Exit} << "CUUU" << 0;
        QTest::newRow("console says console") << Codes{Console, Console, Exit} << Codes{} << "CCC" << 0;
        // A code outside the known modes ends the loop at once with status 1.
        QTest::newRow("unknown from console") << Codes{3} << Codes{} << "C" << 1;
        QTest::newRow("negative from console") << Codes{-1} << Codes{} << "C" << 1;
        QTest::newRow("unknown from updater") << Codes{Updater} << Codes{42} << "CU" << 1;
    }
    void loop()
    {
        QFETCH(Codes, consoleCodes);
        QFETCH(Codes, updaterCodes);
        QFETCH(QString, passes);
        QFETCH(int, status);
        QString seen;
        const int result = runModeLoop(
            [&] {
                seen += QLatin1Char('C');
                // 99 is no known mode, so a loop that asks once too often ends with a failure
                // instead of running on.
                return consoleCodes.isEmpty() ? 99 : consoleCodes.takeFirst();
            },
            [&] {
                seen += QLatin1Char('U');
                return updaterCodes.isEmpty() ? 99 : updaterCodes.takeFirst();
            });
        QCOMPARE(seen, passes);
        QCOMPARE(result, status);
        // A code left over means that the loop stopped too early.
        QVERIFY(consoleCodes.isEmpty());
        QVERIFY(updaterCodes.isEmpty());
    }

    void identity()
    {
        // Cleared first, so that the values checked below can only come from
        // setApplicationIdentity().
        QCoreApplication::setOrganizationName(QString());
        QCoreApplication::setApplicationName(QString());
        QCoreApplication::setApplicationVersion(QString());
        setApplicationIdentity();
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Norvane"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tachra2"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(TACHRA2_VERSION));
        QVERIFY(QCoreApplication::libraryPaths().contains(QCoreApplication::applicationDirPath()));
        QVERIFY(!QApplication::windowIcon().isNull());
        // Icons cannot be compared directly, so the same size is drawn from both and the pixels
        // are compared.
        QCOMPARE(QApplication::windowIcon().pixmap(32, 32).toImage(), QIcon(":/tachra2.ico").pixmap(32, 32).toImage());
        // Shown from the frames decoded at build time, not decoded again.
        QVERIFY(tachra2test::drawnFromResource(QApplication::windowIcon(), QStringLiteral(":/tachra2.frames")));
    }

    void firstRunOpensTheConsole()
    {
        ConsoleWatcher watcher;
        QCOMPARE(consolePass(args({})), int(Exit));
        QCOMPARE(watcher.shown, 1);
        QCOMPARE(watcher.title, QStringLiteral("Tachra2"));
        // Without a stored language the first pass writes the system's language to the settings.
        QCOMPARE(QSettings().value(settingskeys::Language).toString(), systemLanguage());
        // The window is gone with its pass.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<NVTachRA *>(w));
    }

    // The Connect link draws the program's arrow, in light and dark alike,
    // so that building the window asks nothing of the desktop's icon theme.
    void connectLinkDrawsTheProgramsArrow_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("light") << QStringList();
        QTest::newRow("dark") << QStringList{"--force-dark"};
    }
    void connectLinkDrawsTheProgramsArrow()
    {
        QFETCH(QStringList, options);
        ConsoleWatcher watcher;
        QCOMPARE(consolePass(args(options)), int(Exit));
        QCOMPARE(watcher.shown, 1);
        QVERIFY(!watcher.connectArrow.isNull());
        // Drawn at the same 20 by 20 size that the watcher uses; another size would make the
        // images differ.
        QCOMPARE(watcher.connectArrow, LinkArrowStyle::arrow().pixmap(QSize(20, 20)).toImage());
    }

    void consoleHandsOverToTheUpdater()
    {
        ConsoleWatcher watcher(ConsoleWatcher::LeaveForUpdater);
        // The window sets nextMode before it quits, and the pass has to hand that value on as its
        // result.
        QCOMPARE(consolePass(args({})), int(Updater));
        QCOMPARE(watcher.shown, 1);
    }

    void dfuNeverShowsTheConsole()
    {
        ConsoleWatcher watcher;
        // The updater hands back to the console twice: both passes go
        // straight back to the updater.
        int updaterPasses = 0;
        // Updater passes one and two return Console and the third returns Exit. In between,
        // consolePass() answers Updater each time without showing a window.
        const int status = runModeLoop([&] { return consolePass(args({"--dfu"})); },
                                       [&] { return ++updaterPasses < 3 ? Console : Exit; });
        QCOMPARE(status, 0);
        QCOMPARE(updaterPasses, 3);
        QCOMPARE(watcher.shown, 0);
    }

    void updaterThatCannotStartUnderDfuEndsTheProcess()
    {
        // An RS485 pass whose port is gone from the settings before a later
        // pass (another instance reset them): the window cannot start.
        const QString port = QStringLiteral("/dev/tachra2-test-rs485");
        qputenv("TACHRA2_EXTRA_PORTS", port.toLocal8Bit());
        // The port is stored for the first pass only; the group is removed again before the loop
        // starts.
        QSettings().setValue(rs485::group() + QStringLiteral("/Port"), port);
        ConsoleWatcher watcher;
        const QStringList options = args({"--dfu", "--transport", "rs485"});
        // This first pass succeeds while the port is still known, so the failure below belongs to
        // the updater pass alone.
        QCOMPARE(consolePass(options), int(Updater));
        QSettings().remove(rs485::group());

        BoxAnswerer answerer;
        // More answers than the one box expected: if the loop keeps going, the extra boxes are
        // closed and the count below fails, rather than the test hanging.
        for (int i = 0; i < 4; ++i)
            answerer.press(QMessageBox::Ok);
        int updaterPasses = 0;
        // The console lambda would send the program back to the updater again and again. The limit
        // of three real updater passes keeps a faulty loop finite.
        const int status = runModeLoop([&] { return consolePass(options); },
                                       [&] { return ++updaterPasses > 3 ? int(Exit) : updaterPass(); });
        // Removed ahead of the checks below, because a failing QCOMPARE returns from the function
        // at once.
        qunsetenv("TACHRA2_EXTRA_PORTS");
        QCOMPARE(updaterPasses, 1);
        QCOMPARE(status, 1);
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.last().icon, QMessageBox::Critical);
        QCOMPARE(watcher.shown, 0);
    }

    void dfuLeavesTheWindowIconToTheUpdater()
    {
        // A pass that shows no window has no use for the icon; the updater
        // pass sets it for its own window.
        QApplication::setWindowIcon(QIcon());
        // The icon was cleared just before, so a pass that sets it would be noticed.
        QCOMPARE(consolePass(args({"--dfu"})), int(Updater));
        QVERIFY(QApplication::windowIcon().isNull());
    }

    void translatorsLiveAsLongAsTheWindow()
    {
        QSettings().setValue(settingskeys::Language, "ru");
        QTranslator russian;
        // Loaded but not installed: it only supplies the expected text and does not influence the
        // program's own translations.
        QVERIFY(russian.load(QStringLiteral(":/lang/NVTachRA_ru_RU.qm")));
        const QString expected = russian.translate("NVTachRA", "Reset settings");
        // translate() gives an empty string for an unknown text, and the comparison below would
        // then prove nothing.
        QVERIFY(!expected.isEmpty());
        ConsoleWatcher watcher;
        consolePass(args({}));
        QCOMPARE(watcher.translatedWhileShown, expected);
        // With the translators gone, the lookup falls back to the source text.
        QCOMPARE(QCoreApplication::translate("NVTachRA", "Reset settings"), QStringLiteral("Reset settings"));
    }

    // languageStored tells whether a language is in the settings beforehand; portKept tells
    // whether the port and the line speed should survive; language is the value expected at the
    // end.
    void reset_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("languageStored");
        QTest::addColumn<bool>("portKept");
        QTest::addColumn<QString>("language");
        QTest::newRow("yes") << QStringList{"--reset"} << true << true << false << systemLanguage();
        QTest::newRow("short yes") << QStringList{"-r"} << true << true << false << systemLanguage();
        QTest::newRow("no") << QStringList{"--reset"} << false << true << true << "de_DE";
        QTest::newRow("no, language absent") << QStringList{"--reset"} << false << false << true << systemLanguage();
        // The reset comes first and the option is stored afterwards, so "xx" survives the
        // clearing.
        QTest::newRow("yes with lang") << QStringList{"--reset", "--lang", "xx"} << true << true << false << "xx";
        QTest::newRow("no with lang") << QStringList{"-r", "-l", "ru"} << false << true << true << "ru";
    }
    void reset()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, yes);
        QFETCH(bool, languageStored);
        QFETCH(bool, portKept);
        QFETCH(QString, language);
        {
            // The block ends the life of this QSettings object, which writes its values before the
            // pass begins.
            QSettings s;
            s.setValue(settingskeys::Port, "ttyACM0");
            s.setValue(settingskeys::rs485Key(settingskeys::line::Baud), 9600);
            if (languageStored)
                s.setValue(settingskeys::Language, "de_DE");
        }
        BoxAnswerer answerer;
        answerer.press(yes ? QMessageBox::Yes : QMessageBox::No);
        // Needed only after Yes, when a second box reports the result.
        answerer.press(QMessageBox::Ok);
        // With --dfu no window opens, so this test needs no ConsoleWatcher.
        QCOMPARE(consolePass(args(options + QStringList{"--dfu"})), int(Updater));

        QCOMPARE(answerer.count(), yes ? 2 : 1);
        const BoxAnswerer::Box question = answerer.boxes().at(0);
        QCOMPARE(question.title, QStringLiteral("Reset settings"));
        QCOMPARE(
            question.text,
            QStringLiteral("Are you sure you want to reset <b>all</b> settings?<br>This operation cannot be undone!"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons.size(), 2);
        // The button that Enter presses must be the harmless one.
        QCOMPARE(question.defaultButton, QStringLiteral("&No"));
        if (yes) {
            const BoxAnswerer::Box info = answerer.boxes().at(1);
            QCOMPARE(info.title, QStringLiteral("Reset settings"));
            QCOMPARE(info.text, QStringLiteral("Settings have been cleared"));
            QCOMPARE(info.icon, QMessageBox::Information);
            QCOMPARE(info.buttons, QStringList{QStringLiteral("OK")});
        }
        QSettings s;
        QCOMPARE(s.contains(settingskeys::Port), portKept);
        QCOMPARE(s.contains(settingskeys::rs485Key(settingskeys::line::Baud)), portKept);
        QCOMPARE(s.value(settingskeys::Language).toString(), language);
        // Port, line speed and language make three keys. After a reset only the language is left,
        // written anew by the same pass. In the "language absent" row, two keys are stored and the
        // pass adds the third.
        QCOMPARE(s.allKeys().size(), portKept ? 3 : 1);
    }

    void language_data()
    {
        QTest::addColumn<QStringList>("options");
        // An invalid QVariant means that the key is not stored at all, which differs from a stored
        // empty text.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("language");
        QTest::newRow("default when absent") << QStringList() << QVariant() << systemLanguage();
        QTest::newRow("kept when present") << QStringList() << QVariant("en") << "en";
        // The default is chosen by whether the key exists, not by its value, so an empty text
        // stays empty.
        QTest::newRow("empty is present") << QStringList() << QVariant("") << "";
        QTest::newRow("lang overrides") << QStringList{"--lang", "ru"} << QVariant("en") << "ru";
        QTest::newRow("short lang") << QStringList{"-l", "de_DE"} << QVariant() << "de_DE";
        // The option's text is stored as it is, without a check against the languages available.
        QTest::newRow("any text unchanged") << QStringList{"--lang=Klingon empire"} << QVariant() << "Klingon empire";
    }
    void language()
    {
        QFETCH(QStringList, options);
        QFETCH(QVariant, stored);
        QFETCH(QString, language);
        if (stored.isValid())
            QSettings().setValue(settingskeys::Language, stored);
        BoxAnswerer answerer;
        QCOMPARE(consolePass(args(options + QStringList{"-d"})), int(Updater));
        // No answers are queued, as nothing here may open a box.
        QCOMPARE(answerer.count(), 0);
        QCOMPARE(QSettings().value(settingskeys::Language).toString(), language);
    }

    void laterPassesKeepTheFirstPassDecisions()
    {
        BoxAnswerer answerer;
        answerer.press(QMessageBox::No);
        ConsoleWatcher watcher;
        // The first pass settles theme, reset question and language; the second one below gets
        // other arguments to show that these decisions stand.
        QCOMPARE(consolePass(args({"--force-dark", "--reset", "--lang", "xx"})), int(Exit));
        QCOMPARE(watcher.shown, 1);
        QCOMPARE(answerer.count(), 1);
        QVERIFY(isDarkTheme());
        QCOMPARE(QMaterialIcon::instance()->color(QMaterialIcon::Base), QColor(Qt::white));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(53, 53, 53));
        QVERIFY(!QMaterialIcon::instance()->fresh);

        // A new pass after the updater: new application look, other
        // arguments, and a language changed meanwhile.
        QApplication::setPalette(platformPalette);
        qApp->setStyleSheet(QString());
        QSettings().setValue(settingskeys::Language, "en");
        // --dfu would normally end the pass with Updater before any window shows. Here the result
        // is Exit and the window count rises to two, so the new arguments were not applied.
        QCOMPARE(consolePass(args({"--lang", "ru", "--dfu"})), int(Exit));
        QCOMPARE(watcher.shown, 2);
        QCOMPARE(answerer.count(), 1);
        // The value changed between the passes is kept: neither "ru" from the new arguments nor
        // "xx" from the first pass is written over it.
        QCOMPARE(QSettings().value(settingskeys::Language).toString(), QStringLiteral("en"));
        // The palette was put back to the platform's own above, so the dark colour shows that the
        // second pass applied the theme again.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(53, 53, 53));
        QVERIFY(QMaterialIcon::instance()->fontId >= 0);
        QVERIFY(!QMaterialIcon::icon(QStringLiteral("home")).isNull());
    }

    // "tachra2 FILE.fancfg": the file is checked before the window shows; one
    // that cannot be loaded is named in the status bar, in the interface's
    // language, and the console starts without it.
    void presetArgument_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("files"); // name:contents, made in a scratch folder; name/ a folder
        QTest::addColumn<QString>("message");   // the start of the message; empty: loaded
        const QByteArray points = "10,1274\n50,6000\n";
        // A comment line padded with spaces brings the file to exactly the limit. The points take
        // 16 bytes and "#" and the line break take 2, so maxFileBytes - 18 spaces fill the rest.
        const QByteArray limit = "#" + QByteArray(PresetFile::maxFileBytes - points.size() - 2, ' ') + "\n" + points;
        const QStringList en{"-l", "en"};
        QTest::newRow("a preset") << en << QStringList{"curve.fancfg:" + points} << QString();
        QTest::newRow("1 MiB") << en << QStringList{"big.fancfg:" + limit} << QString();
        // The space after the colon becomes the first byte of the contents and takes the file one
        // byte over the limit.
        QTest::newRow("1 MiB and a byte") << en << QStringList{"bigger.fancfg: " + limit}
                                          << "Preset bigger.fancfg is not readable: the file is too large";
        // Without a colon no file is made. The message ends in a space because the reason that
        // follows comes from the system and is not compared.
        QTest::newRow("missing") << en << QStringList{"missing.fancfg"} << "Preset missing.fancfg is not readable: ";
        QTest::newRow("a folder") << en << QStringList{"folder.fancfg/"}
                                  << "Preset folder.fancfg is not readable: it is a folder";
        QTest::newRow("invalid line") << en << QStringList{"bad.fancfg:10,1274\n10,,50\n"}
                                      << "Preset bad.fancfg is not readable: Invalid line 10,,50";
        QTest::newRow("two presets") << en << QStringList{"a.fancfg:1,1\n", "b.fancfg:2,2\n"}
                                     << "Only one preset can be opened at a time.";
        QTest::newRow("in Russian") << QStringList{"-l", "ru"} << QStringList{"gone.fancfg"}
                                    << QString::fromUtf8("Предустановка gone.fancfg недоступна для чтения: ");
    }
    void presetArgument()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, files);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QStringList names;
        for (const QString &f : files) {
            // Only the first colon separates name and contents, so the contents may hold colons of
            // their own.
            const QString name = f.section(QLatin1Char(':'), 0, 0);
            if (name.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(dir.path()).mkdir(name));
            } else if (f.contains(QLatin1Char(':'))) {
                QFile file(dir.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(f.section(QLatin1Char(':'), 1).toUtf8());
            }
            // Drops the slash that marks a folder, as the message names the folder without it.
            names << name.section(QLatin1Char('/'), 0, 0);
        }
        const QString before = QDir::currentPath();
        // The names are passed as relative ones, so the pass has to run inside the scratch folder.
        QDir::setCurrent(dir.path());
        ConsoleWatcher watcher;
        const int mode = consolePass(args(options + names));
        // Restored before the checks, so that a failing one does not leave the process in a folder
        // that is about to be removed.
        QDir::setCurrent(before);
        QCOMPARE(mode, int(Exit));
        QCOMPARE(watcher.shown, 1);
        if (message.isEmpty()) {
            // The window receives the absolute path although a relative name was given.
            QCOMPARE(watcher.preset, dir.filePath(names.first()));
            QCOMPARE(watcher.statusMessage, QString());
        } else {
            QCOMPARE(watcher.preset, QString());
            QVERIFY2(watcher.statusMessage.startsWith(message), qPrintable(watcher.statusMessage));
            // Where the expected start ends in a space, a reason has to follow; the other messages
            // may be complete as they stand.
            QVERIFY(watcher.statusMessage.size() > message.size() || !message.endsWith(QLatin1Char(' ')));
        }
        // For the first window of the process only.
        QCOMPARE(consolePass(args(options + names)), int(Exit));
        // The same arguments again, but the second window gets neither the preset nor the message.
        QCOMPARE(watcher.shown, 2);
        QCOMPARE(watcher.preset, QString());
        QCOMPARE(watcher.statusMessage, QString());
    }

    // The plot's numbers follow the interface's language, whatever the system's.
    void numbersFollowTheInterface_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Russian") << "ru"
                                 << "ru_RU";
        QTest::newRow("English") << "en"
                                 << "en_US";
        // There is no German translation, so the interface stays English and the numbers follow it
        // rather than the language asked for.
        QTest::newRow("untranslated German") << "de"
                                             << "en_US";
    }
    void numbersFollowTheInterface()
    {
        QFETCH(QString, lang);
        QFETCH(QString, locale);
        ConsoleWatcher watcher;
        QCOMPARE(consolePass(args({"-l", lang})), int(Exit));
        QCOMPARE(watcher.shown, 1);
        // Read while the window was showing, so it is the locale the plot would have used.
        QCOMPARE(watcher.localeWhileShown, locale);
    }

    void lightDesktopGivesLightIcons()
    {
        QPalette light = platformPalette;
        light.setColor(QPalette::Window, QColor(239, 239, 239));
        QApplication::setPalette(light);
        // The icons start out dark on purpose, so the pass has to switch them to light; a pass
        // that left them alone would fail.
        QMaterialIcon::instance()->setDarkTheme(true);
        QCOMPARE(consolePass(args({"--dfu"})), int(Updater));
        QVERIFY(!isDarkTheme());
        QCOMPARE(QMaterialIcon::instance()->color(QMaterialIcon::Base), QColor(Qt::black));
    }

    void updaterLooksForTheBootloaders()
    {
        // The order of the names is compared as well as the names.
        QCOMPARE(bootloaderProducts(), (QStringList{"PX DFU", "NV DFU MS", "DFU HID Link", "NV DFU Interface"}));
    }
};

TACHRA2_TEST_MAIN(TestRunModes)
#include "tst_runmodes.moc"
