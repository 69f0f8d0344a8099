#include "consolerig.h"

#include "curveediting.h"
#include "curvehistory.h"

#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(CurveFit)

// What counts as not written to the device, through the real window against
// the simulated fan emulator: the fit and the flags beside the table, a write
// that failed part way, and the status bar's message beside the mark.
class TestConsoleUnwritten : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    const Points factory{{20, 1200}, {100, 4800}}; // the simulator's curve
    int sideBySide = 0;                            // times the mark appeared beside a message, or a message beside it

    Points table() const { return rig->win->curveModel()->points(); }
    QAction *undo() const { return rig->action("actionUndo"); }
    QAction *redo() const { return rig->action("actionRedo"); }
    QLabel *unwrittenLabel() const { return rig->child<QLabel>("unwrittenLabel"); }
    QWindow *handle() const { return rig->win->windowHandle(); }
    void shortcut(int key, Qt::KeyboardModifiers mods) { QTest::keyClick(handle(), Qt::Key(key), mods); }
    void loadTemplate() { rig->child<QToolButton>("tableLoadTool")->menu()->actions().at(1)->trigger(); }
    void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    bool markShown() const { return unwrittenLabel()->isVisible(); }
    // Writes the table and waits for the read-back's verdict.
    bool writeVerified()
    {
        rig->win->statusBar()->clearMessage();
        rig->button("cfgWriteButton")->click();
        return QTest::qWaitFor([this] { return rig->statusMessage() == QLatin1String("Config written and verified"); },
                               5000);
    }
    // Leaves for the Status page with Ctrl+1, answering No if asked; true
    // when it asked.
    bool leaveAsks()
    {
        const int before = rig->boxes.count();
        rig->boxes.press(QMessageBox::No);
        shortcut(Qt::Key_1, Qt::ControlModifier);
        const bool asked = rig->boxes.count() > before;
        activate();
        if (!asked)
            rig->boxes.clear(); // the unused answer must not meet a later box
        return asked;
    }

    // The offscreen platform has no window manager to give the window the
    // keyboard back when a box closes; a desktop does.
    void activate()
    {
        rig->win->activateWindow();
        const bool active = QTest::qWaitForWindowActive(rig->win.get());
        Q_UNUSED(active)
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == unwrittenLabel() && !rig->statusMessage().isEmpty())
            ++sideBySide;
        return QObject::eventFilter(watched, event);
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        sideBySide = 0;
        rig.reset(new ConsoleRig);
        QVERIFY(rig->startOnConfigPage());
        QCOMPARE(table(), factory);
        unwrittenLabel()->installEventFilter(this);
        QObject::connect(rig->win->statusBar(), &QStatusBar::messageChanged, this, [this](const QString &m) {
            if (!m.isEmpty() && unwrittenLabel()->isVisible())
                ++sideBySide;
        });
    }
    void cleanup()
    {
        QCOMPARE(sideBySide, 0);
        rig.reset();
    }

    // The fit and both flags are part of what the device holds: after a
    // verified write each change is unwritten, asked about on leaving, one
    // undo step, and goes to the device with the next write.
    void fitAndFlagsCount_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("deviceFlags"); // after the write
        QTest::newRow("monotone fit") << "cfgMonotoneCheck"
                                      << "Monotone fit" << 0;
        QTest::newRow("reverse polarity") << "cfgPolCheck"
                                          << "Reverse Polarity" << 1;
        QTest::newRow("manual override") << "cfgManualCheck"
                                         << "Manual Override" << 2;
    }
    void fitAndFlagsCount()
    {
        QFETCH(QString, button);
        QFETCH(QString, step);
        QFETCH(int, deviceFlags);
        // Three points, where the two fits differ.
        const Points curve{{20, 900}, {40, 2000}, {80, 4200}};
        rig->win->applyPoints(curve);
        QVERIFY(writeVerified());
        const QList<FanDevice::Point> clamped = rig->dev.curve();
        QVERIFY(!markShown());
        QVERIFY(!leaveAsks());
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        QVERIFY(rig->openConfigPage());

        auto *check = rig->child<QCheckBox>(qPrintable(button));
        QVERIFY(!check->isChecked());
        click(check);
        QVERIFY(check->isChecked());
        QVERIFY(markShown());
        QCOMPARE(undo()->text(), "&Undo " + step);
        QVERIFY(leaveAsks());
        QCOMPARE(rig->boxes.last().title, QString("Unwritten Changes"));
        QCOMPARE(rig->page(), int(NVTachRA::P_Config));

        // Undo puts the box back and with it what the device holds.
        shortcut(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!check->isChecked());
        QVERIFY(!markShown());
        QVERIFY(!leaveAsks());
        QVERIFY(rig->openConfigPage());
        // The read made no step of its own for flags it did not change.
        QVERIFY(!check->isChecked());
        click(check);
        QCOMPARE(table(), curve);

        // Written, it is the device's: nothing to ask any more.
        QVERIFY(writeVerified());
        QCOMPARE(rig->dev.flags(), deviceFlags);
        // The fit changes the pieces the device runs, the flags do not.
        QCOMPARE(rig->dev.curve().at(1).b != clamped.at(1).b, button == "cfgMonotoneCheck");
        QVERIFY(!markShown());
        QVERIFY(!leaveAsks());
    }

    // A read that brings other flags shows them as part of its one step.
    void flagsReadWithTheCurve()
    {
        rig->dev.setFlags(3);
        loadTemplate();
        rig->boxes.press(QMessageBox::Yes);
        rig->button("cfgReadButton")->click();
        QTRY_COMPARE(table(), factory);
        QVERIFY(rig->child<QCheckBox>("cfgPolCheck")->isChecked());
        QVERIFY(rig->child<QCheckBox>("cfgManualCheck")->isChecked());
        QVERIFY(!markShown());
        QCOMPARE(undo()->text(), QString("&Undo Read from Device"));
        undo()->trigger();
        QVERIFY(!rig->child<QCheckBox>("cfgPolCheck")->isChecked());
        QVERIFY(!rig->child<QCheckBox>("cfgManualCheck")->isChecked());
        QCOMPARE(table().size(), 4);
        redo()->trigger();
        QVERIFY(rig->child<QCheckBox>("cfgPolCheck")->isChecked());
        QVERIFY(!markShown());
    }

    // After a failed write the device's curve is unknown: a table undone
    // back to the curve read before is still unwritten and leaving asks,
    // until a complete read tells what the device holds.
    void failedWriteLeavesTheCurveUnknown()
    {
        loadTemplate();
        QVERIFY(markShown());
        // The device erases its curve on "W", then falls silent; the user
        // undoes the template while the write is on its way.
        rig->dev.setReplyDelay(30);
        QObject::connect(&rig->dev, &FanDevice::commandReceived, rig->win.get(), [this](const QString &line) {
            if (line.startsWith(QLatin1Char('K')))
                rig->dev.setSilent(true);
        });
        rig->boxes.press(QMessageBox::Ok); // "The device is not responding"
        rig->button("cfgWriteButton")->click();
        QCOMPARE(rig->win->state(), NVTachRA::S_WriteConfig);
        QVERIFY(rig->win->editing()->history()->undo());
        QCOMPARE(table(), factory);
        QTRY_COMPARE_WITH_TIMEOUT(rig->page(), int(NVTachRA::P_Init), 10000);
        QVERIFY(rig->messages.contains(QString("Config not written: The device is not responding")));
        QVERIFY(rig->win->editing()->hasUnwrittenChanges());
        // No backup of a curve nobody knows.
        QVERIFY(!rig->win->editing()->hasDeviceCurve());
        // Quitting asks.
        activate();
        rig->boxes.press(QMessageBox::No);
        const int before = rig->boxes.count();
        shortcut(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(rig->boxes.count(), before + 1);
        QCOMPARE(rig->boxes.last().title, QString("Unwritten Changes"));
        QCOMPARE(rig->win->loopEnds, 0);

        // Connected again, the complete read tells.
        rig->dev.setSilent(false);
        QObject::disconnect(&rig->dev, &FanDevice::commandReceived, rig->win.get(), nullptr);
        QVERIFY(rig->connectAndSettle());
        // Connected again, perhaps to the same device: still unknown.
        QVERIFY(rig->win->editing()->hasUnwrittenChanges());
        QVERIFY(rig->openConfigPage());
        QVERIFY(!rig->win->editing()->hasUnwrittenChanges());
        QVERIFY(!markShown());
        QVERIFY(!leaveAsks());
    }

    // The plot is given the device's curve to draw behind the table's: as
    // read, as written with its fit, and none once a write has failed.
    void deviceCurveForThePlot()
    {
        qRegisterMetaType<Points>();
        qRegisterMetaType<CurveFit>();
        QSignalSpy shown(rig->win->editing(), &CurveEditing::deviceCurveChanged);
        rig->boxes.press(QMessageBox::Yes);
        loadTemplate();
        rig->button("cfgReadButton")->click();
        QVERIFY(shown.wait(3000));
        QCOMPARE(shown.last().at(0).value<Points>(), factory);

        const Points curve{{60, 3000}, {20, 900}, {40, 2000}};
        rig->win->applyPoints(curve);
        click(rig->child<QCheckBox>("cfgMonotoneCheck"));
        QVERIFY(writeVerified());
        QCOMPARE(shown.last().at(0).value<Points>(), (Points{{20, 900}, {40, 2000}, {60, 3000}}));
        QCOMPARE(shown.last().at(1).value<CurveFit>(), CurveFit::Monotone);

        rig->win->applyPoints(factory);
        QObject::connect(&rig->dev, &FanDevice::commandReceived, rig->win.get(), [this](const QString &line) {
            if (line.startsWith(QLatin1Char('K')))
                rig->dev.setSilent(true);
        });
        rig->boxes.press(QMessageBox::Ok); // "The device is not responding"
        shown.clear();
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig->page(), int(NVTachRA::P_Init), 10000);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().at(0).value<Points>(), Points());
    }

    // A message about a write and the mark never stand side by side: a
    // write verified after the table was changed shows its verdict, then
    // the mark.
    void verdictThenMark()
    {
        loadTemplate();
        rig->dev.setReplyDelay(30);
        bool undone = false;
        QObject::connect(&rig->dev, &FanDevice::commandReceived, rig->win.get(), [&](const QString &line) {
            if (line == QLatin1String("k01") && !undone)
                undone = rig->win->editing()->history()->undo();
        });
        rig->button("cfgWriteButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig->statusMessage(), QString("Config written and verified"), 5000);
        QVERIFY(undone);
        QVERIFY(!markShown());
        QTRY_VERIFY_WITH_TIMEOUT(markShown(), 8000);
        QVERIFY(rig->statusMessage().isEmpty());
        // An edit is newer than any message: the mark shows at once.
        redo()->trigger();
        QVERIFY(!markShown());
        rig->win->statusBar()->showMessage("Config read");
        rig->button("tableAddTool")->click();
        QVERIFY(markShown());
        QVERIFY(rig->statusMessage().isEmpty());
        // Also when the table was unwritten already: a message that stays
        // (what went wrong with a write) gives way to the next change.
        rig->win->editing()->showLastingMessage("Config not written: The device is not responding");
        QVERIFY(!markShown());
        rig->button("tableAddTool")->click();
        QVERIFY(markShown());
        QVERIFY(rig->statusMessage().isEmpty());
    }
};

TACHRA2_TEST_MAIN(TestConsoleUnwritten)
#include "tst_consoleunwritten.moc"
