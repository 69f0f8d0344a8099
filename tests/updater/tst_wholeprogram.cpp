#include "boxanswerer.h"
#include "droparea.h"
#include "fandevice.h"
#include "hiddfu_worker.h"
#include "nvtachra.h"
#include "programloop.h"
#include "qmaterialicon.h"
#include "runmodes.h"
#include "settingskeys.h"
#include "testmain.h"
#include "theme.h"
#include "updaterfixture.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QStyle>

#include <memory>

using namespace updaterfixture;

// The program's own run-mode loop, in this process, from the console's first
// pass to the end: a fan emulator on a pty that asks for a firmware update,
// the simulated USB bootloader behind the fake hidapi/libusb, and a driver
// that does what the user would do whenever one of the windows shows up.
class TestWholeProgram : public QObject
{
    Q_OBJECT

    struct PassRecord
    {
        QString window;      // class name of the pass's window
        bool fontRegistered; // the icon font is registered with the font database
        bool darkPalette;
    };

    QTemporaryDir dir;
    std::unique_ptr<FanDevice> fan;
    std::unique_ptr<FanDevice> updatedFan;
    QList<PassRecord> passes;
    QString package;
    QByteArray image;
    bool watchdogFired = false;
    int secondSessionPolls = 0;
    // The fan emulator comes back on the port it had; nobody presses Connect.
    bool samePortCase = false;

    void plugFan(FanDevice *device)
    {
        QVERIFY(device->start());
        qputenv("TACHRA2_EXTRA_PORTS", device->portPath().toLocal8Bit());
        QSettings().setValue(settingskeys::Port, device->portPath());
    }

    // Records the state a pass starts in, and, when its window goes, takes
    // away what would go with the pass's application object in the real
    // program: the font registration and the palette.
    void recordPass(QWidget *w)
    {
        const int id = QMaterialIcon::instance()->fontId;
        const bool font = id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty();
        const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 100;
        passes << PassRecord{QString::fromLatin1(w->metaObject()->className()), font, dark};
        connect(w, &QObject::destroyed, this, [] {
            QMaterialIcon::instance()->unloadFont();
            QApplication::setPalette(QApplication::style()->standardPalette());
        });
    }

    void driveConsole(NVTachRA *console)
    {
        const int consolePasses =
            std::count_if(passes.begin(), passes.end(), [](const PassRecord &p) { return p.window == "NVTachRA"; });
        if (consolePasses == 2 && samePortCase) {
            connect(fan.get(), &FanDevice::commandReceived, console, [this, console](const QString &line) {
                if (line == QLatin1String("r") && ++secondSessionPolls == 1)
                    QMetaObject::invokeMethod(console, "close", Qt::QueuedConnection);
            });
            return;
        }
        if (consolePasses == 2 && updatedFan) {
            // The second session: once the console polls the new firmware,
            // the user closes the window.
            connect(updatedFan.get(), &FanDevice::commandReceived, console, [this, console](const QString &line) {
                if (line == QLatin1String("r") && ++secondSessionPolls == 1)
                    QMetaObject::invokeMethod(console, "close", Qt::QueuedConnection);
            });
        }
        auto *connectButton = console->findChild<QAbstractButton *>(QStringLiteral("connectButton"));
        QVERIFY(connectButton);
        QMetaObject::invokeMethod(connectButton, "click", Qt::QueuedConnection);
    }

    void driveUpdater(HIDDfu *dfu, bool launch)
    {
        QVERIFY(dfu->runner());
        connect(dfu->runner(), &hiddfu_runner::result, dfu, [this, dfu, launch](int cmd, bool ok) {
            if (cmd == hiddfu_worker::Info && ok) {
                if (launch)
                    emit part<DropArea>(dfu, "dfuDropArea")->changed(package);
                else
                    QMetaObject::invokeMethod(dfu, "close", Qt::QueuedConnection);
            } else if (cmd == hiddfu_worker::Flash && ok) {
                QTest::mouseClick(part<QToolButton>(dfu, "launchTool"), Qt::LeftButton);
            } else if (cmd == hiddfu_worker::Reboot && ok && !samePortCase) {
                // The device comes back running the new firmware, on a new
                // serial port as after a USB re-enumeration.
                updatedFan.reset(new FanDevice);
                updatedFan->setVersion(QStringLiteral("3.2"));
                plugFan(updatedFan.get());
            }
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow())
            return false;
        if (auto *console = qobject_cast<NVTachRA *>(w)) {
            recordPass(w);
            driveConsole(console);
        } else if (auto *dfu = qobject_cast<HIDDfu *>(w)) {
            recordPass(w);
            const int updaterPasses =
                std::count_if(passes.begin(), passes.end(), [](const PassRecord &p) { return p.window == "HIDDfu"; });
            driveUpdater(dfu, updaterPasses == 1);
        }
        return false;
    }

    int runProgram(const QStringList &arguments) { return runProgramLoop(this, arguments, 40000, &watchdogFired); }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        resetRunModeState();
        fakeusb::reset();
        fakeusb::addDevice();
        passes.clear();
        watchdogFired = false;
        secondSessionPolls = 0;
        samePortCase = false;
        updatedFan.reset();
        image = sampleImage(4000);
        package = writePackage(dir, "fan-3.2.dfu", image, fakeusb::config(0).boardId, "Fan emulator 3.2");
        fan.reset(new FanDevice);
        fan->setVersion(QStringLiteral("3.1"));
        plugFan(fan.get());
    }

