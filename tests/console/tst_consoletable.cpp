/*
 * Drives the console window through its own buttons and actions, and compares what follows in the
 * curve model, in the settings and in the boxes it opens. Before each test, init clears the
 * settings, then makes a temporary folder, a box answerer and a shown window, so no test depends
 * on what another left. Boxes and file dialogs are modal, so a test tells the answerer what to
 * choose or press before the click that opens them; afterwards it reads the recorded boxes by
 * count, title and text. The data-driven tests keep their cases in the function whose name ends in
 * _data.
 */
#include "boxanswerer.h"
#include "nvtachra.h"
#include "rpmcurvemodel.h"
#include "settingskeys.h"
#include "splinegraph.h"
#include "tachra2version.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>

using Points = QList<CurvePoint>;
// Lets a whole list of points be a column of test data, passed through addColumn and QFETCH.
Q_DECLARE_METATYPE(Points)

// The table tools, preset files, the preview window and the language
// chooser of the console window; no device needed.
class TestConsoleTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<NVTachRA> win;
    // Has to be in place before anything opens a box: an unanswered modal box would hold the test
    // inside the click.
    std::unique_ptr<BoxAnswerer> boxes;
    // Not dropped in cleanup; the next init replaces it, and the old folder with its files is
    // deleted at that moment.
    std::unique_ptr<QTemporaryDir> dir;

    Points table() const { return win->curveModel()->points(); }
    // Finds tool buttons and push buttons alike by object name. An unknown name gives null, which
    // the callers use unchecked, so renaming a widget in the form means changing the name here
    // too.
    QAbstractButton *button(const char *name) const { return win->findChild<QAbstractButton *>(name); }
    QString path(const QString &name) const { return dir->filePath(name); }
    // The file is closed, and so flushed, when f goes out of scope; the data is on disk before the
    // caller starts a load. A failed QVERIFY marks the test as failed but leaves only this
    // function.
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // The file is chosen in advance because trigger() returns only after the dialog has been
    // answered. Entry 0 is Open, an order that loadMenu checks.
    void loadThroughMenu(const QString &file)
    {
        boxes->chooseFile(file);
        win->findChild<QToolButton *>("tableLoadTool")->menu()->actions().at(0)->trigger();
    }

