/*
 * Drives the console window against a simulated fan device and checks what the window shows, what
 * it sends and where it ends up, from the port list to the loss of the device. The connection
 * tests set up the device and queue message box answers first, then connect, and read back labels,
 * page, menus and the device's command log. Results that arrive through the event loop are checked
 * with retries, while those due when a click returns are compared at once. A new rig is built for
 * each test, after the settings are reset.
 */
#include "consolerig.h"
#include "settingskeys.h"

#include "fanprotocol.h"

#include <QLCDNumber>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

// Connecting, identification, firmware classes, polling and losing the device.
class TestConsoleConnect : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;

private slots:
    void init()
    {
        // Must come before the rig is built: tests here store a port name, and a window that found
        // one left by an earlier test could preselect the wrong port.
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
    }
    // Qt Test calls this after a failed test too, so the window and device of one test never live
    // on into the next.
    void cleanup() { rig.reset(); }

    void portListAndStoredPort()
    {
        FanDevice second;
        QVERIFY(second.start());
        QVERIFY(rig->dev.start());
        // The order matters: the rig's device is named first, which makes it the expected fallback
        // further down, while the stored setting names the second one. Picking simply the first
        // entry would therefore fail the first comparison.
        qputenv("TACHRA2_EXTRA_PORTS", (rig->dev.portPath() + ":" + second.portPath()).toLocal8Bit());
        QSettings().setValue(settingskeys::Port, second.portPath());
        RigWindow win;
        auto *combo = win.findChild<QComboBox *>("portCombo");
        // The window fills its list from a queued scan, so the combo box may still be empty when
        // the constructor returns.
        QTRY_VERIFY(combo->findText(second.portPath()) >= 0);
        QVERIFY(combo->findText(rig->dev.portPath()) >= 0);
        QCOMPARE(combo->currentText(), second.portPath());
        QVERIFY(win.findChild<QAbstractButton *>("connectButton")->isEnabled());

        // A stored name that is not listed: the first port named in
        // TACHRA2_EXTRA_PORTS (./run's simulator), not the system's first.
        QSettings().setValue(settingskeys::Port, "/dev/nowhere");
        // Unlike the first scan this one runs inside the click, so the result is compared without
        // waiting.
        win.findChild<QAbstractButton *>("rescanTool")->click();
        QCOMPARE(combo->currentText(), rig->dev.portPath());
        // A missing key has to end in the same fallback as an unknown name.
        QSettings().remove(settingskeys::Port);
        win.findChild<QAbstractButton *>("rescanTool")->click();
        QCOMPARE(combo->currentText(), rig->dev.portPath());
    }

    // Back from the updater the console waits for its port to come back;
    // a port the user picks meanwhile is theirs: the wait ends, and no
    // later attempt lists the ports anew over the choice.
    void userPickEndsTheReconnectWait()
    {
        FanDevice second;
        QVERIFY(second.start());
        QVERIFY(rig->dev.start());
        qputenv("TACHRA2_EXTRA_PORTS", (rig->dev.portPath() + ":" + second.portPath()).toLocal8Bit());
        QSettings().setValue(settingskeys::Port, rig->dev.portPath());
        RigWindow win;
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        auto *combo = win.findChild<QComboBox *>("portCombo");
        QTRY_VERIFY(combo->findText(second.portPath()) >= 0);
        QCOMPARE(combo->currentText(), rig->dev.portPath());
        // This name is never listed, so the wait cannot end by success and the timer can only
        // vanish through the user's pick.
        win.reconnectWhenListed(QStringLiteral("/dev/tachra2-not-back-yet"));
        QVERIFY(win.findChild<QTimer *>("reconnectTimer"));

        // The pick is made with real keys because QComboBox reports a user's choice through
        // activated(), which a call to setCurrentIndex() does not emit.
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        const int target = combo->findText(second.portPath());
        // The target may lie above or below the current entry, as the machine's own ports can be
        // listed too, so the direction is worked out for each key. From index 0 to target 2 it
        // takes two Down keys; the count bounds the loop if the keys have no effect.
        for (int i = 0; i < combo->count() && combo->currentIndex() != target; ++i)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(combo->currentIndex(), target);
        QTRY_VERIFY(!win.findChild<QTimer *>("reconnectTimer"));
        QCOMPARE(combo->currentText(), second.portPath());
        QVERIFY(!win.isPortOpen());
    }

    // The column "which" selects the set of ports the fake lister returns, and "listed" holds the
    // names the combo box must then show, in order. Of ttyUSB0 (FTDI), ttyACM3 (Norvane) and ttyS4
    // (no maker), the first is dropped and the port of unknown maker stays.
    void windowPortList_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("only another maker") << 0 << QStringList{};
        QTest::newRow("maker, unknown and another maker") << 1 << QStringList{"ttyACM3", "ttyS4"};
    }
    void windowPortList()
    {
        QFETCH(int, which);
        QFETCH(QStringList, listed);
        // A static local can be read by the lambda below without a capture. It is assigned on a
        // line of its own because an initializer would run for the first data row only.
        static int chosen;
        chosen = which;
        NVTachRA::portLister = [] {
            QList<SerialPortEntry> ports{{"ttyUSB0", "FTDI", "/dev/ttyUSB0", false}};
            if (chosen == 1)
                ports << SerialPortEntry{"ttyACM3", "Norvane", "/dev/ttyACM3", false}
                      << SerialPortEntry{"ttyS4", "", "/dev/ttyS4", false};
            return ports;
        };
        RigWindow win;
        // Has to run while the fake lister is still installed, or the scan would list the
        // machine's real ports.
        QCoreApplication::processEvents(); // runs the queued first scan
        // Restored before the first check: a failing QCOMPARE returns from the function at once
        // and would leave the fake lister in place for later tests.
        NVTachRA::portLister = availableSerialPorts;
        auto *combo = win.findChild<QComboBox *>("portCombo");
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, listed);
        QCOMPARE(win.findChild<QAbstractButton *>("connectButton")->isEnabled(), !listed.isEmpty());
    }

    void connectFailsOnVanishedPort()
    {
        QVERIFY(rig->start(true));
        rig->dev.unplug();
        // The port goes away after the rig has started, so the click acts on a choice made while
        // it still existed. Emptying the variable as well keeps a new scan from finding it there.
        QVERIFY(QFile::remove(rig->listed));
        qputenv("TACHRA2_EXTRA_PORTS", "");
        rig->button("connectButton")->click();
        QCOMPARE(rig->statusMessage(), QString("Connection failed"));
        QCOMPARE(rig->page(), int(NVTachRA::P_Init));
        QVERIFY(!rig->win->isPortOpen());
    }

    void connectIdentifiesAndPolls()
    {
        QVERIFY(rig->start());
        // Set before connecting so that the first status poll already carries them; 27 and 3300 mV
        // must come out as "27℃, 3.3V".
        rig->dev.setTemperature(27);
        rig->dev.setMillivolts(3300);
        QVERIFY(!rig->child<QMenu>("menuView")->isEnabled());
        QVERIFY(!rig->child<QMenu>("menuTool")->isEnabled());
        QVERIFY(rig->connectAndSettle());
        // Identification has to precede any other command, since the version in the answer decides
        // how the window goes on.
        QCOMPARE(rig->dev.commands().first(), QString("I"));
        QCOMPARE(QSettings().value(settingskeys::Port).toString(), rig->dev.portPath());
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        QVERIFY(rig->child<QMenu>("menuView")->isEnabled());
        QVERIFY(rig->child<QMenu>("menuTool")->isEnabled());

        auto *info = rig->child<QLabel>("devinfoLabel");
        QCOMPARE(info->text(), rig->dev.description());
        QCOMPARE(info->textFormat(), Qt::PlainText);
        QCOMPARE(rig->win->firmwareVersion(), QVersionNumber(3, 2));
        // Once the device has identified itself the short reply timeout applies; silentDevice
        // checks the longer one used before that.
        QCOMPARE(rig->win->noResponseInterval(), FanProtocol::NoResponseShortMs);

        auto *maxLcd = rig->child<QLCDNumber>("maxRPMIndicator");
        auto *curLcd = rig->child<QLCDNumber>("currentRPMIndicator");
        QTRY_COMPARE(curLcd->intValue(), rig->dev.currentRpm());
        QCOMPARE(maxLcd->intValue(), rig->dev.maxRpm());
        // The bar shows the speed as a rounded percentage of the maximum: 1200 of 4800 rpm would
        // give 25. The factor 100.0 keeps the division from truncating.
        QCOMPARE(rig->child<QProgressBar>("rpmProgress")->value(),
                 qRound(rig->dev.currentRpm() * 100.0 / rig->dev.maxRpm()));
        QCOMPARE(rig->statusLabel(), QString::fromUtf8("27℃, 3.3V"));

        // The next poll picks up what changed on the device.
        rig->dev.setDuty(100);
        // 12040 mV is expected as "12V": the label drops the 0.04 and shows no trailing ".0",
        // whereas 3300 mV keeps its one decimal.
        rig->dev.setMillivolts(12040);
        // The first "t" came with the connection, so a count of two marks the next periodic poll.
        QTRY_COMPARE_WITH_TIMEOUT(rig->count("t"), 2, 3000);
        QTRY_COMPARE(curLcd->intValue(), rig->dev.maxRpm());
        QCOMPARE(rig->child<QProgressBar>("rpmProgress")->value(), 100);
        QCOMPARE(rig->statusLabel(), QString::fromUtf8("27℃, 12V"));
        QVERIFY(rig->boxes.boxes().isEmpty());
    }

    void identificationIsNeverMarkup()
    {
        QVERIFY(rig->start());
        // The text still ends in a version the window accepts without a question, so the
        // connection settles as usual and only the display is under test.
        rig->dev.setDescription("<b>Norvane</b> <img src=x> 3.2Z");
        QVERIFY(rig->connectAndSettle());
        QCOMPARE(rig->child<QLabel>("devinfoLabel")->text(), QString("<b>Norvane</b> <img src=x> 3.2Z"));
        // text() returns the same string whether or not the label renders it as markup; the format
        // is what proves that the tags stay literal.
        QCOMPARE(rig->child<QLabel>("devinfoLabel")->textFormat(), Qt::PlainText);
    }

    // Each row gives the device's description, the answer to press, the question expected (a null
    // string for none) and three outcomes: whether the factory reset entry shows, whether the
    // device is handed to the updater, and whether the window ends its event loop.
    void firmwareClasses_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("factoryReset");
        QTest::addColumn<bool>("handOver");
        QTest::addColumn<bool>("loopEnds");
        const QString old = "The device firmware 1.9Z is too old, this utility cannot work with it!<br>"
                            "Please update the device firmware.<br>Launch the firmware upgrade utility now?";
        const QString offer = "A firmware update is available. It is strongly recommended to apply the firmware "
                              "update. Update the firmware now?";
        const int no = QMessageBox::No, yes = QMessageBox::Yes;
        QTest::newRow("3.2 full") << "Norvane Tachra2 fan emulator 3.2Z" << no << QString() << true << false << false;
        QTest::newRow("4.0 full") << "Norvane Tachra2 fan emulator 4.0Z" << no << QString() << true << false << false;
        QTest::newRow("2.0 supported") << "fan 2.0Z" << no << QString() << false << false << false;
        // Two digits after the dot do not count as a version here: 3.15 must not be taken for 3.1,
        // which would bring up the update offer. The console still works, but without the factory
        // reset entry.
        QTest::newRow("no version") << "fan emulator 3.15Z" << no << QString() << false << false << false;
        // Declining differs by version: with 3.1 the console carries on and polls, while with 1.9
        // the loop ends and nextMode stays Exit.
        QTest::newRow("3.1 declined") << "fan 3.1Z" << no << offer << false << false << false;
        QTest::newRow("3.1 accepted") << "fan 3.1Z" << yes << offer << false << true << true;
        QTest::newRow("1.9 declined") << "fan 1.9Z" << no << old << false << false << true;
        QTest::newRow("1.9 accepted") << "fan 1.9Z" << yes << old << false << true << true;
    }
    void firmwareClasses()
    {
        QFETCH(QString, description);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, factoryReset);
        QFETCH(bool, handOver);
        QFETCH(bool, loopEnds);
        QVERIFY(rig->start());
        rig->dev.setDescription(description);
        if (!question.isEmpty())
            rig->boxes.press(QMessageBox::StandardButton(answer));
        rig->button("connectButton")->click();
        QTRY_COMPARE(rig->child<QLabel>("devinfoLabel")->text(), description);
        if (question.isEmpty()) {
            // Waiting for a speed request shows that the window has got past identification;
            // checking for boxes earlier could pass just because the question had not opened yet.
            QTRY_VERIFY(rig->count("r") >= 1);
            QVERIFY(rig->boxes.boxes().isEmpty());
        } else {
            QVERIFY(rig->boxes.waitForBoxes(1));
            QCOMPARE(rig->boxes.last().title, QString("Device Firmware"));
            QCOMPARE(rig->boxes.last().text, question);
            QCOMPARE(rig->boxes.last().icon, QMessageBox::Question);
        }
        // loopEnds is a counter, so this also catches a window that ends its loop twice.
        QTRY_COMPARE(rig->win->loopEnds, loopEnds ? 1 : 0);
        QCOMPARE(rig->action("actionFactory_Reset")->isVisible(), factoryReset);
        QCOMPARE(rig->win->nextMode, handOver ? Updater : Exit);
        if (handOver)
            QTRY_VERIFY(rig->dev.inBootloader());
        else
            QVERIFY(!rig->dev.commands().contains("D"));
        if (!loopEnds) {
            // A working console: it polls.
            QTRY_VERIFY(rig->count("t") >= 1);
            QTRY_COMPARE(rig->win->state(), NVTachRA::S_Idle);
        }
    }

    void firmwareUpgradeAction()
    {
        QVERIFY(rig->start());
        QVERIFY(rig->connectAndSettle());
        rig->action("actionFirmware_Upgrade")->trigger();
        QCOMPARE(rig->win->nextMode, Updater);
        QCOMPARE(rig->win->loopEnds, 1);
        // The command reaches the simulated device through the event loop, after the window has
        // already ended its own loop, hence the retry.
        QTRY_COMPARE(rig->dev.commands().last(), QString("D"));
    }

    void silentDevice()
    {
        QVERIFY(rig->start());
        rig->dev.setSilent(true);
        rig->boxes.press(QMessageBox::Ok);
        rig->button("connectButton")->click();
        // The window changes to the status page as soon as the port is open, before the device has
        // answered anything.
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        // The first connection of a window waits the initial interval.
        QVERIFY(rig->win->isAwaitingReply());
        QCOMPARE(rig->win->noResponseInterval(), FanProtocol::NoResponseInitialMs);
        QVERIFY(rig->boxes.boxes().isEmpty());
        QVERIFY(rig->boxes.waitForBoxes(1, 4000));
        QCOMPARE(rig->boxes.last().title, QString("Tachra2"));
        QCOMPARE(rig->boxes.last().text, QString("The device is not responding"));
        QCOMPARE(rig->boxes.last().icon, QMessageBox::Warning);
        QTRY_COMPARE(rig->page(), int(NVTachRA::P_Init));
        QVERIFY(!rig->win->isPortOpen());
    }

    void deviceFallsSilentLater()
    {
        QVERIFY(rig->start());
        QVERIFY(rig->connectAndSettle());
        rig->dev.setSilent(true);
        rig->boxes.press(QMessageBox::Ok);
        // Taken as the baseline: exactly one further poll may go out, because an unanswered
        // request must not be followed by another.
        const int polls = rig->count("t");
        QVERIFY(rig->boxes.waitForBoxes(1, 4000));
        QCOMPARE(rig->count("t"), polls + 1);
        QCOMPARE(rig->boxes.last().text, QString("The device is not responding"));
        QTRY_COMPARE(rig->page(), int(NVTachRA::P_Init));
        QVERIFY(!rig->win->isPortOpen());
        QVERIFY(!rig->child<QMenu>("menuView")->isEnabled());
    }

    void unpluggedDevice()
    {
        QVERIFY(rig->start());
        QVERIFY(rig->connectAndSettle());
        // A vanished port is noticed as an error of the port itself, so the window goes back
        // without the warning that silence brings.
        rig->dev.unplug();
        QTRY_COMPARE(rig->page(), int(NVTachRA::P_Init));
        QVERIFY(!rig->win->isPortOpen());
        QVERIFY(rig->boxes.boxes().isEmpty());
    }

    void reconnectDropsHalfALine()
    {
        QVERIFY(rig->start());
        QVERIFY(rig->connectAndSettle());
        QSignalSpy ready(rig->win->findChild<QSerialPort *>(), &QSerialPort::readyRead);
        rig->dev.sendRaw("t31,12");
        // The fragment has to reach the window's port before the reconnect, otherwise there would
        // be nothing to drop. Kept in the buffer, "t31,12" would run into the identification reply
        // and spoil it.
        QVERIFY(ready.wait(2000));
        rig->dev.clearCommands();
        // Cleared so that the text compared below must come from the second identification and not
        // from the first.
        rig->child<QLabel>("devinfoLabel")->clear();
        QVERIFY(rig->connectAndSettle());
        QCOMPARE(rig->child<QLabel>("devinfoLabel")->text(), rig->dev.description());
        QVERIFY(rig->boxes.boxes().isEmpty());
    }

    void reconnectAfterSilence()
    {
        QVERIFY(rig->start());
        rig->dev.setSilent(true);
        rig->boxes.press(QMessageBox::Ok);
        rig->button("connectButton")->click();
        QVERIFY(rig->boxes.waitForBoxes(1, 4000));
        QTRY_COMPARE(rig->page(), int(NVTachRA::P_Init));
        rig->dev.setSilent(false);
        // The same window is used again, so nothing from the timed-out attempt may block a new
        // one.
        QVERIFY(rig->connectAndSettle());
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        QVERIFY(rig->win->isPortOpen());
    }
};

TACHRA2_TEST_MAIN(TestConsoleConnect)
#include "tst_consoleconnect.moc"
