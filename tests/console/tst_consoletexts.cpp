// Texts from files, file names and the device shown by the console: plain
// text, one bounded line; and no preset replaced without a question.
#include "consolerig.h"

#include <QTemporaryDir>
#include <QToolButton>

// Records the text format of every message box at the moment it shows.
class FormatWatch : public QObject
{
public:
    QList<Qt::TextFormat> formats;
    // Filtering on the application sees the events of every object in its thread, so boxes built
    // deep inside the window are caught without a pointer to them.
    FormatWatch() { qApp->installEventFilter(this); }
    ~FormatWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                formats << box->textFormat();
        return false;
    }
};

class TestConsoleTexts : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    // Outlives the rig: cleanup() drops the window but leaves the directory, which the next init()
    // replaces and thereby deletes.
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }
    static bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        dir.reset(new QTemporaryDir);
        rig.reset(new ConsoleRig);
        QVERIFY(rig->start());
    }
    void cleanup() { rig.reset(); }

    void presetTextsArePlain_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("contents"); // empty: no such file
        QTest::addColumn<QString>("text");
        const QString link = "<a href=\"file:///etc/passwd\">x</a>";
        QTest::newRow("link line") << "p.fancfg" << link.toUtf8() << "Invalid line " + link;
        QTest::newRow("image line") << "p.fancfg" << QByteArray("<img src=\"/dev/zero\">")
                                    << "Invalid line <img src=\"/dev/zero\">";
        const QByteArray longLine(500, 'y');
        // 79 characters and the ellipsis (U+2026) make 80, although the line in the file has 500.
        QTest::newRow("long line shortened")
            << "p.fancfg" << longLine << "Invalid line " + QString(79, 'y') + QChar(0x2026);
        // The escape byte turns into a space and the newline is left out, so the message stays one
        // line.
        QTest::newRow("control characters") << "p.fancfg" << QByteArray("1,2\x1b[31m\n") << "Invalid line 1,2 [31m";
        // Nothing is written for this row, so the load fails on opening and the message must quote
        // the name with its tags as they are.
        QTest::newRow("file name with markup") << "<b>bold</b>.fancfg" << QByteArray() << "";
    }
    void presetTextsArePlain()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, text);
        if (!contents.isEmpty())
            QVERIFY(writeFile(path(file), contents));
        FormatWatch watch;
        // The answer is set up first: the box opens during loadPresetFile(), and the count is
        // checked as soon as that returns.
        rig->boxes.press(QMessageBox::Ok);
        QVERIFY(!rig->win->loadPresetFile(path(file)));
        QCOMPARE(rig->boxes.count(), 1);
        QCOMPARE(rig->boxes.last().title, QString("Load Preset"));
        // An empty text stands for the row whose message ends in a reason not fixed here, so only
        // its beginning is compared.
        if (!text.isEmpty())
            QCOMPARE(rig->boxes.last().text, text);
        else
            QVERIFY(rig->boxes.last().text.startsWith("Preset " + path(file) + " is not readable: "));
        // A single entry shows both that the box was plain and that no second message box
        // appeared.
        QCOMPARE(watch.formats, QList<Qt::TextFormat>{Qt::PlainText});
    }

    void unwritableNameIsPlain()
    {
        // A directory already holds the name that the export arrives at once .fancfg is appended,
        // so opening it for writing must fail.
        QVERIFY(QDir(dir->path()).mkdir("<b>x.fancfg"));
        rig->win->applyPoints({{1, 2}, {3, 4}});
        FormatWatch watch;
        rig->boxes.chooseFile(path("<b>x"));
        rig->boxes.press(QMessageBox::Ok);
        rig->button("tableExportTool")->click();
        QCOMPARE(rig->boxes.count(), 2);
        QVERIFY(rig->boxes.last().text.startsWith("File " + path("<b>x.fancfg") + " is not writable: "));
        QCOMPARE(watch.formats, QList<Qt::TextFormat>{Qt::PlainText});
    }

    void identificationIsOneBoundedLine()
    {
        // 305 characters arrive and the label keeps 199 plus the ellipsis, 200 in all, so the
        // version at the end lies beyond the cut.
        rig->dev.setDescription(QString(300, 'n') + " 3.2Z");
        QVERIFY(rig->connectAndSettle());
        QCOMPARE(rig->child<QLabel>("devinfoLabel")->text(), QString(199, 'n') + QChar(0x2026));
        QCOMPARE(rig->child<QLabel>("devinfoLabel")->textFormat(), Qt::PlainText);
        // The version was read from the whole text all the same.
        QCOMPARE(rig->win->firmwareVersion(), QVersionNumber(3, 2));
    }

    void replacingAPresetAsks_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("suffix appended, replace") << "mycurve" << int(QMessageBox::Yes) << true;
        QTest::newRow("suffix appended, keep") << "mycurve" << int(QMessageBox::No) << false;
        // The suffix is added to a foreign one, not put in its place: the file asked about is
        // mycurve.txt.fancfg.
        QTest::newRow("other suffix, keep") << "mycurve.txt" << int(QMessageBox::No) << false;
        QTest::newRow("full name, replace") << "mycurve.fancfg" << int(QMessageBox::Yes) << true;
    }
    void replacingAPresetAsks()
    {
        QFETCH(QString, chosen);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const QString target = chosen.endsWith(".txt") ? "mycurve.txt.fancfg" : "mycurve.fancfg";
        // The user's file starts with another line than an exported preset, so its first bytes
        // tell whether it was replaced.
        QVERIFY(writeFile(path(target), "# the user's own\n1,2\n3,4\n"));
        rig->win->applyPoints({{10, 1000}, {50, 6000}});
        rig->boxes.chooseFile(path(chosen));
        rig->boxes.press(QMessageBox::StandardButton(answer));
        rig->button("tableExportTool")->click();
        QTRY_COMPARE(rig->boxes.count(), 2);
        const BoxAnswerer::Box question = rig->boxes.last();
        QCOMPARE(question.title, QString("Save Preset"));
        QCOMPARE(question.text, target + " already exists.\nDo you want to replace it?");
        QCOMPARE(question.buttons.size(), 2);
        // A missing or unreadable file also reads as not replaced, which is why the full contents
        // are compared next when the answer was No.
        QTRY_COMPARE(readFile(path(target)).startsWith("# Fan Preset ("), replaced);
        if (!replaced)
            QCOMPARE(readFile(path(target)), QByteArray("# the user's own\n1,2\n3,4\n"));
    }
};

TACHRA2_TEST_MAIN(TestConsoleTexts)
#include "tst_consoletexts.moc"
