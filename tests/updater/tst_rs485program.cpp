#include "../console/consolerig.h"
#include "boxanswerer.h"
#include "droparea.h"
#include "hiddfu.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"
#include "mkdfu.h"
#include "programloop.h"
#include "qmaterialicon.h"
#include "rs485dialog.h"
#include "runmodes.h"
#include "settingskeys.h"
#include "testmain.h"
#include "uartbootbus.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

// The RS485 updater as a user reaches it, through the program's own run-mode
// loop in this process: from the command line and from the console's Tools
// menu, each time flashing the simulated UART bootloader on a pty.
class TestRS485Program : public QObject
{
    Q_OBJECT

    struct Pass
    {
        QString window;
        QString transport;
        QString medium;
        int address = 0;
    };

    QTemporaryDir dir;
    std::unique_ptr<UartBootBus> bus;
    QString package;
    QByteArray image;
    QList<Pass> passes;
    QList<int> restarts; // restart kinds, as the device saw them
    bool watchdogFired = false;

    template <typename T> static T *part(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }

    UartBootDevice *device() const { return bus->devices().first(); }

    // What each updater pass does once the device has answered, in order;
    // a pass beyond the list closes its window.
    enum Step { FlashThenLaunch, FlashThenRestart, Launch };
    QList<Step> updaterSteps;

    void driveUpdater(HIDDfu *dfu)
    {
        if (!dfu->runner())
            return; // the window did not start; the pass ends on its own
        const int step = updaterSteps.isEmpty() ? -1 : updaterSteps.takeFirst();
        connect(dfu->runner(), &hiddfu_runner::result, dfu, [dfu, step, this](int cmd, bool ok) {
            if (cmd == hiddfu_worker::Info && ok) {
                if (step == FlashThenLaunch || step == FlashThenRestart)
                    emit part<DropArea>(dfu, "dfuDropArea")->changed(package);
                else if (step == Launch)
                    QTest::mouseClick(part<QToolButton>(dfu, "launchTool"), Qt::LeftButton);
                else
                    QMetaObject::invokeMethod(dfu, "close", Qt::QueuedConnection);
            } else if (cmd == hiddfu_worker::Flash && ok) {
                QTest::mouseClick(part<QToolButton>(dfu, step == FlashThenLaunch ? "launchTool" : "restartTool"),
                                  Qt::LeftButton);
            } else if (cmd == hiddfu_worker::Reboot && ok) {
                restarts << device()->lastRestart();
            }
        });
    }

    // The first console asks for the RS485 updater from its menu; a later one
    // is closed.
    void driveConsole(NVTachRA *console)
    {
        const int consoles = std::count_if(passes.begin(), passes.end(),
                                           [](const Pass &p) { return p.window == QLatin1String("NVTachRA"); });
        if (consoles > 1) {
            QMetaObject::invokeMethod(console, "close", Qt::QueuedConnection);
            return;
        }
        QAction *entry = part<QAction>(console, "actionFirmware_Upgrade_RS485");
        QVERIFY(entry);
        QMetaObject::invokeMethod(entry, "trigger", Qt::QueuedConnection);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        if (auto *console = qobject_cast<NVTachRA *>(watched)) {
            passes << Pass{QStringLiteral("NVTachRA"), console->nextTransport, QString(), 0};
            driveConsole(console);
        } else if (auto *dfu = qobject_cast<HIDDfu *>(watched)) {
            passes << Pass{QStringLiteral("HIDDfu"), dfu->transport(), dfu->medium(), dfu->address()};
            driveUpdater(dfu);
        }
        return false;
    }

    int runProgram(const QStringList &arguments) { return runProgramLoop(this, arguments, 60000, &watchdogFired); }

    QStringList windows() const
    {
        QStringList order;
        for (const Pass &p : passes)
            order << p.window;
        return order;
    }

