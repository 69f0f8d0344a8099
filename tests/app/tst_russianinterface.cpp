/*
 * Runs four sets of screens with the Russian translators installed and gathers leftover English in
 * one shared list. The look helpers take texts from live widgets, menus and recorded message boxes
 * and pass them through look() to the finder, which names the matching catalogue source. Each
 * screen test drives its window step by step, looks again after each change, and fails at its end
 * if the list holds anything. The finder itself and the toolkit's standard buttons have tests of
 * their own. The language must be stored and the translators loaded before a window is built, and
 * init() does both.
 */
#include "../console/consolerig.h"
#include "../updater/updaterfixture.h"
#include "droparea.h"
#include "englishfinder.h"
#include "rs485dialog.h"
#include "settingskeys.h"
#include "splinegraph.h"
#include "tachra2version.h"
#include "translators.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>

using namespace updaterfixture;

// With the interface language set to Russian, walks the console's pages,
// menus and About box, the curve preview and the updater window through a
// flash, and every box they open, and fails on any text that is still one
// of the catalogue's English sources.
class TestRussianInterface : public QObject
{
    Q_OBJECT

    EnglishFinder finder;
    // Kept from init() so that cleanup() can take the same translators out again.
    QList<QTranslator *> translators;
    // Hits are gathered here instead of failing at the first one, so a single run reports them
    // all. Emptied before each test.
    QStringList english; // "where: text (context: source)"
    QTemporaryDir dir;

    // Blank texts count as clean, so a caller that needs a text to be there must check that
    // itself, as the tests do for the status label.
    void look(const QString &where, const QString &text)
    {
        if (text.trimmed().isEmpty())
            return;
        const QString hit = finder.find(text);
        if (!hit.isEmpty())
            english << QStringLiteral("%1: \"%2\" (%3)").arg(where, text, hit);
    }

    // Every text a user can see on the shown widgets of root, and the
    // tooltips they show on hovering.
    void lookAt(QWidget *root)
    {
        // findChildren() searches the whole tree below root but leaves out root itself, hence the
        // prepend.
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *w : qAsConst(widgets)) {
            // Widgets on a page that is not showing are skipped here, so lookAt() must be called
            // again after each page change or new panel.
            if (!w->isVisible())
                continue;
            const QString where = root->objectName() + QLatin1Char('/') + w->objectName();
            // Only a top-level widget shows its title. An embedded one, such as the updater inside
            // its host, has to be checked for it separately.
            if (w->isWindow())
                look(where + QStringLiteral(" title"), w->windowTitle());
            look(where + QStringLiteral(" tooltip"), w->toolTip());
            // The first matching type wins, and a widget of another kind gives only its title and
            // tooltip. For item views just the horizontal headers are read, not the cells. The
            // item view branch ends in an if without else, so it has to stay last: an else added
            // after it would bind to that inner if.
            if (auto *l = qobject_cast<QLabel *>(w))
                look(where, l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                look(where, b->text());
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                look(where, g->title());
            else if (auto *e = qobject_cast<QTextEdit *>(w))
                look(where, e->toPlainText());
            else if (auto *p = qobject_cast<QProgressBar *>(w))
                look(where, p->isTextVisible() ? p->text() : QString());
            else if (auto *c = qobject_cast<QComboBox *>(w))
                for (int i = 0; i < c->count(); ++i)
                    look(where + QStringLiteral(" item"), c->itemText(i));
            else if (auto *sb = qobject_cast<QSpinBox *>(w))
                look(where, sb->text());
            else if (auto *v = qobject_cast<QAbstractItemView *>(w))
                if (QAbstractItemModel *m = v->model())
                    for (int c = 0; c < m->columnCount(); ++c)
                        look(where + QStringLiteral(" header"), m->headerData(c, Qt::Horizontal).toString());
        }
    }

    void lookAtMenus(QMenuBar *bar)
    {
        // A queue instead of recursion: each submenu's actions join the end of the list, so nested
        // menus are reached without opening them. Separators without text are dropped by look().
        QList<QAction *> actions = bar->actions();
        while (!actions.isEmpty()) {
            QAction *a = actions.takeFirst();
            look(QStringLiteral("menu ") + a->objectName(), a->text());
            if (a->menu())
                actions += a->menu()->actions();
        }
    }

    void lookAtBoxes(const BoxAnswerer &boxes)
    {
        // Reads what the answerer recorded, so it works after the boxes have closed. Call it once
        // the last expected box has been answered.
        for (const BoxAnswerer::Box &b : boxes.boxes()) {
            const QString where = QStringLiteral("box \"%1\"").arg(b.title);
            look(where + QStringLiteral(" title"), b.title);
            look(where, b.text);
            look(where + QStringLiteral(" details"), b.informativeText);
            for (const QString &s : b.buttons + b.items + b.nameFilters)
                look(where + QStringLiteral(" item"), s);
        }
    }

private slots:
    void initTestCase()
    {
        // Needs TACHRA2_SOURCE_DIR in the environment, because the English sources come from the
        // .ts file in the source tree. If this fails, Qt Test runs none of the tests.
        QVERIFY(finder.load(qEnvironmentVariable("TACHRA2_SOURCE_DIR") +
                            QStringLiteral("/resources/lang/NVTachRA_ru_RU.ts")));
    }

