#include "boxanswerer.h"
#include "dfuerrortext.h"
#include "hiddfu_worker.h"
#include "testmain.h"
#include "updaterfixture.h"

using namespace updaterfixture;

Q_DECLARE_METATYPE(RunMode)

// The updater window fed by the engine: the runner's typed signals and the
// numbered thread_* slots are two doors into the same handlers, and what
// comes through either shows alike.
class TestHIDDfuSignals : public EmbeddedWindowCase
{
    Q_OBJECT

    // Hands one report of the engine to the connected window, through the
    // runner's typed signal or through the numbered slot.
    void deliver(bool typed, const QString &kind, const QString &text)
    {
        hiddfu_runner *runner = dfu->runner();
        if (kind == QLatin1String("name")) {
            if (typed)
                emit runner->deviceFound(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::ISerial)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("description")) {
            if (typed)
                emit runner->deviceDescription(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::IDescr)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("stage")) {
            if (typed)
                emit runner->stageChanged(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::IStatus)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("notice")) {
            if (typed)
                emit runner->notice(text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::INotify)),
                                                  Q_ARG(QVariant, text)));
        } else if (kind == QLatin1String("non-fatal")) {
            if (typed)
                emit runner->failed(dfu::Error::NonFatal, text);
            else
                QVERIFY(QMetaObject::invokeMethod(dfu, "thread_error", Q_ARG(int, int(hiddfu_worker::ERR_COMM_NONF)),
                                                  Q_ARG(QVariant, text)));
        } else {
            QFAIL(qPrintable(kind));
        }
    }

    void deliverStatus(bool typed, quint32 capacity)
    {
        DFUStatus st;
        st.capacity = capacity;
        if (typed)
            emit dfu->runner()->statusRead(st);
        else
            QVERIFY(QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::IStatus)),
                                              Q_ARG(QVariant, QVariant::fromValue(st))));
    }