    void cleanup()
    {
        resetRunModeState();
        QApplication::setPalette(QApplication::style()->standardPalette());
        QMaterialIcon::instance()->loadFont();
    }

    void consoleHandsOverAndComesBack()
    {
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes); // the console: update the firmware now?
        boxes.press(QMessageBox::Yes); // the updater: update firmware to ...?
        const int status = runProgram({QStringLiteral("tachra2"), QStringLiteral("--force-dark")});
        QVERIFY(!watchdogFired);
        QCOMPARE(status, 0);

        QStringList order;
        for (const PassRecord &p : passes)
            order << p.window;
        QCOMPARE(order, (QStringList{"NVTachRA", "HIDDfu", "NVTachRA"}));
        for (const PassRecord &p : passes) {
            QVERIFY2(p.fontRegistered, qPrintable(p.window));
            QVERIFY2(p.darkPalette, qPrintable(p.window));
        }
        QVERIFY(fan->commands().contains(QStringLiteral("D")));
        QVERIFY(fan->inBootloader());
        QCOMPARE(deviceImage(image.size()), image);
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{5});
        QVERIFY(updatedFan);
        QCOMPARE(secondSessionPolls, 1);
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.boxes().at(1).text.contains("Fan emulator 3.2"));
    }

    // After Launch the console connects on its own to the port it left, as
    // soon as the device there answers again with its new firmware.
    void consoleReconnectsAfterLaunch()
    {
        samePortCase = true;
        fan->setRelaunch(1, QStringLiteral("3.2"));
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes); // the console: update the firmware now?
        boxes.press(QMessageBox::Yes); // the updater: update firmware to ...?
        const int status = runProgram({QStringLiteral("tachra2")});
        QVERIFY(!watchdogFired);
        QCOMPARE(status, 0);
        QStringList order;
        for (const PassRecord &p : passes)
            order << p.window;
        QCOMPARE(order, (QStringList{"NVTachRA", "HIDDfu", "NVTachRA"}));
        const QStringList lines = fan->commands();
        const int handOver = lines.indexOf(QStringLiteral("D"));
        QVERIFY(handOver > 0);
        // Identified again, then polled: connected without a click.
        const QStringList after = lines.mid(handOver + 1);
        const int identified = after.indexOf(QStringLiteral("I"));
        QVERIFY2(identified >= 0, qPrintable(after.join(' ')));
        QVERIFY(after.indexOf(QStringLiteral("r"), identified) > identified);
        QCOMPARE(secondSessionPolls, 1);
        QCOMPARE(boxes.count(), 2);
    }

    void dfuOptionStaysInTheUpdater()
    {
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes);
        const int status = runProgram({QStringLiteral("tachra2"), QStringLiteral("--dfu")});
        QVERIFY(!watchdogFired);
        QCOMPARE(status, 0);
        QStringList order;
        for (const PassRecord &p : passes)
            order << p.window;
        // Launch hands back to the console, which goes straight back to
        // the updater; closing that window ends the process.
        QCOMPARE(order, (QStringList{"HIDDfu", "HIDDfu"}));
        QVERIFY(passes.last().fontRegistered);
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{5});
        QCOMPARE(deviceImage(image.size()), image);
        QVERIFY(fan->commands().isEmpty());
    }
};

TACHRA2_TEST_MAIN(TestWholeProgram)
#include "tst_wholeprogram.moc"