    static void storeLine(const QString &port, int address)
    {
        Rs485Line line;
        line.port = port;
        line.address = address;
        QSettings s;
        rs485::write(s, line);
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        resetRunModeState();
        passes.clear();
        restarts.clear();
        updaterSteps.clear();
        watchdogFired = false;
        bus.reset(new UartBootBus);
        UartBootConfig config;
        config.description = QStringLiteral("NV Boot 1.3");
        bus->addDevice(config);
        QVERIFY(bus->open());
        qputenv("TACHRA2_EXTRA_PORTS", bus->slavePath().toLocal8Bit());

        image = QByteArray(3000, Qt::Uninitialized);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 31 + 7);
        package = dir.filePath(QStringLiteral("rs485.dfu"));
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mkdfu::buildFirmwarePackage(image, config.boardId, "RS485 firmware"));
    }

    void cleanup()
    {
        resetRunModeState();
        bus.reset();
        QMaterialIcon::instance()->loadFont();
    }

    // --dfu --transport rs485: straight into the updater on the line, with
    // the port from --port or from the store, the address from the store.
    void commandLineFlashesTheLine_data()
    {
        QTest::addColumn<bool>("portOption");
        QTest::addColumn<int>("address");
        QTest::newRow("--port, address 16") << true << 16;
        QTest::newRow("stored port, address 16") << false << 16;
        // Every address of the bus is asked: about 11 s at 115200 bit/s.
        QTest::newRow("--port, any address") << true << -1;
    }

    void commandLineFlashesTheLine()
    {
        QFETCH(bool, portOption);
        QFETCH(int, address);
        storeLine(portOption ? QStringLiteral("/dev/ttyNOTTHIS") : bus->slavePath(), address);
        QStringList args{"tachra2", "--dfu", "--transport", "RS485"};
        if (portOption)
            args << "--port" << bus->slavePath();

        updaterSteps = {FlashThenLaunch};
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes); // update firmware to ...?
        const int status = runProgram(args);
        QVERIFY(!watchdogFired);
        QCOMPARE(status, 0);
        // Launch hands back to the console, which goes straight back to the
        // updater on the same line; closing that window ends the process.
        QCOMPARE(windows(), (QStringList{"HIDDfu", "HIDDfu"}));
        for (const Pass &p : qAsConst(passes)) {
            QCOMPARE(p.transport, QStringLiteral("rs485"));
            QCOMPARE(p.medium, bus->slavePath());
            QCOMPARE(p.address, address);
        }
        QCOMPARE(device()->image().left(image.size()), image);
        QCOMPARE(restarts, QList<int>{5});
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Update firmware to RS485 firmware?"));
    }

    // Tools → Firmware Upgrade over RS485 with no fan emulator at all: the
    // dialog, then the updater on the chosen line, which stays on it when
    // the bootloader is restarted, then the console again.
    void consoleMenuFlashesTheLine()
    {
        updaterSteps = {FlashThenRestart, Launch};
        BoxAnswerer boxes;
        bool entryUsable = false;
        bool upgradeUsable = true;
        boxes.fill([&](QDialog *d) {
            auto *console = qobject_cast<NVTachRA *>(d->parentWidget());
            QVERIFY(console);
            entryUsable = part<QMenu>(console, "menuTool")->isEnabled();
            upgradeUsable = part<QAction>(console, "actionFirmware_Upgrade")->isEnabled();
            auto *port = part<QComboBox>(d, "portCombo");
            port->setCurrentIndex(port->findData(bus->slavePath()));
            part<QSpinBox>(d, "addressSpin")->setValue(16);
            part<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        boxes.press(QMessageBox::Yes); // update firmware to ...?
        const int status = runProgram({"tachra2"});
        QVERIFY(!watchdogFired);
        QCOMPARE(status, 0);
        QCOMPARE(windows(), (QStringList{"NVTachRA", "HIDDfu", "HIDDfu", "NVTachRA"}));
        QVERIFY(entryUsable);
        QVERIFY(!upgradeUsable);
        for (int i : {1, 2}) {
            QCOMPARE(passes.at(i).transport, QStringLiteral("rs485"));
            QCOMPARE(passes.at(i).medium, bus->slavePath());
            QCOMPARE(passes.at(i).address, 16);
        }
        QCOMPARE(device()->image().left(image.size()), image);
        QCOMPARE(restarts, (QList<int>{4, 5}));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("Firmware Upgrade over RS485"));
        QCOMPARE(rs485::read(QSettings()).port, bus->slavePath());
        QCOMPARE(QSettings().value(settingskeys::rs485Key(settingskeys::line::Address)).toInt(), 16);
    }

    // The entry cancelled, or used while the console writes a curve or resets
    // the device: the console stays.
    void entryThatDoesNotHandOver_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("dialog cancelled") << "idle";
        QTest::newRow("curve write") << "write";
        QTest::newRow("factory reset") << "reset";
    }

    void entryThatDoesNotHandOver()
    {
        QFETCH(QString, during);
        NVTachRA::rs485LineChooser = &RS485Dialog::choose;
        ConsoleRig rig;
        QVERIFY(rig.start());
        rig.dev.setVersion(QStringLiteral("3.2"));
        QVERIFY(rig.connectAndSettle());
        // The curve read first: a reset before any read begins with one (for
        // its backup) and would not be under way yet.
        if (during != QLatin1String("idle")) {
            rig.action("actionConfig")->trigger();
            QTRY_COMPARE(rig.win->state(), NVTachRA::S_Idle);
        }
        if (during == QLatin1String("write"))
            rig.child<QToolButton>("tableLoadTool")->menu()->actions().at(1)->trigger(); // the template
        // The device stops answering, so that what is asked of it now stays
        // under way.
        rig.dev.setSilent(true);
        if (during == QLatin1String("write")) {
            rig.button("cfgWriteButton")->click();
            QTRY_COMPARE(rig.win->state(), NVTachRA::S_WriteConfig);
        } else if (during == QLatin1String("reset")) {
            QTRY_VERIFY(rig.action("actionFactory_Reset")->isVisible());
            rig.boxes.press(QMessageBox::Yes);
            rig.action("actionFactory_Reset")->trigger();
            QCOMPARE(rig.win->state(), NVTachRA::S_FactRst);
        }
        rig.boxes.clear();
        if (during == QLatin1String("idle"))
            rig.boxes.fill([](QDialog *d) { d->reject(); });
        else
            rig.boxes.press(QMessageBox::Ok);
        rig.action("actionFirmware_Upgrade_RS485")->trigger();
        QVERIFY(rig.boxes.waitForBoxes(1));
        if (during == QLatin1String("idle")) {
            QCOMPARE(rig.boxes.last().kind, BoxAnswerer::Dialog);
        } else {
            QCOMPARE(rig.boxes.last().title, QStringLiteral("Firmware Upgrade over RS485"));
            QCOMPARE(rig.boxes.last().text, QStringLiteral("The device is busy. Please wait"));
        }
        QCOMPARE(rig.win->loopEnds, 0);
        QCOMPARE(rig.win->nextMode, Exit);
        QVERIFY(rig.win->isPortOpen());
        NVTachRA::rs485LineChooser = nullptr;
    }
};

TACHRA2_TEST_MAIN(TestRS485Program)
#include "tst_rs485program.moc"