private slots:
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void bothDoorsShowTheSame_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where"); // the widget that shows it
        QTest::addColumn<QString>("shown");
        const QString markup = QStringLiteral("<b>Fan</b> 7");
        for (bool typed : {true, false}) {
            const char *door = typed ? "typed" : "numbered";
            QTest::addRow("device name, %s", door) << typed << "name" << markup << "infoLabel" << markup;
            QTest::addRow("description with storage, %s", door) << typed << "description" << markup + " S"
                                                                << "statusBar" << markup;
            QTest::addRow("stage, %s", door)
                << typed << "stage" << QStringLiteral("Erasing...") << "log" << QStringLiteral("Erasing...");
            QTest::addRow("notice, %s", door) << typed << "notice" << markup << "log" << markup;
            QTest::addRow("non-fatal, %s", door)
                << typed << "non-fatal" << QStringLiteral("data bulk transfer") << "log"
                << dfuErrorText(int(dfu::Error::NonFatal), QStringLiteral("data bulk transfer"));
        }
    }

    void bothDoorsShowTheSame()
    {
        QFETCH(bool, typed);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, where);
        QFETCH(QString, shown);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        const QString logBefore = logText(dfu);
        deliver(typed, kind, text);
        if (QTest::currentTestFailed())
            return;
        if (where == QLatin1String("log")) {
            // One line more, nothing else.
            QString expected = logBefore.isEmpty() ? shown : logBefore + QLatin1Char('\n') + shown;
            QCOMPARE(logText(dfu), expected);
        } else {
            QCOMPARE(part<QLabel>(dfu, where.toLatin1().constData())->text(), shown);
        }
        // A non-fatal event is a notice: no box, and no error for the user.
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(dfu->state(), HIDDfu::S_Connected);
    }

    // Once the engine sends a non-fatal event as the notice it is logged as,
    // the line is the same one the failure door writes: not a second prefix.
    void nonFatalNoticeIsOneLine()
    {
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        const QString line = dfuErrorText(int(dfu::Error::NonFatal), QStringLiteral("data bulk transfer"));
        emit dfu->runner()->notice(line);
        emit dfu->runner()->failed(dfu::Error::NonFatal, QStringLiteral("data bulk transfer"));
        QCOMPARE(logText(dfu).count(line), 2);
        QCOMPARE(logText(dfu).count(QCoreApplication::translate("HIDDfu", "Non-fatal flashing error")), 2);
        QCOMPARE(boxes->count(), 0);
    }

    // A status read is kept for the question before a flash, and only there.
    void statusReadFeedsTheQuestion_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed") << true;
        QTest::newRow("numbered") << false;
    }

    void statusReadFeedsTheQuestion()
    {
        QFETCH(bool, typed);
        const QByteArray image = sampleImage(700);
        const QString path = writePackage(dir, "fan.dfu", image, board, "Fan 3.2");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        const QString logBefore = logText(dfu);
        deliverStatus(typed, 4321);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(logText(dfu), logBefore);
        boxes->press(QMessageBox::No);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        QVERIFY2(boxes->last().informativeText.endsWith(
                     tr("Free space on the device: %1 bytes").arg(QLocale().toString(4321))),
                 qPrintable(boxes->last().informativeText));
        QTRY_COMPARE(page(dfu), 0);
    }

    // After a restart or launch the device accepted, the bootloader goes
    // away and the cycle ends two seconds later: a package dropped then is
    // not checked against it, and the log of what went before stays.
    void dropAfterAnAcceptedRebootIsRefused_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("kind");
        QTest::addColumn<RunMode>("nextMode");
        QTest::newRow("launch") << "launchTool" << int(dfu::RebootKind::LaunchFirmware) << Console;
        QTest::newRow("restart") << "restartTool" << int(dfu::RebootKind::RestartBootloader) << Updater;
    }

    void dropAfterAnAcceptedRebootIsRefused()
    {
        QFETCH(QString, tool);
        QFETCH(int, kind);
        QFETCH(RunMode, nextMode);
        const QString path = writePackage(dir, "late.dfu", sampleImage(), board, "Late");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy finished(dfu, &HIDDfu::finished);
        QSignalSpy results(dfu->runner(), &hiddfu_runner::commandFinished);
        QTest::mouseClick(part<QToolButton>(dfu, tool.toLatin1().constData()), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), 3000);
        QCOMPARE(results.first().at(0).value<dfu::Command>(), dfu::Command::Reboot);
        QVERIFY(results.first().at(1).toBool());
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{kind});
        QCOMPARE(finished.count(), 0);
        const QString logBefore = logText(dfu);

        boxes->press(QMessageBox::Ok);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->last().text, tr("The device is not connected"));
        QVERIFY(finished.wait(4000));
        QCOMPARE(dfu->nextMode(), nextMode);
        QCOMPARE(dfu->state(), HIDDfu::S_Ended);
        // Nothing was asked of the engine after the reboot, nor of the user.
        QCOMPARE(results.count(), 1);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(logText(dfu).startsWith(logBefore));
        QVERIFY(!logText(dfu).contains(tr("Opened firmware file %1").arg("Late")));
    }

    // The tools come on with the connection while the device's info is
    // still being read: a restart or launch clicked then is refused by the
    // engine as busy, and the window stays connected, so that the package
    // given before the search and a later click still work.
    void rebootRefusedAsBusyLeavesTheWindowConnected_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("kind");
        QTest::newRow("launch") << "launchTool" << int(dfu::RebootKind::LaunchFirmware);
        QTest::newRow("restart") << "restartTool" << int(dfu::RebootKind::RestartBootloader);
    }

    void rebootRefusedAsBusyLeavesTheWindowConnected()
    {
        QFETCH(QString, tool);
        QFETCH(int, kind);
        makeWindow();
        auto *button = part<QToolButton>(dfu, tool.toLatin1().constData());
        QVERIFY(dfu->startDfu());
        bool busyAtClick = false;
        // After the window's own handler, which has asked for the info.
        connect(dfu->runner(), &hiddfu_runner::commandFinished, this, [&](dfu::Command cmd, bool ok) {
            if (cmd != dfu::Command::Status || !ok)
                return;
            busyAtClick = dfu->runner()->isBusy() && button->isEnabled();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        boxes->press(QMessageBox::Ok);
        QVERIFY(boxes->waitForBoxes(1, 8000));
        QVERIFY(busyAtClick);
        QCOMPARE(boxes->last().text, dfuErrorText(int(dfu::Error::Communication), QStringLiteral("Busy")));
        QTRY_VERIFY_WITH_TIMEOUT(!part<QLabel>(dfu, "statusBar")->text().isEmpty(), 3000);
        QTRY_VERIFY(!dfu->runner()->isBusy());
        QCOMPARE(dfu->state(), HIDDfu::S_Connected);
        QVERIFY(toolsEnabled(dfu));
        QCOMPARE(fakeusb::state(0).reboots, QList<int>());

        QSignalSpy finished(dfu, &HIDDfu::finished);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fakeusb::state(0).reboots, QList<int>{kind}, 3000);
        QVERIFY(finished.wait(4000));
        QCOMPARE(dfu->state(), HIDDfu::S_Ended);
    }

    // A second restart or launch clicked while the first is under way is
    // not taken: the device gets the first, and the first decides what
    // comes next, without a box.
    void secondRebootWhileTheFirstRuns_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("kind");
        QTest::addColumn<RunMode>("nextMode");
        QTest::newRow("restart, then launch")
            << "restartTool"
            << "launchTool" << int(dfu::RebootKind::RestartBootloader) << RunMode(Updater);
        QTest::newRow("launch, then restart")
            << "launchTool"
            << "restartTool" << int(dfu::RebootKind::LaunchFirmware) << RunMode(Console);
    }
    void secondRebootWhileTheFirstRuns()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, kind);
        QFETCH(RunMode, nextMode);
        makeWindow();
        QVERIFY(dfu->startDfu());
        QTRY_VERIFY_WITH_TIMEOUT(!part<QLabel>(dfu, "statusBar")->text().isEmpty(), 8000);
        QTRY_VERIFY(!dfu->runner()->isBusy());
        QSignalSpy finished(dfu, &HIDDfu::finished);
        QTest::mouseClick(part<QToolButton>(dfu, first.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(dfu->runner()->isBusy());
        QTest::mouseClick(part<QToolButton>(dfu, second.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(finished.wait(4000));
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{kind});
        QCOMPARE(dfu->nextMode(), nextMode);
        QCOMPARE(boxes->count(), 0);
    }

    // The end of a command takes effect only in the state that ran it: one
    // arriving in another (on the numbered slot) changes nothing.
    void resultOutsideItsStateChangesNothing_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<bool>("success");
        const QList<QPair<const char *, dfu::Command>> commands{{"Setup", dfu::Command::Setup},
                                                                {"Status", dfu::Command::Status},
                                                                {"CheckFW", dfu::Command::CheckFW},
                                                                {"Flash", dfu::Command::Flash},
                                                                {"EraseEEPROM", dfu::Command::EraseEEPROM},
                                                                {"Reboot", dfu::Command::Reboot}};
        for (const auto &c : commands)
            for (bool ok : {true, false})
                QTest::addRow("%s %s", c.first, ok ? "succeeded" : "failed") << int(c.second) << ok;
    }

    void resultOutsideItsStateChangesNothing()
    {
        QFETCH(int, cmd);
        QFETCH(bool, success);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(!dfu->runner()->isBusy());
        QSignalSpy finished(dfu, &HIDDfu::finished);
        const QString logBefore = logText(dfu);
        QVERIFY(QMetaObject::invokeMethod(dfu, "thread_done", Q_ARG(int, cmd), Q_ARG(bool, success)));
        // Whatever a handler queued has run.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(dfu->state(), HIDDfu::S_Connected);
        QVERIFY(!dfu->runner()->isBusy());
        QVERIFY(toolsEnabled(dfu));
        QCOMPARE(page(dfu), 0);
        QCOMPARE(logText(dfu), logBefore);
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(finished.count(), 0);
    }
};

TACHRA2_TEST_MAIN(TestHIDDfuSignals)
#include "tst_hiddfu_signals.moc"
