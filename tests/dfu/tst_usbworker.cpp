// USB firmware worker commands other than the image transfer: connecting,
// status, description, restart and the configuration erase.
#include "testmain.h"
#include "usbworker_fixture.h"

// Each test puts fake devices on the bus, runs one worker command and compares what WorkerRecorder
// caught (errors, infos, ends) with what the fake device received. The commands have finished by
// the time the slot returns, so the checks follow the call directly.
class TestUsbWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    static QVariantMap products(const QStringList &list) { return {{QStringLiteral("products"), list}}; }

    // A worker connected to device 0.
    bool connectTo(hiddfu_usb_worker &w, WorkerRecorder &log)
    {
        // The fake device has to carry one of these product names, or setup finds nothing and the
        // helper returns false.
        w.setup(products({"PX DFU", "NV DFU MS", "DFU HID Link", "NV DFU Interface"}));
        // The whole list of ends is compared, so the log must be empty on entry; an end left from
        // an earlier command makes this false even when the connection succeeded.
        const bool ok = log.ends() == QList<QPair<int, bool>>{{hiddfu_worker::Setup, true}};
        // The log and the device's events are emptied, so that the caller's checks see only the
        // command under test.
        log.clear();
        fakeusb::clearEvents(0);
        return ok;
    }

private slots:
    // The fake bus is shared by all tests; without the reset, devices of an earlier row would stay
    // and index 0 would not be the device just added.
    void init() { fakeusb::reset(); }

    void setup_data()
    {
        // An optional fourth field is the USB path. Without it the fake bus gives out paths in the
        // order of adding, 1-1 and then 1-2, which the rows below rely on.
        QTest::addColumn<QStringList>("present"); // "manufacturer/product/serial"
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QString>("connected"); // empty: setup fails
        QTest::addColumn<QStringList>("errors");
        // An empty product list is the one failure here with a message; when the search merely
        // finds no device, setup ends as failed without an error.
        QTest::newRow("no products") << QStringList{"Norvane/PX DFU/A"} << QStringList{} << ""
                                     << QStringList{"Please specify a device to connect to"};
        QTest::newRow("nothing matches") << QStringList{"Norvane/PX DFU/A"} << QStringList{"DFU HID Link"} << ""
                                         << QStringList{};
        QTest::newRow("first product") << QStringList{"Norvane/PX DFU/A"} << QStringList{"PX DFU"} << "0483:5750:A"
                                       << QStringList{};
        // Device A was added first, but B is connected because its product comes first in the
        // wanted list.
        QTest::newRow("list order wins") << QStringList{"Norvane/PX DFU/A", "Norvane/NV DFU MS/B"}
                                         << QStringList{"NV DFU MS", "PX DFU"} << "0483:5750:B" << QStringList{};
        // The manufacturer must match as a whole: "Norvane Labs" only begins with the right name,
        // so A is passed over for B.
        QTest::newRow("other maker") << QStringList{"Norvane Labs/PX DFU/A", "Norvane/PX DFU/B"}
                                     << QStringList{"PX DFU"} << "0483:5750:B" << QStringList{};
        // A product name that merely begins with the wanted one is no match.
        QTest::newRow("whole product name")
            << QStringList{"Norvane/PX DFU 2/A"} << QStringList{"PX DFU"} << "" << QStringList{};
        // Its "S/N" name opens nothing: one without a serial number is
        // opened by where it sits on the bus, and only when that is known.
        QTest::newRow("no serial, opened by its USB path")
            << QStringList{"Norvane/PX DFU/"} << QStringList{"PX DFU"} << "0483:5750@1-1" << QStringList{};
        QTest::newRow("no serial and no USB path cannot be opened")
            << QStringList{"Norvane/PX DFU//none"} << QStringList{"PX DFU"} << "" << QStringList{};
        // "?path": the USB path asked for in the parameters.
        QTest::newRow("path picks one of two without serial")
            << QStringList{"Norvane/PX DFU/", "Norvane/PX DFU/"} << QStringList{"PX DFU", "?1-2"} << "0483:5750@1-2"
            << QStringList{};
        // The serial number cannot tell these two apart, so the device is reported by its path
        // after "@" and not by its serial.
        QTest::newRow("path picks one of two of the same serial")
            << QStringList{"Norvane/PX DFU/A/2-1", "Norvane/PX DFU/A/2-2.3"} << QStringList{"PX DFU", "?2-2.3"}
            << "0483:5750@2-2.3" << QStringList{};
        // The only device sits at 1-1. A path that was asked for is binding: setup fails rather
        // than fall back to a device of the right product elsewhere.
        QTest::newRow("path where none is")
            << QStringList{"Norvane/PX DFU/"} << QStringList{"PX DFU", "?1-2"} << "" << QStringList{};
    }

    void setup()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, wanted);
        QFETCH(QString, connected);
        QFETCH(QStringList, errors);
        for (const QString &p : present) {
            const QStringList f = p.split('/');
            FakeUsbDeviceConfig c;
            c.manufacturer = f[0];
            c.product = f[1];
            c.serial = f[2];
            // value(3) gives an empty string when the entry has only three fields, where f[3]
            // would be out of range.
            c.path = f.value(3);
            fakeusb::addDevice(c);
        }
        // Entries that begin with "?" are kept out of the product list; the loop below passes them
        // on as the path parameter.
        QVariantMap params = products(wanted.filter(QRegularExpression("^[^?]")));
        for (const QString &entry : wanted)
            if (entry.startsWith('?'))
                params.insert(QStringLiteral("path"), entry.mid(1));
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        w.setup(params);
        QCOMPARE(log.errorTexts(), errors);
        // Setup ends exactly once, and it succeeds just when the row names a connected device.
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Setup, !connected.isEmpty()}}));
        if (connected.isEmpty()) {
            QVERIFY(log.infos().isEmpty());
        } else {
            // The only info is the name of the opened device; a failed setup sends none.
            QCOMPARE(log.infos().size(), 1);
            QCOMPARE(log.infos().at(0).first, int(hiddfu_worker::ISerial));
            QCOMPARE(log.infos().at(0).second.toString(), connected);
        }
        // Handles are added up over all devices, so one left open on a device that setup looked at
        // and did not choose would be counted too.
        int open = 0;
        for (int i = 0; i < fakeusb::deviceCount(); ++i)
            open += fakeusb::state(i).openHidHandles;
        QCOMPARE(open, connected.isEmpty() ? 0 : 1);
        // Opened by path: the device at that path is the one open.
        for (int i = 0; i < fakeusb::deviceCount() && connected.contains('@'); ++i)
            QCOMPARE(fakeusb::state(i).openHidHandles, fakeusb::config(i).path == connected.section('@', 1) ? 1 : 0);
    }

    // The second setup has to let go of the first handle: the count stays 1, where a leaked handle
    // would make it 2.
    void setupAgainReconnects()
    {
        fakeusb::addDevice();
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        QVERIFY(connectTo(w, log));
        QCOMPARE(fakeusb::state(0).openHidHandles, 1);
    }

    void status_data()
    {
        // "field" is the raw number in the device's report and "capacity" what the worker passes
        // on: 0x08000000 + 131072 arrives as 131072, while the base itself and smaller numbers
        // stay as they are.
        QTest::addColumn<quint32>("field");
        QTest::addColumn<quint32>("capacity");
        QTest::newRow("above the flash base") << 0x08000000u + 131072u << 131072u;
        QTest::newRow("the flash base itself") << 0x08000000u << 0x08000000u;
        QTest::newRow("plain count") << 65536u << 65536u;
    }

    void status()
    {
        QFETCH(quint32, field);
        QFETCH(quint32, capacity);
        FakeUsbDeviceConfig c;
        c.reportedCapacity = field;
        // Four different bytes, so a mixed-up byte order or a number cut short would show.
        c.boardId = 0xCAFE0042;
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        w.getstatus();
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Status, true}}));
        QCOMPARE(log.infos().size(), 1);
        QCOMPARE(log.infos().at(0).first, int(hiddfu_worker::IStatus));
        const DFUStatus st = log.infos().at(0).second.value<DFUStatus>();
        QCOMPARE(st.capacity, capacity);
        QCOMPARE(st.board_id, 0xCAFE0042u);
        QCOMPARE(st.flags, quint8(0));
        QCOMPARE(st.status, quint8(0));
        // The value() call above does not check the name under which the type is registered, so it
        // is compared here.
        QCOMPARE(QMetaType::typeName(log.infos().at(0).second.userType()), "DFUStatus");
    }

    void statusFailures_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<int>("featureLength");
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<QString>("message");
        // Here and below, -1 stands in the rows that are not about the report's length.
        QTest::newRow("not connected") << false << -1 << false << "Cannot get status - no handle";
        // One byte less than the 14 a status needs. The user sees the same message as for an
        // unplugged device.
        QTest::newRow("13-byte report") << true << 13 << false << "Status request error";
        QTest::newRow("unplugged") << true << -1 << true << "Status request error";
    }

    void statusFailures()
    {
        QFETCH(bool, connect);
        QFETCH(int, featureLength);
        QFETCH(bool, unplug);
        QFETCH(QString, message);
        fakeusb::addDevice();
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        if (connect)
            QVERIFY(connectTo(w, log));
        // The fault is set after connecting, since setup has to succeed first. In the "not
        // connected" row it makes no difference, as the worker has no handle to ask through.
        fakeusb::configure(0, [&](FakeUsbDeviceConfig &c) {
            c.featureLength = featureLength;
            c.unplugged = unplug;
        });
        w.getstatus();
        QCOMPARE(log.errorTexts(), QStringList{message});
        // The texts differ from row to row, but the code is the same for all of them.
        QCOMPARE(log.errorCodes(), QList<int>{hiddfu_worker::ERR_COMM});
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Status, false}}));
        QVERIFY(log.infos().isEmpty());
    }

    void description_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QByteArray("Fan emulator boot S") << "Fan emulator boot S";
        // All 32 bytes are text with no closing zero, so the end has to come from the field's
        // size.
        QTest::newRow("32 non-zero bytes")
            << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
        // The length 11 covers "Boot E", the zero and "junk"; the text must stop at the zero and
        // leave the rest out.
        QTest::newRow("ends at zero") << QByteArray("Boot E\0junk", 11) << "Boot E";
        QTest::newRow("Latin-1") << QByteArray("Gr\xFC\xDF") << QString::fromLatin1("Gr\xFC\xDF");
        QTest::newRow("empty") << QByteArray() << "";
    }

    void description()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        FakeUsbDeviceConfig c;
        c.description = stored;
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        w.getinfo();
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Info, true}}));
        QCOMPARE(log.infos().size(), 1);
        QCOMPARE(log.infos().at(0).first, int(hiddfu_worker::IDescr));
        QCOMPARE(log.infos().at(0).second.toString(), text);
    }

    void descriptionFailures_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("message");
        QTest::newRow("not connected") << false << "Cannot get device info - no handle";
        QTest::newRow("unplugged") << true << "GET INFO error";
    }

    void descriptionFailures()
    {
        QFETCH(bool, connect);
        QFETCH(QString, message);
        fakeusb::addDevice();
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        if (connect)
            QVERIFY(connectTo(w, log));
        // The device is unplugged in both rows. Without a connection the message is still the one
        // about the handle, so that check comes before any request to the device.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        w.getinfo();
        QCOMPARE(log.errorTexts(), QStringList{message});
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Info, false}}));
    }

    void reboot_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("launch") << 5;
        QTest::newRow("restart") << 4;
    }

    void reboot()
    {
        QFETCH(int, kind);
        fakeusb::addDevice();
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        w.reboot(kind);
        // The full 64 bytes are compared: for kind 5 they are 1, 5 and then 62 zeros, so stray
        // bytes after the kind would fail the test.
        QByteArray expected(64, '\0');
        expected[0] = 1;
        expected[1] = char(kind);
        QCOMPARE(fakeusb::outputReports(0), QList<QByteArray>{expected});
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{kind});
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Reboot, true}}));
        QVERIFY(log.errors().isEmpty());
        // A restart that succeeds also closes the handle, and a new setup is needed before any
        // other command.
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
        log.clear();
        w.getstatus(); // the connection is gone
        QCOMPARE(log.errorTexts(), QStringList{"Cannot get status - no handle"});
    }

    // Covers both ways to fail with one worker: first without a connection, then with a device
    // that was unplugged after connecting. The first failure must not keep the worker from
    // connecting afterwards.
    void rebootFailures()
    {
        fakeusb::addDevice();
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        w.reboot(5);
        QCOMPARE(log.errorTexts(), QStringList{"Cannot reboot - not connected"});
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Reboot, false}}));
        // connectTo() expects an empty log; the failed restart's end would make it return false.
        log.clear();
        QVERIFY(connectTo(w, log));
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        w.reboot(5);
        QCOMPARE(log.errorTexts(), QStringList{"Reboot request failure"});
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Reboot, false}}));
        log.clear();
        // The message tells the two states apart: a dropped connection would give "Cannot get
        // status - no handle" instead.
        w.getstatus(); // still connected, to a device that does not answer
        QCOMPARE(log.errorTexts(), QStringList{"Status request error"});
    }

    void configErase()
    {
        FakeUsbDeviceConfig c;
        c.eraseBusyReads = 2;
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        w.eeprom_erase();
        // One command is all the device gets; waiting for the erase to finish sends no further
        // output reports.
        QCOMPARE(wireView(fakeusb::outputReports(0)), QList<QByteArray>{command(16, 0)});
        QCOMPARE(fakeusb::state(0).configErases, 1);
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::EraseEEPROM, true}}));
        QVERIFY(log.errors().isEmpty());
        QCOMPARE(log.progressValues(true), (QList<int>{-1, -1, -1})); // two busy reads, then idle
        // One info at the start and one when the storage is erased.
        QCOMPARE(log.infos().size(), 2);
        QCOMPARE(log.infos().at(0).second.toString(), QString("Erasing..."));
        QCOMPARE(log.infos().at(1).first, int(hiddfu_worker::INotify));
        QCOMPARE(log.infos().at(1).second.toString(), QString("Device config storage has been erased"));
    }

    void configEraseFailures_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("abortFirst");
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("commands");
        // Three of the rows share the text "GET_STATUS", so the number of erases that reached the
        // device is what tells them apart.
        QTest::newRow("not connected") << false << false << false << QStringList{"GET_STATUS"} << 0;
        // An abort left from before does not hold back the erase: the device carries it out once,
        // and the command still ends as failed.
        QTest::newRow("leftover abort") << true << true << false << QStringList{"GET_STATUS"} << 1;
        QTest::newRow("unplugged") << true << false << true << QStringList{"GET_STATUS"} << 0;
        // A busy device is turned away before the erase is sent, hence 0 commands.
        QTest::newRow("busy") << true << false << false << QStringList{"The device is busy. Please try again later."}
                              << 0;
    }

    void configEraseFailures()
    {
        QFETCH(bool, connect);
        QFETCH(bool, abortFirst);
        QFETCH(bool, unplug);
        QFETCH(QStringList, errors);
        QFETCH(int, commands);
        fakeusb::addDevice();
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        if (connect)
            QVERIFY(connectTo(w, log));
        // The abort comes after connecting and before the erase, so it is already pending when the
        // command starts.
        if (abortFirst)
            w.abort();
        // The busy case is picked by the row's name, not by a column. If that row is renamed, the
        // flag below stays 0 and the device is no longer busy.
        const bool busy = QByteArray(QTest::currentDataTag()) == "busy";
        fakeusb::configure(0, [&](FakeUsbDeviceConfig &c) {
            c.unplugged = unplug;
            c.extraFlags = busy ? 0x10 : 0;
        });
        w.eeprom_erase();
        QCOMPARE(log.errorTexts(), errors);
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::EraseEEPROM, false}}));
        // Counts the erases the device carried out, which the error text alone does not reveal.
        QCOMPARE(fakeusb::state(0).configErases, commands);
    }
};

TACHRA2_TEST_MAIN(TestUsbWorker)
#include "tst_usbworker.moc"
