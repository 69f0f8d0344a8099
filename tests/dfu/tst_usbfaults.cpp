// The USB worker when the bus, the device or the disk fails at one step of
// a command: a report the bus refuses (erase, set address, data, restart,
// configuration erase), a second interface without alternate settings, and
// a package file whose read or seek fails in the middle of the flash. Each
// ends the command once with the message the user sees, and leaves the
// device as a later flash expects it: never a first block before the rest.
#include "dfuerrortext.h"
#include "faultyfile.h"
#include "testmain.h"
#include "usbworker_fixture.h"

namespace {

using Finished = QList<QPair<int, bool>>;

enum Step { None, EraseCmd, FirstSetAddress, LastSetAddress, Data, ReadError, SeekError, BodySeek, FirstBlockSeek };

} // namespace

Q_DECLARE_METATYPE(Step)

class TestUsbFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    static bool connectTo(hiddfu_usb_worker &w, WorkerRecorder &log)
    {
        // The device's timing is not what these cases are about.
        w.setPauseScale(0);
        w.setup({{QStringLiteral("products"), QStringList{"PX DFU"}}});
        const bool ok = log.ends() == Finished{{hiddfu_worker::Setup, true}};
        log.clear();
        fakeusb::clearEvents(0);
        return ok;
    }

    static QStringList shown(const WorkerRecorder &log)
    {
        QStringList out;
        for (const WorkerRecorder::Error &e : log.errors())
            out << dfuErrorText(e.code, e.param);
        return out;
    }

private slots:
    void init() { fakeusb::reset(); }
    void cleanup() { faultyfile::clear(); }

    void flashFailsAtAStep_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("erased");
        const QString readError = "Error reading from file (Input/output error)";
        for (const bool fast : {false, true}) {
            const char *path = fast ? "bulk" : "reports";
            const QString erase = "Communication error: erase";
            QTest::addRow("%s: erase refused", path) << fast << EraseCmd << QStringList{erase} << false;
            QTest::addRow("%s: first set address refused", path)
                << fast << FirstSetAddress << QStringList{"Communication error: SET_ADDRESS"} << true;
            QTest::addRow("%s: set address 0 refused", path)
                << fast << LastSetAddress << QStringList{"Communication error: SET_ADDRESS"} << true;
            QTest::addRow("%s: file read fails", path)
                << fast << ReadError
                << (fast ? QStringList{readError}
                         : QStringList{readError, "Communication error: cannot read the firmware file"})
                << true;
            QTest::addRow("%s: file seek fails", path)
                << fast << SeekError
                << (fast ? QStringList{readError}
                         : QStringList{readError, "Communication error: cannot read the firmware file"})
                << true;
            // A package small enough to sit in the file's buffer: only the
            // flash's own seeks reach the disk.
            for (const Step seek : {BodySeek, FirstBlockSeek})
                QTest::addRow("%s: seek to the %s fails", path, seek == BodySeek ? "body" : "first block")
                    << fast << seek
                    << (fast ? QStringList{readError}
                             : QStringList{readError, "Communication error: cannot read the firmware file"})
                    << true;
        }
        QTest::newRow("reports: data report refused")
            << false << Data << QStringList{"Communication error: data transfer"} << true;
    }
    void flashFailsAtAStep()
    {
        QFETCH(bool, fast);
        QFETCH(Step, step);
        QFETCH(QStringList, messages);
        QFETCH(bool, erased);
        FakeUsbDeviceConfig c;
        c.fast = fast;
        c.capacity = 65536;
        c.eraseBusyReads = 1;
        fakeusb::addDevice(c);
        // Larger than the file buffer, so that the body is read in the flash.
        const bool small = step == BodySeek || step == FirstBlockSeek;
        const QByteArray image = testImage(small ? 3000 : 40000);
        const QString package = writePackage(dir, image);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        fakeusb::configure(0, [step](FakeUsbDeviceConfig &d) {
            d.refuseCommand = step == EraseCmd ? 2 : step == FirstSetAddress || step == LastSetAddress ? 1 : -1;
            d.refuseCommandAfter = step == LastSetAddress ? 1 : 0;
            d.refuseData = step == Data;
        });
        if (step == ReadError)
            faultyfile::failReadsFrom(package, 30000);
        else if (step == SeekError)
            faultyfile::failSeeksAfter(package, 3); // the header's two and the body's
        else if (small)
            faultyfile::failSeeksAfter(package, step == BodySeek ? 2 : 3);
        w.flash(package);
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, false}}));
        QCOMPARE(shown(log), messages);
        if (step == ReadError || step == SeekError || small)
            QVERIFY(faultyfile::failures() > 0);
        const FakeUsbState s = fakeusb::state(0);
        QCOMPARE(s.eraseCommands, erased ? 1 : 0);
        // Erased or not, the device never holds a first block without the rest.
        if (erased)
            QCOMPARE(s.image.left(56), QByteArray(56, char(0xFF)));
        else
            QCOMPARE(s.image.left(56), QByteArray(56, '\0'));

        // Once the fault is gone the same worker flashes the package whole.
        faultyfile::clear();
        fakeusb::configure(0, [](FakeUsbDeviceConfig &d) {
            d.refuseCommand = -1;
            d.refuseData = false;
        });
        log.clear();
        w.flash(package);
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, true}}));
        QCOMPARE(fakeusb::state(0).image.left(image.size()), image);
    }

    void commandRefused_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("message");
        QTest::newRow("restart") << "reboot" << 5 << int(hiddfu_worker::Reboot)
                                 << "Communication error: Reboot request failure";
        QTest::newRow("configuration erase") << "eeprom_erase" << 16 << int(hiddfu_worker::EraseEEPROM)
                                             << "Communication error: prepare storage cleanup";
    }
    void commandRefused()
    {
        QFETCH(QString, slot);
        QFETCH(int, code);
        QFETCH(int, cmd);
        QFETCH(QString, message);
        fakeusb::addDevice();
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        fakeusb::configure(0, [code](FakeUsbDeviceConfig &d) { d.refuseCommand = code; });
        if (slot == "reboot")
            w.reboot(5);
        else
            w.eeprom_erase();
        QCOMPARE(log.ends(), (Finished{{cmd, false}}));
        QCOMPARE(shown(log), QStringList{message});
        QVERIFY(fakeusb::state(0).reboots.isEmpty());
        QCOMPARE(fakeusb::state(0).configErases, 0);
        // The connection stays.
        log.clear();
        w.getstatus();
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Status, true}}));
    }

    // A vendor interface without alternate settings offers no bulk
    // endpoint: the flash takes the report path and succeeds.
    void secondInterfaceWithoutSettings()
    {
        FakeUsbDeviceConfig c;
        c.fast = true;
        c.noAltSettings = true;
        fakeusb::addDevice(c);
        const QByteArray image = testImage(1300);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        w.flash(writePackage(dir, image));
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, true}}));
        QVERIFY(fakeusb::bulkWrites(0).isEmpty());
        QCOMPARE(fakeusb::state(0).image.left(image.size()), image);
    }
};

TACHRA2_TEST_MAIN(TestUsbFaults)
#include "tst_usbfaults.moc"