    void init()
    {
        // The order matters: fresh settings first, then the language, then loadTranslators(),
        // which picks the catalogue by that stored language.
        tachra2test::freshSettings();
        QSettings().setValue(settingskeys::Language, QStringLiteral("ru"));
        translators = loadTranslators();
        english.clear();
    }

    void cleanup()
    {
        // Qt Test calls this after a failed test as well, so neither the translators nor the fake
        // USB devices carry over into the next one.
        removeTranslators(translators);
        fakeusb::reset();
    }

    // The finder itself: it must see English where there is some, with
    // placeholders filled in and markup around, and nothing in Russian.
    void finderSeesEnglish_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("found");
        QTest::newRow("plain") << "Connect" << true;
        QTest::newRow("russian") << "Подключить" << false;
        // TACHRA2_VERSION must be a string literal, since it is joined to the text before it at
        // compile time.
        QTest::newRow("filled in") << "Tachra2 v" TACHRA2_VERSION << true;
        QTest::newRow("filled in, russian") << "Tachra2 версия " TACHRA2_VERSION << false;
        QTest::newRow("inside markup") << "<html><body><p>Read the configuration from the device</p></body></html>"
                                       << true;
        QTest::newRow("inside a longer text") << "Opened firmware file fan.dfu\n...." << true;
        QTest::newRow("a name Russian keeps") << "Tachra2" << false;
        // The counterpart of the row about a longer text: a sentence is found inside a bigger
        // text, but a short word that is merely part of another word must not be a hit.
        QTest::newRow("short word inside another") << "Opened" << false;
    }

    void finderSeesEnglish()
    {
        QFETCH(QString, shown);
        QFETCH(bool, found);
        QCOMPARE(!finder.find(shown).isEmpty(), found);
    }

    void standardButtonsAreRussian()
    {
        // These button texts come from Qt's own qtbase catalogue, not from the program's, so a
        // machine without that file skips the test.
        if (!QFile::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("The toolkit's Russian texts (qttranslations5-l10n) are not installed");
        QMessageBox box;
        // The ampersand marks the shortcut letter and is removed before comparing, so "&Да" and
        // "Да" both pass.
        QCOMPARE(box.addButton(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
        QCOMPARE(box.addButton(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
        QCOMPARE(box.addButton(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    }

    void consoleIsRussian()
    {
        ConsoleRig rig;
        QVERIFY(rig.start());
        // The first look is at the window before any device is connected; the next one is at the
        // status page after connecting.
        lookAt(rig.win.get());
        lookAtMenus(rig.win->menuBar());

        QVERIFY(rig.connectAndSettle());
        QCOMPARE(rig.page(), int(NVTachRA::P_Status));
        // Without this wait the label could still be blank, and look() passes over blank text
        // without a word.
        QTRY_VERIFY(!rig.statusLabel().isEmpty());
        lookAt(rig.win.get());

        rig.action("actionConfig")->trigger();
        QTRY_COMPARE(rig.win->state(), NVTachRA::S_Idle);
        rig.child<QToolButton>("tableLoadTool")->menu()->actions().at(1)->trigger(); // the template
        QVERIFY(rig.child<QTableView>("curveTable")->model()->rowCount() >= 2);
        lookAt(rig.win.get());

        rig.button("previewButton")->click();
        QVERIFY(rig.win->graphWindow());
        // lookAt() skips hidden widgets, so the graph window has to be shown before it is read.
        rig.win->graphWindow()->show();
        lookAt(rig.win->graphWindow());

        rig.button("cfgWriteButton")->click();
        QTRY_COMPARE(rig.win->state(), NVTachRA::S_Idle);
        // Waits for the messages to arrive; they are checked together near the end of the test.
        QTRY_VERIFY(rig.messages.size() >= 2);

        // Boxes: About, factory reset, language chooser, preset dialogs and
        // the table checks.
        rig.boxes.press(QMessageBox::Ok);
        // A modal box blocks inside trigger() or click() until it is answered, so each answer is
        // set up before the action that opens the box. The same holds for the pairs below.
        rig.action("actionAbout")->trigger();
        rig.boxes.press(QMessageBox::No);
        rig.action("actionFactory_Reset")->trigger();
        rig.boxes.cancel();
        rig.action("actionChange_Language")->trigger();
        // The chooser is in Russian at this point, so the entry is picked by its translated label
        // and not by the source word.
        rig.boxes.pickItem(QCoreApplication::translate("NVTachRA", "English"));
        rig.boxes.press(QMessageBox::Ok);
        rig.action("actionChange_Language")->trigger();
        rig.boxes.cancel();
        rig.button("tableExportTool")->click();
        rig.boxes.cancel();
        rig.child<QToolButton>("tableLoadTool")->menu()->actions().at(0)->trigger();
        // Emptied on purpose, so that the write below runs into the table check and brings up its
        // box.
        rig.button("tableClearTool")->click();
        rig.boxes.press(QMessageBox::Ok);
        rig.button("cfgWriteButton")->click();
        // Every box above is modal and answered at once.
        QVERIFY(rig.boxes.count() >= 7);
        // Seven actions above each open at least one box: About, factory reset, the language
        // chooser twice, export, load and the write with an empty table.
        lookAtBoxes(rig.boxes);
        for (const QString &m : qAsConst(rig.messages))
            look(QStringLiteral("status bar"), m);
        look(QStringLiteral("status label"), rig.statusLabel());

        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    }

    // The RS485 line dialog, as it opens and with the reason it refuses a line.
    void rs485DialogIsRussian()
    {
        RS485Dialog dialog;
        // lookAt() starts each reported place with the root's object name, so the dialog needs one
        // for a readable failure.
        dialog.setObjectName(QStringLiteral("RS485Dialog"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        lookAt(&dialog);
        // An empty baud rate is the line to be refused. problem() must then give a reason, or the
        // second look would have nothing new to read.
        dialog.findChild<QComboBox *>(QStringLiteral("baudCombo"))->setEditText(QString());
        QVERIFY(!dialog.problem().isEmpty());
        lookAt(&dialog);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    }

    void updaterIsRussian()
    {
        fakeusb::reset();
        // The device has to be there before startDfu(), so that the search can find it.
        fakeusb::addDevice();
        BoxAnswerer boxes;
        QWidget host;
        host.resize(400, 300);
        // Qt::Widget makes the updater a child of host and not a window, so lookAt() does not read
        // its title. The block with top covers that.
        auto *dfu = new HIDDfu(&host, Qt::Widget);
        dfu->setObjectName(QStringLiteral("HIDDfu"));
        dfu->setTransport(QStringLiteral("usb"));
        dfu->setProducts(kProducts);
        host.show();
        QVERIFY(dfu->startDfu());
        auto *search = dfu->findChild<QProgressDialog *>();
        QVERIFY(search);
        // The search dialog is read directly, not through lookAt(), so it is checked even if it is
        // not visible yet.
        look(QStringLiteral("search"), search->labelText());
        for (QAbstractButton *b : search->findChildren<QAbstractButton *>())
            look(QStringLiteral("search button"), b->text());
        QTRY_VERIFY_WITH_TIMEOUT(toolsEnabled(dfu), 5000);
        // The status text may come after the tools are enabled, so it is waited for on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!part<QLabel>(dfu, "statusBar")->text().isEmpty(), 3000);
        lookAt(dfu);

        const QString path = writePackage(dir, "fan.dfu", sampleImage(48 * 1024), 0x1234, "Fan emulator 3.2");
        auto *bar = part<QProgressBar>(dfu, "progressBar");
        QStringList barTexts;
        // The bar's text changes as it runs and the bar is hidden at the end, when lookAt() would
        // skip it. Each text is therefore kept as the value changes and checked afterwards.
        connect(bar, &QProgressBar::valueChanged, this, [&] { barTexts << bar->text(); });
        boxes.press(QMessageBox::Yes);
        tachra2test::dropFile(part<DropArea>(dfu, "dfuDropArea"), path);
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisibleTo(dfu) && toolsEnabled(dfu), 10000);
        lookAt(dfu);
        for (const QString &t : qAsConst(barTexts))
            look(QStringLiteral("progress"), t);

        boxes.press(QMessageBox::No);
        QTest::mouseClick(part<QToolButton>(dfu, "eepromTool"), Qt::LeftButton);
        // Counts from the start of the test: one box from the dropped package, answered Yes, and
        // one from the EEPROM tool, answered No.
        QVERIFY(boxes.waitForBoxes(2));
        lookAtBoxes(boxes);

        // The title the updater shows as a window of its own.
        {
            HIDDfu top;
            look(QStringLiteral("updater title"), top.windowTitle());
            QVERIFY(!top.windowTitle().isEmpty());
        }

        // A second window that finds no device.
        fakeusb::reset();
        // A new answerer, so that the wait for one box below is not met by the two already seen.
        BoxAnswerer lost;
        auto *empty = new HIDDfu(&host, Qt::Widget);
        empty->setTransport(QStringLiteral("usb"));
        empty->setProducts(kProducts);
        QVERIFY(empty->startDfu());
        QTRY_VERIFY(empty->findChild<QProgressDialog *>());
        // Cancelling ends the search without a device, and the updater then reports it in a box.
        empty->findChild<QProgressDialog *>()->cancel();
        QVERIFY(lost.waitForBoxes(1));
        lookAtBoxes(lost);

        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below it.
TACHRA2_TEST_MAIN(TestRussianInterface)
#include "tst_russianinterface.moc"
