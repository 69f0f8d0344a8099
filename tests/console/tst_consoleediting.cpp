#include "consolerig.h"
#include "settingskeys.h"

#include "curveediting.h"
#include "curvehistory.h"
#include "curveplot.h"
#include "monotonefit.h"

#include <QCheckBox>
#include <QMenuBar>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// The Config page's editing in the console window against the simulated
// fan emulator: the plot, undo and redo of every kind of change, the
// unwritten-changes mark and its questions, the overshoot question before
// a write, the monotone fit, dropped presets and the remembered geometry.
class TestConsoleEditing : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    const Points factory{{20, 1200}, {100, 4800}}; // the simulator's curve

    Points table() const { return rig->win->curveModel()->points(); }
    CurvePlot *plot() const { return rig->child<CurvePlot>("curvePlot"); }
    QAction *undo() const { return rig->action("actionUndo"); }
    QAction *redo() const { return rig->action("actionRedo"); }
    QLabel *unwrittenLabel() const { return rig->child<QLabel>("unwrittenLabel"); }
    QWindow *handle() const { return rig->win->windowHandle(); }
    void shortcut(int key, Qt::KeyboardModifiers mods) { QTest::keyClick(handle(), Qt::Key(key), mods); }
    // A file with the given contents in dir; its path.
    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &contents)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size())
            return {};
        return f.fileName();
    }
    void loadTemplate() { rig->child<QToolButton>("tableLoadTool")->menu()->actions().at(1)->trigger(); }
    // A drag of urls onto the window, entered and dropped as the toolkit does.
    bool drop(const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at = rig->win->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rig->win.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rig->win.get(), &dropEvent);
        return dropEvent.isAccepted();
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
        QVERIFY(rig->startOnConfigPage());
        QCOMPARE(table(), factory);
    }
    void cleanup() { rig.reset(); }

    // The plot sits beside the table on the Config page and follows it.
    void plotBesideTheTable()
    {
        CurvePlot *p = plot();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        auto *view = rig->child<QTableView>("curveTable");
        QCOMPARE(p->selectionModel(), view->selectionModel());
        QVERIFY(p->mapTo(rig->win.get(), QPoint()).x() > view->mapTo(rig->win.get(), QPoint()).x());
        QCOMPARE(qRound(p->valueAt(100)), 4800);
        loadTemplate();
        QCOMPARE(qRound(p->valueAt(50)), 6000);
        rig->win->curveModel()->setPoint(3, {50, 7000});
        QCOMPARE(qRound(p->valueAt(50)), 7000);
    }

    // Every kind of change is one step, named in the Edit menu, and the
    // keys undo and redo it.
    void everyChangeIsAStep_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("name");
        QTest::newRow("template") << "template"
                                  << "Template";
        QTest::newRow("add") << "add"
                             << "Add Point";
        QTest::newRow("remove") << "remove"
                                << "Remove Points";
        QTest::newRow("remove all") << "clear"
                                    << "Remove All";
        QTest::newRow("cell edit") << "cell"
                                   << "Edit Point";
        QTest::newRow("preset file") << "preset"
                                     << "Load Preset";
        QTest::newRow("drag on the plot") << "drag"
                                          << "Move Point";
        QTest::newRow("read from the device") << "read"
                                              << "Read from Device";
    }
    void everyChangeIsAStep()
    {
        QFETCH(QString, change);
        QFETCH(QString, name);
        auto *view = rig->child<QTableView>("curveTable");
        auto *history = rig->win->editing()->history();
        // The read that opened the page is the first step.
        QCOMPARE(history->stack()->count(), 1);
        QCOMPARE(history->stack()->undoText(), QString("Read from Device"));
        QTemporaryDir dir;
        if (change == "template") {
            loadTemplate();
        } else if (change == "add") {
            rig->button("tableAddTool")->click();
        } else if (change == "remove") {
            view->setCurrentIndex(rig->win->curveModel()->index(0, 0));
            rig->button("tableRemoveTool")->click();
        } else if (change == "clear") {
            rig->button("tableClearTool")->click();
        } else if (change == "cell") {
            rig->win->curveModel()->setData(rig->win->curveModel()->index(1, 1), 4700);
        } else if (change == "preset") {
            QVERIFY(rig->win->loadPresetFile(writeFile(dir, "p.fancfg", "1,100\n2,200\n")));
        } else if (change == "drag") {
            const QPoint from = plot()->mapTo(rig->win.get(), plot()->pointPixel(0).toPoint());
            QTest::mousePress(handle(), Qt::LeftButton, {}, from);
            QTest::mouseMove(handle(), from + QPoint(15, -10));
            QTest::mouseRelease(handle(), Qt::LeftButton, {}, from + QPoint(15, -10));
        } else if (change == "read") {
            rig->dev.setCurve({{5, 500, 0, 0, 0}, {95, 900, 0, 0, 0}});
            rig->win->statusBar()->clearMessage();
            rig->button("cfgReadButton")->click();
            QTRY_COMPARE(rig->statusMessage(), QString("Config read"));
        }
        const Points after = table();
        QVERIFY(after != factory);
        QCOMPARE(undo()->text(), "&Undo " + name);
        QVERIFY(undo()->isEnabled());
        QCOMPARE(history->stack()->count(), 2);

        shortcut(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(table(), factory);
        QCOMPARE(redo()->text(), "&Redo " + name);
        shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(table(), after);
        shortcut(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(table(), factory);
        shortcut(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(table(), after);
        // The Edit menu carries both entries.
        auto *edit = rig->win->findChild<QMenu *>("menuEdit");
        QVERIFY(edit);
        QCOMPARE(edit->title(), QString("&Edit"));
        QCOMPARE(edit->actions(), (QList<QAction *>{undo(), redo()}));
    }

    // Delete in the table removes every selected row, as one step.
    void deleteInTheTable()
    {
        loadTemplate();
        auto *view = rig->child<QTableView>("curveTable");
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->selectionModel()->select(rig->win->curveModel()->index(1, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->selectionModel()->select(rig->win->curveModel()->index(3, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(table(), (Points{{10, 1274}, {25, 1720}}));
        QCOMPARE(undo()->text(), QString("&Undo Remove Points"));
        // The remove tool takes the selection too.
        undo()->trigger();
        view->selectionModel()->select(rig->win->curveModel()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->selectionModel()->select(rig->win->curveModel()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        rig->button("tableRemoveTool")->click();
        QCOMPARE(table(), (Points{{13, 1380}, {50, 6000}}));
    }

    // The mark shows while the table differs from the device's curve; it
    // goes with an undo back to it and with a write.
    void unwrittenMark()
    {
        QVERIFY(!unwrittenLabel()->isVisible());
        rig->button("tableAddTool")->click();
        QVERIFY(unwrittenLabel()->isVisible());
        QCOMPARE(unwrittenLabel()->text(), QString("Not written to the device"));
        undo()->trigger();
        QVERIFY(!unwrittenLabel()->isVisible());
        // Another order of the same points is the same curve.
        rig->win->applyPoints({{100, 4800}, {20, 1200}});
        QVERIFY(!unwrittenLabel()->isVisible());
        loadTemplate();
        QVERIFY(unwrittenLabel()->isVisible());
        rig->button("cfgWriteButton")->click();
        QTRY_VERIFY(rig->messages.contains("Config written"));
        QVERIFY(!unwrittenLabel()->isVisible());
    }

    // Leaving the page, reading and closing ask first while the table
    // holds unwritten changes; No keeps everything as it was.
    void prompts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        for (const char *a : {"leave", "read", "close", "exit", "firmware upgrade"}) {
            QTest::newRow(qPrintable(QString("%1, no").arg(a))) << QString(a) << false;
            QTest::newRow(qPrintable(QString("%1, yes").arg(a))) << QString(a) << true;
        }
    }
    void prompts()
    {
        QFETCH(QString, action);
        QFETCH(bool, yes);
        loadTemplate();
        const Points edited = table();
        rig->dev.clearCommands();
        rig->boxes.press(yes ? QMessageBox::Yes : QMessageBox::No);
        bool closed = false;
        if (action == "leave") {
            rig->action("actionStatus")->trigger();
        } else if (action == "read") {
            rig->button("cfgReadButton")->click();
        } else if (action == "close") {
            closed = rig->win->close();
        } else if (action == "exit") {
            rig->action("actionExit")->trigger();
        } else if (action == "firmware upgrade") {
            rig->action("actionFirmware_Upgrade")->trigger();
        }
        QCOMPARE(rig->boxes.count(), 1);
        QCOMPARE(rig->boxes.last().title, QString("Unwritten Changes"));
        QCOMPARE(rig->boxes.last().text,
                 QString("The table has changes that are not written to the device. Continue anyway?"));
        QCOMPARE(rig->boxes.last().defaultButton, QString("&No"));
        if (action == "leave")
            QCOMPARE(rig->page(), int(yes ? NVTachRA::P_Status : NVTachRA::P_Config));
        if (action == "read") {
            if (yes)
                QTRY_COMPARE(table(), factory);
            else
                QVERIFY(rig->dev.commands().isEmpty());
        }
        if (action == "close")
            QCOMPARE(closed, yes);
        if (action == "exit")
            QCOMPARE(rig->win->loopEnds, yes ? 1 : 0);
        if (action == "firmware upgrade") {
            QCOMPARE(rig->win->loopEnds, yes ? 1 : 0);
            QTRY_COMPARE(rig->dev.inBootloader(), yes);
        }
        if (!yes)
            QCOMPARE(table(), edited);
    }

    // Undo works on the Config page only, where the table is shown.
    void undoOnlyOnTheConfigPage()
    {
        loadTemplate();
        rig->win->applyPoints(factory); // nothing unwritten: leaving asks nothing
        rig->action("actionStatus")->trigger();
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        QVERIFY(!undo()->isEnabled());
        shortcut(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(table(), factory);
        rig->action("actionConfig")->trigger();
        QTRY_COMPARE(rig->statusMessage(), QString("Config read"));
        QVERIFY(undo()->isEnabled());
    }

    // Nothing unwritten, nothing asked.
    void noPromptWhenWritten()
    {
        rig->action("actionStatus")->trigger();
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        QVERIFY(rig->win->close());
        QCOMPARE(rig->boxes.count(), 0);
    }

    // A fit that swings past its points asks before it is written, naming
    // the extreme and where.
    void overshootQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void overshootQuestion()
    {
        QFETCH(bool, yes);
        rig->win->applyPoints({{0, 0}, {10, 0}, {20, 5000}, {100, 5000}});
        rig->dev.clearCommands();
        QSignalSpy written(&rig->dev, &FanDevice::curveWritten);
        rig->boxes.press(yes ? QMessageBox::Yes : QMessageBox::No);
        rig->button("cfgWriteButton")->click();
        QCOMPARE(rig->boxes.count(), 1);
        QCOMPARE(rig->boxes.last().title, QString("Write Config"));
        QCOMPARE(rig->boxes.last().text,
                 QString("The fitted curve reaches 11,667 rpm between 20 % and 100 %. Write anyway?"));
        if (!yes) {
            QVERIFY(rig->dev.commands().isEmpty());
            QCOMPARE(rig->win->state(), NVTachRA::S_Idle);
            return;
        }
        QVERIFY(written.wait(3000));
    }

    // The monotone fit is stored with the check box and is what a write
    // sends; it never overshoots, so nothing is asked.
    void monotoneFit()
    {
        auto *check = rig->child<QCheckBox>("cfgMonotoneCheck");
        QVERIFY(check);
        QCOMPARE(check->text(), QString("Monotone fit"));
        QVERIFY(!check->isChecked());
        check->click();
        QCOMPARE(QSettings().value(settingskeys::MonotoneFit).toBool(), true);
        QCOMPARE(plot()->fit(), CurveFit::Monotone);
        const Points points{{0, 0}, {10, 0}, {20, 5000}, {100, 5000}};
        rig->win->applyPoints(points);
        QSignalSpy written(&rig->dev, &FanDevice::curveWritten);
        rig->button("cfgWriteButton")->click();
        QVERIFY(written.wait(3000));
        QCOMPARE(rig->boxes.count(), 0);
        const QList<SplineSegment> expected = computeMonotoneFit(points);
        const QList<FanDevice::Point> stored = rig->dev.curve();
        QCOMPARE(stored.size(), expected.size());
        for (int i = 0; i < stored.size(); ++i) {
            QVERIFY(qAbs(stored.at(i).b - expected.at(i).b) < 1e-6);
            QVERIFY(qAbs(stored.at(i).c - expected.at(i).c) < 1e-6);
            QVERIFY(qAbs(stored.at(i).d - expected.at(i).d) < 1e-6);
        }
        // A new window starts with the stored choice.
        rig->win.reset(new RigWindow);
        QVERIFY(rig->child<QCheckBox>("cfgMonotoneCheck")->isChecked());
    }

    // A write sends the curve of the moment it was asked for: an undo or a
    // drag while it runs changes the table, not what the device gets.
    void editsDuringAWrite()
    {
        loadTemplate();
        rig->dev.setReplyDelay(60);
        QSignalSpy written(&rig->dev, &FanDevice::curveWritten);
        rig->button("cfgWriteButton")->click();
        QCOMPARE(rig->win->state(), NVTachRA::S_WriteConfig);
        shortcut(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(table(), factory);
        const QPoint from = plot()->mapTo(rig->win.get(), plot()->pointPixel(0).toPoint());
        QTest::mousePress(handle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(handle(), from + QPoint(20, -20));
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, from + QPoint(20, -20));
        QVERIFY(written.wait(5000));
        const QList<FanDevice::Point> stored = rig->dev.curve();
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.at(3).duty, 50);
        QCOMPARE(stored.at(3).a, 6000.0);
        // The table now differs from what the device holds: the mark
        // follows the write's verdict, never beside it.
        QTRY_VERIFY(rig->messages.contains("Config written"));
        QTRY_VERIFY_WITH_TIMEOUT(unwrittenLabel()->isVisible(), 8000);
        QVERIFY(rig->statusMessage().isEmpty());
    }

    // A .fancfg dropped on the window loads as one step; other files and a
    // drop during a read are refused.
    void dropPreset()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "dropped.fancfg", "# dropped\n30,3000\n60,6000\n");
        const QString other = writeFile(dir, "notes.txt", "10,100\n");
        QVERIFY(!path.isEmpty() && !other.isEmpty());

        QVERIFY(!drop({QUrl::fromLocalFile(other)}));
        QVERIFY(!drop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
        QCOMPARE(table(), factory);
        QVERIFY(drop({QUrl::fromLocalFile(path)}));
        QCOMPARE(table(), (Points{{30, 3000}, {60, 6000}}));
        QCOMPARE(undo()->text(), QString("&Undo Load Preset"));
        QCOMPARE(rig->win->editing()->history()->stack()->count(), 2);

        // During a read the device's curve would replace it at once.
        rig->win->applyPoints(factory);
        rig->dev.setReplyDelay(200);
        rig->win->statusBar()->clearMessage();
        rig->button("cfgReadButton")->click();
        QCOMPARE(rig->win->state(), NVTachRA::S_ReadConfig);
        rig->boxes.press(QMessageBox::Ok);
        drop({QUrl::fromLocalFile(path)});
        QCOMPARE(rig->boxes.count(), 1);
        QCOMPARE(rig->boxes.last().text, QString("The device is busy. Please wait"));
        QTRY_COMPARE_WITH_TIMEOUT(rig->statusMessage(), QString("Config read"), 5000);
        QCOMPARE(table(), factory);
    }

    // During a write a dropped preset is refused with the busy notice; away
    // from the Config page the drag is not even taken.
    void dropRefused_data()
    {
        QTest::addColumn<bool>("writing"); // else on the Status page
        QTest::newRow("during a write") << true;
        QTest::newRow("on the Status page") << false;
    }
    void dropRefused()
    {
        QFETCH(bool, writing);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "dropped.fancfg", "30,3000\n60,6000\n");
        QVERIFY(!path.isEmpty());
        if (writing) {
            rig->dev.setReplyDelay(60);
            rig->button("cfgWriteButton")->click();
            QCOMPARE(rig->win->state(), NVTachRA::S_WriteConfig);
            rig->boxes.press(QMessageBox::Ok);
        } else {
            rig->action("actionStatus")->trigger();
            QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        }
        // The drag is taken where the drop is answered, if only by the notice.
        QCOMPARE(drop({QUrl::fromLocalFile(path)}), writing);
        QCOMPARE(rig->boxes.count(), int(writing));
        if (writing) {
            QCOMPARE(rig->boxes.last().title, QString("Load Preset"));
            QCOMPARE(rig->boxes.last().text, QString("The device is busy. Please wait"));
            QTRY_COMPARE_WITH_TIMEOUT(rig->statusMessage(), QString("Config written and verified"), 5000);
        }
        QCOMPARE(table(), factory);
        QCOMPARE(rig->win->editing()->history()->stack()->count(), 1);
    }

    // The next window opens where this one was closed, at its size.
    void geometryRemembered()
    {
        rig->win->resize(700, 480);
        QTRY_COMPARE(rig->win->size(), QSize(700, 480));
        rig->win.reset();
        rig->win.reset(new RigWindow);
        rig->win->show();
        QTRY_COMPARE(rig->win->size(), QSize(700, 480));
    }

    // A preset named on the command line waits for the device, then lands
    // on the Config page over the curve read from it, as one step.
    void presetFromTheCommandLine()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "start.fancfg", "12,1300\n70,5200\n");
        QVERIFY(!path.isEmpty());
        rig.reset(new ConsoleRig);
        rig->dev.setCurve({{20, 1200, 45, 0, 0}, {100, 4800, 0, 0, 0}});
        QVERIFY(rig->start());
        rig->win->loadPresetWhenConnected(path);
        QCOMPARE(table(), Points());
        QVERIFY(rig->connectAndSettle());
        QTRY_COMPARE(table(), (Points{{12, 1300}, {70, 5200}}));
        QCOMPARE(rig->page(), int(NVTachRA::P_Config));
        QCOMPARE(undo()->text(), QString("&Undo Load Preset"));
        QVERIFY(unwrittenLabel()->isVisible());
        undo()->trigger();
        QCOMPARE(table(), factory);
        // Once only: a later read leaves the device's curve in the table.
        rig->win->statusBar()->clearMessage();
        rig->button("cfgReadButton")->click();
        QTRY_COMPARE(rig->statusMessage(), QString("Config read"));
        QCOMPARE(table(), factory);
    }

    // Buttons that show only an icon have names for a screen reader.
    void iconButtonsAreNamed()
    {
        int named = 0;
        for (QToolButton *tool : rig->win->findChildren<QToolButton *>()) {
            if (tool->objectName().startsWith(QLatin1String("qt_")) || tool->icon().isNull())
                continue;
            QVERIFY2(!tool->accessibleName().isEmpty() && tool->accessibleName() != "...",
                     qPrintable(tool->objectName()));
            ++named;
        }
        QVERIFY(named >= 9);
        QCOMPARE(rig->button("cfgWriteButton")->accessibleName(), QString("Write the configuration to the device"));
    }
};

TACHRA2_TEST_MAIN(TestConsoleEditing)
#include "tst_consoleediting.moc"
