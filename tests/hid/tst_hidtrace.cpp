// The USB trace a support engineer reads (--verbose) when a device answers
// oddly or fails: each report and transfer is one line with the count the
// library returned, and the status or command byte only where the report
// has one; the search for the USB device behind a HID device opened by its
// place on the bus names every candidate's place.
#include "fakeusb.h"
#include "hidproxydesktop.h"
#include "testmain.h"
#include "tracelog.h"

namespace {

// Global because a Qt message handler is a plain function with no object to reach. record() fills
// it; init() and lines() empty it.
QStringList g_lines;

// Keeps debug messages of the USB category and drops all others, as it does not pass them to the
// previous handler.
void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && QLatin1String(context.category) == QLatin1String("tachra2.usb"))
        g_lines << message;
}

// The proxy call a row makes; lines() has one case for each.
enum Action { WaitInput, SetFeature, GetFeature, Output, BulkRead, FindUsbSide };
// Unplugged strikes after the device has been opened; the other faults are part of its
// configuration from the start.
enum Fault { NoFault, Unplugged, OnlyReportId, BulkInFails, PortsUntraceable };

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template, which must be
// done at global scope.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Fault)

class TestHidTrace : public QObject
{
    Q_OBJECT

    QtMessageHandler previous = nullptr;

private slots:
    void initTestCase()
    {
        // With the category's debug output off, no line would reach record().
        tracelog::enableAll();
        previous = qInstallMessageHandler(record);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("tachra2.*.debug=false"));
    }
    void init()
    {
        // lines() addresses its device by index 1, which holds only if none is left from the row
        // before.
        fakeusb::reset();
        g_lines.clear();
    }

    void lines_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QByteArray>("bytes"); // the input report queued, the feature payload sent
        QTest::addColumn<QStringList>("lines");
        // The first byte is the report ID, the second the status.
        QTest::newRow("input report") << WaitInput << NoFault << QByteArray("\x03\x07", 2)
                                      << QStringList{"input report 0x03: 2 bytes, status 0x07"};
        // There is no second byte here, so the status is written as 0x00 instead of being read
        // past the end.
        QTest::newRow("input report of one byte")
            << WaitInput << NoFault << QByteArray("\x05", 1) << QStringList{"input report 0x05: 1 bytes, status 0x00"};
        QTest::newRow("input from a device gone")
            << WaitInput << Unplugged << QByteArray() << QStringList{"input report 0x00: -1 bytes, status 0x00"};
        // The ID is sent ahead of the payload, so one payload byte makes 2 bytes. The command is
        // the first payload byte, and the number after the colon is what the library returned.
        QTest::newRow("feature report set") << SetFeature << NoFault << QByteArray("\x10", 1)
                                            << QStringList{"set feature report 0x05, 2 bytes, command 0x10: 2"};
        QTest::newRow("feature report of its ID alone")
            << SetFeature << NoFault << QByteArray()
            << QStringList{"set feature report 0x05, 1 bytes, command 0x00: 1"};
        QTest::newRow("feature report to a device gone")
            << SetFeature << Unplugged << QByteArray("\x10", 1)
            << QStringList{"set feature report 0x05, 2 bytes, command 0x10: -1"};
        // 14 is the payload asked for; the library's 15 includes the report ID.
        QTest::newRow("status read") << GetFeature << NoFault << QByteArray()
                                     << QStringList{"get feature report 0x03, 14 bytes: 15, status 0x00"};
        QTest::newRow("status read of its ID alone")
            << GetFeature << OnlyReportId << QByteArray()
            << QStringList{"get feature report 0x03, 14 bytes: 1, status 0x00"};
        QTest::newRow("status read from a device gone")
            << GetFeature << Unplugged << QByteArray()
            << QStringList{"get feature report 0x03, 14 bytes: -1, status 0x00"};
        QTest::newRow("output report without payload")
            << Output << NoFault << QByteArray() << QStringList{"output report 0x01, 1 bytes, command 0x00: 1"};
        QTest::newRow("output report to a device gone")
            << Output << Unplugged << QByteArray() << QStringList{"output report 0x01, 1 bytes, command 0x00: -1"};
        // The 0 is the library's return code, not a length; the bytes that arrived are counted
        // separately.
        QTest::newRow("bulk read") << BulkRead << NoFault << QByteArray()
                                   << QStringList{"bulk in, interface 1, 64 bytes: 0, 14 received"};
        QTest::newRow("bulk read failing")
            << BulkRead << BulkInFails << QByteArray() << QStringList{"bulk in, interface 1, 64 bytes: -1, 0 received"};
        // Each candidate gets its line, the one that does not match as well. The port count is the
        // number of hops: 3-1.4 has two, 1 and 4.
        QTest::newRow("device found by its place")
            << FindUsbSide << NoFault << QByteArray()
            << QStringList{"USB device of the same ids at \"1-1\" (bus 1, 1 ports), the HID device is at 3-1.4",
                           "USB device of the same ids at \"3-1.4\" (bus 3, 2 ports), the HID device is at 3-1.4"};
        // A negative count is the library's error code; the place then stays empty and matches
        // nothing.
        QTest::newRow("device whose place cannot be traced")
            << FindUsbSide << PortsUntraceable << QByteArray()
            << QStringList{"USB device of the same ids at \"1-1\" (bus 1, 1 ports), the HID device is at 3-1.4",
                           "USB device of the same ids at \"\" (bus 3, -8 ports), the HID device is at 3-1.4"};
    }
    void lines()
    {
        QFETCH(Action, action);
        QFETCH(Fault, fault);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // Devices without serial number, told apart by their places; the
        // one opened is the second.
        FakeUsbDeviceConfig other;
        other.serial.clear();
        other.path = QStringLiteral("1-1");
        // Copied after the serial was cleared, so both devices have the same ids and no serial,
        // and only the path differs.
        FakeUsbDeviceConfig ours = other;
        ours.path = QStringLiteral("3-1.4");
        ours.fast = true;
        // 0 makes the feature reply its ID alone, logged as a count of 1; -1 leaves the reply at
        // its usual length.
        ours.featureLength = fault == OnlyReportId ? 0 : -1;
        ours.bulkInFails = fault == BulkInFails;
        ours.portsUntraceable = fault == PortsUntraceable;
        fakeusb::addDevice(other);
        fakeusb::addDevice(ours);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice(QStringLiteral("0483:5750@3-1.4")));
        // Makes the search for the USB side happen now, so that its lines go with the clear below
        // and bulkRead() adds just its own.
        if (action == BulkRead)
            QCOMPARE(proxy.interfaceCount(), 2); // the search's own lines are not this row's
        if (action == WaitInput && !bytes.isEmpty())
            fakeusb::queueInput(1, bytes);
        // Only after setDevice(), which has to succeed for the call under test to meet a device
        // that is gone.
        if (fault == Unplugged)
            fakeusb::configure(1, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        g_lines.clear();
        QByteArray data;
        bool ok = false;
        switch (action) {
        case WaitInput:
            QCOMPARE(proxy.waitInput(60 * 1000), fault == Unplugged ? -1 : bytes.size());
            break;
        case SetFeature:
            QCOMPARE(proxy.sendFeature(bytes, 5), fault != Unplugged);
            break;
        case GetFeature:
            QCOMPARE(proxy.getFeature(14, data, 3), fault != Unplugged);
            // A reply of the ID alone still counts as success, yet yields no data.
            QCOMPARE(data.size(), fault == NoFault ? 14 : 0);
            break;
        case Output:
            // With a report size of 0 the empty payload is not padded: the ID goes out alone, the
            // 1 byte of the expected line.
            proxy.setReportSize(0);
            QCOMPARE(proxy.send(QByteArray(), 1), fault != Unplugged);
            break;
        case BulkRead:
            QCOMPARE(proxy.bulkRead(1, 64, 1000, &ok).size(), fault == NoFault ? 14 : 0);
            QCOMPARE(ok, fault == NoFault);
            break;
        case FindUsbSide:
            // Without a serial the place is the only way to tell the two apart, so an untraceable
            // one gives no USB side and 0 interfaces.
            QCOMPARE(proxy.interfaceCount(), fault == NoFault ? 2 : 0);
            break;
        }
        // Compares number and order as well as text, so an additional trace line in a call fails
        // its row.
        QCOMPARE(g_lines, lines);
    }
};

TACHRA2_TEST_MAIN(TestHidTrace)
#include "tst_hidtrace.moc"