private slots:
    void initTestCase()
    {
        // The desktop's usual 9 pt font; the offscreen platform's own is 12 pt,
        // which no desktop uses and which the fixed start size does not fit.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    void init()
    {
        // Comes before the window is built. The "unset" language case and
        // presetDirDefaultsToDocuments both count on nothing being stored.
        tachra2test::freshSettings();
        dir.reset(new QTemporaryDir);
        boxes.reset(new BoxAnswerer);
        win.reset(new NVTachRA);
        win->show();
    }
    void cleanup()
    {
        // The window goes first, while the answerer still exists. Left to the members' own
        // destruction, the order would be the reverse, since win is declared first.
        win.reset();
        boxes.reset();
    }

    void tableTools()
    {
        auto *view = win->findChild<QTableView *>("curveTable");
        // The view shows the model itself with no proxy between, which is why an index taken from
        // curveModel() can be made current in the view further down.
        QCOMPARE(view->model(), win->curveModel());
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        // Several rows at once, for Delete.
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);

        button("tableClearTool")->click(); // empty: nothing happens
        QCOMPARE(table(), Points{});
        button("tableAddTool")->click();
        button("tableAddTool")->click();
        // A new row starts as 0, 0, and the table accepts two equal rows; duties are not checked
        // while editing.
        QCOMPARE(table(), (Points{{0, 0}, {0, 0}}));
        win->applyPoints({{1, 10}, {2, 20}, {3, 30}});
        // Selection and current index are separate states in a Qt view, so both are cleared to
        // have really no row to remove.
        view->clearSelection();
        view->setCurrentIndex(QModelIndex());
        button("tableRemoveTool")->click(); // no current row: nothing happens
        QCOMPARE(table().size(), 3);
        // Row 1 counts from zero, so it is {2, 20}; the rows 1 and 3 must remain, in their order.
        view->setCurrentIndex(win->curveModel()->index(1, 1));
        button("tableRemoveTool")->click();
        QCOMPARE(table(), (Points{{1, 10}, {3, 30}}));
        button("tableClearTool")->click();
        QCOMPARE(table(), Points{});
    }

    void loadMenu()
    {
        auto *tool = win->findChild<QToolButton *>("tableLoadTool");
        // One click opens the menu at once; the button has no action of its own.
        QCOMPARE(tool->popupMode(), QToolButton::InstantPopup);
        QStringList texts;
        for (QAction *a : tool->menu()->actions()) {
            texts << a->text();
            QVERIFY(a->shortcut().isEmpty());
        }
        // The order matters as well as the words: other tests take Open as entry 0 and Template as
        // entry 1.
        QCOMPARE(texts, (QStringList{"Open", "Template", QString::fromUtf8("Restore Backup…")}));
        tool->menu()->actions().at(1)->trigger();
        QCOMPARE(table(), (Points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}}));
    }

    // Here "chosen" is the name given in the dialog and "written" the file expected on disk. They
    // differ only where the suffix has to be added.
    void saveLoadRoundTrip_data()
    {
        QTest::addColumn<Points>("rows");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("suffix added") << Points{{10, 1274}, {50, 6000}} << "curve"
                                      << "curve.fancfg";
        // The suffix is recognised whatever its case; otherwise the file would come out as
        // CURVE.FANCFG.fancfg.
        QTest::newRow("upper-case suffix kept") << Points{{5, 1}} << "CURVE.FANCFG"
                                                << "CURVE.FANCFG";
        // Saving does not check the curve: equal duties and a 0, 0 row go to the file and come
        // back as they are.
        QTest::newRow("repeated duties") << Points{{10, 1}, {10, 2}, {0, 0}} << "dup.fancfg"
                                         << "dup.fancfg";
        // Thirty rows, from {0, 0} to {29, 2900}. The limit of the device applies neither to the
        // table nor to preset files.
        Points many;
        for (quint32 i = 0; i < 30; ++i)
            many << CurvePoint{i, i * 100};
        QTest::newRow("more than the device takes") << many << "many"
                                                    << "many.fancfg";
    }
    void saveLoadRoundTrip()
    {
        QFETCH(Points, rows);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        win->applyPoints(rows);
        boxes->chooseFile(path(chosen));
        button("tableExportTool")->click();
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("Save Preset"));
        QCOMPARE(boxes->last().nameFilters, QStringList{"Fan Presets (*.fancfg)"});
        QCOMPARE(boxes->last().acceptMode, QFileDialog::AcceptSave);
        QVERIFY(QFileInfo::exists(path(written)));
        // Where a suffix was added, no second file may be left under the bare name.
        if (written != chosen)
            QVERIFY(!QFileInfo::exists(path(chosen)));
        // The folder of the saved file is remembered, and the load dialog below must open in it.
        QCOMPARE(QSettings().value(settingskeys::PresetFolder).toString(), dir->path());

        QFile f(path(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.startsWith("# Fan Preset ("));
        // One heading line and one line for each row, each ended by a newline: two rows give three
        // newlines, thirty give 31.
        QCOMPARE(text.count('\n'), rows.size() + 1);

        // Emptied first, so that the last comparison can succeed only with rows that came from the
        // file.
        win->applyPoints({});
        loadThroughMenu(path(written));
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().title, QString("Load Preset"));
        QCOMPARE(boxes->last().acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(boxes->last().directory, dir->path());
        QCOMPARE(table(), rows);
    }

    void presetDirDefaultsToDocuments()
    {
        const QString docs = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
        // The test account may have no such folder yet; mkpath also succeeds when it is already
        // there.
        QVERIFY(QDir().mkpath(docs));
        // The dialog is cancelled, which is enough to see where it opened and also shows that
        // cancelling stores no folder.
        boxes->cancel();
        button("tableExportTool")->click();
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().directory, QDir(docs).absolutePath());
        QVERIFY(!QSettings().contains(settingskeys::PresetFolder));
    }

    // An empty message means that the load succeeds and "expected" is the new table. With a
    // message the load is refused and "expected" is not looked at.
    void loadFormsAndFaults_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<Points>("expected");
        QTest::addColumn<QString>("message");
        // Semicolon, space, two tabs and comma each separate one pair of numbers; the comment line
        // and the blank line give no row.
        QTest::newRow("separators") << QByteArray("# x\n10;1274\n13 1380\n\n25\t\t1720\n50,6000\n")
                                    << Points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}} << QString();
        QTest::newRow("only comments empties the table") << QByteArray("# a\n\n  # b\n") << Points{} << QString();
        // A row with a value out of range is not dropped but becomes 0, 0, so the rows after it
        // keep their places.
        QTest::newRow("out of range row") << QByteArray("150,1000\n20,200\n") << Points{{0, 0}, {20, 200}} << QString();
        // 99999999999 is above 4294967295, the most a quint32 holds. The whole row becomes 0, 0,
        // including the duty of 10 that was valid.
        QTest::newRow("number too large for any point")
            << QByteArray("10,99999999999\n20,200\n") << Points{{0, 0}, {20, 200}} << QString();
        // The first line is good, yet nothing of the file is taken: one malformed line refuses all
        // of it.
        QTest::newRow("double comma") << QByteArray("10,1\n10,,1274\n") << Points{} << "Invalid line 10,,1274";
        QTest::newRow("comma space") << QByteArray("10, 1274\n") << Points{} << "Invalid line 10, 1274";
        QTest::newRow("carriage return") << QByteArray("10,1274\r\n") << Points{}
                                         << "Invalid line 10,1274 "; // the control shown as a space
    }
    void loadFormsAndFaults()
    {
        QFETCH(QByteArray, contents);
        QFETCH(Points, expected);
        QFETCH(QString, message);
        // Differs from each expected result, so a table left alone cannot be mistaken for a loaded
        // one.
        const Points before{{7, 7}, {8, 8}};
        win->applyPoints(before);
        writeFile(path("p.fancfg"), contents);
        // A refused file opens two boxes in turn, the file dialog and then the warning, so two
        // answers are prepared.
        if (!message.isEmpty())
            boxes->chooseFile(path("p.fancfg")), boxes->press(QMessageBox::Ok);
        else
            boxes->chooseFile(path("p.fancfg"));
        win->findChild<QToolButton *>("tableLoadTool")->menu()->actions().at(0)->trigger();
        if (message.isEmpty()) {
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(table(), expected);
        } else {
            QCOMPARE(boxes->count(), 2);
            QCOMPARE(boxes->last().title, QString("Load Preset"));
            QCOMPARE(boxes->last().text, message);
            QCOMPARE(boxes->last().icon, QMessageBox::Warning);
            // The file is read to its end before the table changes; a refusal keeps the user's
            // rows.
            QCOMPARE(table(), before);
        }
    }

    void unreadablePreset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.fancfg";
        QTest::newRow("a folder") << "folder.fancfg";
    }
    void unreadablePreset()
    {
        QFETCH(QString, name);
        // Made for both cases, though only the second one opens it. A folder exists but cannot be
        // read as a file.
        QDir(dir->path()).mkdir("folder.fancfg");
        const Points before{{7, 7}, {8, 8}};
        win->applyPoints(before);
        boxes->press(QMessageBox::Ok);
        // Called directly, without the menu, so no file dialog is counted and the warning is the
        // only box.
        QVERIFY(!win->loadPresetFile(path(name)));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("Load Preset"));
        QVERIFY2(boxes->last().text.startsWith("Preset " + path(name) + " is not readable: "),
                 qPrintable(boxes->last().text));
        // Something must follow the colon: the reason for the failure, whose wording depends on
        // the system and is not compared.
        QVERIFY(boxes->last().text.size() > QString("Preset " + path(name) + " is not readable: ").size());
        QCOMPARE(table(), before);
    }

    void unwritablePreset()
    {
        // "blocked" gets its suffix, and that name is taken by a folder.
        QVERIFY(QDir(dir->path()).mkdir("blocked.fancfg"));
        const Points rows{{1, 2}, {3, 4}};
        win->applyPoints(rows);
        boxes->chooseFile(path("blocked"));
        boxes->press(QMessageBox::Ok);
        button("tableExportTool")->click();
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().title, QString("Save Preset"));
        QVERIFY2(boxes->last().text.startsWith("File " + path("blocked.fancfg") + " is not writable: "),
                 qPrintable(boxes->last().text));
        QCOMPARE(table(), rows);
        // The folder in the way is still a folder; a failed save must not replace it.
        QVERIFY(QFileInfo(path("blocked.fancfg")).isDir());
    }

    void preview()
    {
        QVERIFY(!win->graphWindow());
        // An invalid table opens nothing.
        boxes->press(QMessageBox::Ok);
        // The table is still empty here, which counts as invalid.
        button("previewButton")->click();
        QCOMPARE(boxes->last().title, QString("Invalid Data"));
        QVERIFY(!win->graphWindow());

        win->applyPoints({{10, 1000}, {50, 6000}});
        button("previewButton")->click();
        SplineGraph *graph = win->graphWindow();
        QVERIFY(graph);
        QCOMPARE(graph->size(), QSize(400, 300));
        // A window of its own although it has a parent; the parent owns it and deletes it with
        // itself.
        QVERIFY(graph->isWindow());
        QCOMPARE(graph->parent(), win.get());
        QVERIFY(graph->isVisible());
        // In both previews here the axis ends 1000 above the highest point: 6000 gives 7000, and
        // 20000 gives 21000.
        QCOMPARE(graph->rpmTop(), 7000);

        graph->close();
        QVERIFY(!graph->isVisible());
        win->applyPoints({{10, 1000}, {50, 20000}});
        QCOMPARE(graph->rpmTop(), 7000); // a snapshot until the next preview
        button("previewButton")->click();
        // Closing only hid the graph. The same object is shown again with the new points, so the
        // pointer kept from the first preview stays valid.
        QCOMPARE(win->graphWindow(), graph);
        QVERIFY(graph->isVisible());
        QCOMPARE(graph->rpmTop(), 21000);

        QTest::keyClick(graph, Qt::Key_Escape);
        QVERIFY(!graph->isVisible());
        button("previewButton")->click();
        QCOMPARE(win->graphWindow(), graph);
        QVERIFY(graph->isVisible());

        // An invalid table leaves the open preview as it was.
        win->applyPoints({{10, 1}});
        boxes->press(QMessageBox::Ok);
        button("previewButton")->click();
        QCOMPARE(boxes->last().text, QString("Please specify at least 2 points"));
        QCOMPARE(graph->rpmTop(), 21000);
        // However often the preview was opened, there is one graph, not one for each click.
        QCOMPARE(win->findChildren<SplineGraph *>().size(), 1);
    }

    void languageChooser_data()
    {
        // An invalid variant stands for nothing stored, and an empty "pick" for cancelling the
        // chooser.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("preselected");
        QTest::addColumn<QString>("afterwards");
        // The notice depends on the pick differing from the preselected entry, not on the stored
        // text changing: ru_RU to Russian rewrites the setting as "ru" and shows none.
        QTest::addColumn<bool>("message");
        QTest::newRow("ru_RU to English") << QVariant("ru_RU") << "English"
                                          << "Russian"
                                          << "en" << true;
        // Stored in the chooser's own words; the interface stays Russian.
        QTest::newRow("ru_RU to Russian") << QVariant("ru_RU") << "Russian"
                                          << "Russian"
                                          << "ru" << false;
        QTest::newRow("ru stays") << QVariant("ru") << "Russian"
                                  << "Russian"
                                  << "ru" << false;
        QTest::newRow("en stays") << QVariant("en") << "English"
                                  << "English"
                                  << "en" << false;
        QTest::newRow("en to Russian") << QVariant("en") << "Russian"
                                       << "English"
                                       << "ru" << true;
        // The entry preselected is the language in use: English for every
        // code that is not Russian, so OK changes nothing.
        QTest::newRow("de_DE preselects English") << QVariant("de_DE") << "English"
                                                  << "English"
                                                  << "en" << false;
        QTest::newRow("de_DE to Russian") << QVariant("de_DE") << "Russian"
                                          << "English"
                                          << "ru" << true;
        QTest::newRow("LANG=C preselects English") << QVariant("C") << "English"
                                                   << "English"
                                                   << "en" << false;
        // OK writes the language even when none was stored and the pick is the preselected one.
        QTest::newRow("unset") << QVariant() << "English"
                               << "English"
                               << "en" << false;
        // Cancelling leaves the stored code exactly as it was, not shortened to "ru".
        QTest::newRow("cancelled") << QVariant("ru_RU") << QString() << "Russian"
                                   << "ru_RU" << false;
    }
    void languageChooser()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, pick);
        QFETCH(QString, preselected);
        QFETCH(QString, afterwards);
        QFETCH(bool, message);
        // The window already exists at this point, so the chooser has to read the setting when it
        // opens, not when the window is built.
        if (stored.isValid())
            QSettings().setValue(settingskeys::Language, stored);
        if (pick.isEmpty())
            boxes->cancel();
        else
            boxes->pickItem(pick);
        // Prepared in every case; where no notice follows the chooser, this answer is simply left
        // over.
        boxes->press(QMessageBox::Ok);
        win->findChild<QAction *>("actionChange_Language")->trigger();
        // The first box, not the last: in some cases the notice comes after the chooser.
        const BoxAnswerer::Box chooser = boxes->boxes().at(0);
        QCOMPARE(chooser.kind, BoxAnswerer::Input);
        QCOMPARE(chooser.title, QString("Change Language"));
        QCOMPARE(chooser.text, QString("Language:"));
        QCOMPARE(chooser.items, (QStringList{"Russian", "English"}));
        QCOMPARE(chooser.preselected, preselected);
        QVERIFY(!chooser.editable);
        QCOMPARE(QSettings().value(settingskeys::Language).toString(), afterwards);
        QCOMPARE(boxes->count(), message ? 2 : 1);
        if (message) {
            QCOMPARE(boxes->last().title, QString("Change Language"));
            QCOMPARE(boxes->last().text, QString("The application's language will be changed at the next launch"));
            QCOMPARE(boxes->last().icon, QMessageBox::Warning);
            QCOMPARE(boxes->last().buttons, QStringList{"OK"});
        }
    }

    void aboutBox()
    {
        boxes->press(QMessageBox::Ok);
        win->findChild<QAction *>("actionAbout")->trigger();
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("Tachra2"));
        const QString text = boxes->last().text;
        QVERIFY(text.startsWith("Tachra2 v" TACHRA2_VERSION "<br>"));
        QVERIFY(text.contains("<br><br>3rd party software:"));
        QVERIFY(text.contains("hidapi"));
        QVERIFY(text.contains(" (BSD-style license)"));
        QVERIFY(text.contains("Material design icons (Apache License 2.0)"));
    }

    void russianTexts()
    {
        QTranslator ru;
        QVERIFY(ru.load(QStringLiteral(":/lang/NVTachRA_ru_RU.qm")));
        QCoreApplication::installTranslator(&ru);
        auto *load = win->findChild<QToolButton *>("tableLoadTool");
        // Waits, because Qt passes a language change on to the windows through the event loop.
        // Once the button has changed, the other texts are compared directly.
        QTRY_COMPARE(button("connectButton")->text(), QString::fromUtf8("Подключить"));
        QCOMPARE(load->menu()->actions().at(0)->text(), QString::fromUtf8("Открыть"));
        QCOMPARE(win->findChild<QAction *>("actionFactory_Reset")->text(),
                 QString::fromUtf8("&Сброс к заводским настройкам"));
        // Taken out by hand so that the window's return to English can be checked as well.
        QCoreApplication::removeTranslator(&ru);
        QTRY_COMPARE(button("connectButton")->text(), QString("Connect"));
        QCOMPARE(load->menu()->actions().at(1)->text(), QString("Template"));
    }

    void menuMnemonics_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("English") << QString();
        QTest::newRow("Russian") << QStringLiteral(":/lang/NVTachRA_ru_RU.qm");
    }
    // Every menu and every item in it answers to its own Alt key.
    void menuMnemonics()
    {
        // An empty catalogue means the built-in English texts, with no translator installed.
        QFETCH(QString, catalogue);
        QTranslator translator;
        if (!catalogue.isEmpty()) {
            QVERIFY(translator.load(catalogue));
            QCoreApplication::installTranslator(&translator);
            QTRY_COMPARE(button("connectButton")->text(), QString::fromUtf8("Подключить"));
        }
        // The set of keys is new for each call, so a letter must be unique within one menu but may
        // return in another. Hidden items are checked too; only separators are skipped.
        const auto checkKeys = [](const QList<QAction *> &actions) {
            QSet<QChar> keys;
            for (const QAction *a : actions) {
                if (a->isSeparator())
                    continue;
                const QString text = a->text();
                QCOMPARE(text.count(QLatin1Char('&')), 1);
                const int at = text.indexOf(QLatin1Char('&'));
                QVERIFY2(at + 1 < text.size() && text.at(at + 1).isLetter(), qPrintable(text));
                // For "&File" the mark is at 0 and the key is "f". Lower case is compared because
                // Alt with a letter does not depend on its case.
                const QChar key = text.at(at + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(text));
                keys.insert(key);
            }
        };
        const QList<QAction *> menus = win->menuBar()->actions();
        QCOMPARE(menus.size(), 5);
        checkKeys(menus);
        for (const QAction *m : menus) {
            // Checked before use: an entry of the menu bar that is a plain action has no menu.
            QVERIFY(m->menu());
            checkKeys(m->menu()->actions());
        }
        // The translator takes itself out of the application when it goes.
    }

    void formAtStart()
    {
        // Never below the form's own size; what fits in it is tst_consolelayout's.
        QVERIFY2(win->width() >= 448 && win->height() >= 319,
                 qPrintable(QStringLiteral("%1 × %2").arg(win->width()).arg(win->height())));
        QCOMPARE(win->windowTitle(), QString("Tachra2"));
        QCOMPARE(win->objectName(), QString("NVTachRA"));
        // With no device connected the factory reset is not offered.
        QVERIFY(!win->findChild<QAction *>("actionFactory_Reset")->isVisible());
        QStringList menus;
        for (QAction *a : win->menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&View", "&Tools", "&Help"}));
        // The button's name is the failure message, so the report tells which icon is absent.
        for (const char *name : {"rescanTool", "previewButton", "cfgReadButton", "cfgWriteButton", "tableAddTool",
                                 "tableRemoveTool", "tableClearTool", "tableLoadTool", "tableExportTool"})
            QVERIFY2(!button(name)->icon().isNull(), name);
    }
};

TACHRA2_TEST_MAIN(TestConsoleTable)
#include "tst_consoletable.moc"
