// HIDProxyDesktop against the fake hidapi/libusb: naming, listing, feature
// reads, the libusb side and the bulk transfers.
#include "fakeusb.h"
#include "hidproxydesktop.h"
#include "testmain.h"
#include "withoutdacoverride.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <libusb.h>

namespace {

// Sets just the ids and the three strings; all other fields keep the defaults of
// FakeUsbDeviceConfig. Tests below rely on some of those: without fast there is only the HID
// interface, without path the device sits at "1-1", and without release it lists as 0x0200.
FakeUsbDeviceConfig device(quint16 vid, quint16 pid, const QString &serial, const QString &manufacturer = "Norvane",
                           const QString &product = "PX DFU")
{
    FakeUsbDeviceConfig c;
    c.vendorId = vid;
    c.productId = pid;
    c.serial = serial;
    c.manufacturer = manufacturer;
    c.product = product;
    return c;
}

} // namespace

// Each test first describes its devices to the fake bus, then drives a HIDProxyDesktop by device
// name, and last compares what the proxy reports with what the fake recorded. The index given to
// fakeusb::state(), bulkWrites() and events() is the order of the addDevice() calls, so reordering
// those calls changes which device a check looks at.
class TestHIDProxyDesktop : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before every test function and again before every data row, so device
    // indexes restart at 0 and no recorded transfer carries over from the row before.
    void init() { fakeusb::reset(); }

    void setDeviceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reported");
        QTest::newRow("lower case") << "1234:abcd:XY9" << true << "1234:abcd:XY9";
        // The hex ids match in either case, but device() reports them in lower case; the serial
        // number, as the next row shows, must match letter for letter.
        QTest::newRow("upper case hex") << "1234:ABCD:XY9" << true << "1234:abcd:XY9";
        QTest::newRow("serial is exact") << "1234:abcd:xy9" << false << "";
        QTest::newRow("three digits") << "234:abcd:XY9" << false << "";
        // The value 01234 equals 0x1234, yet the name is refused: an id takes exactly four digits,
        // so leading zeros can be neither dropped nor added.
        QTest::newRow("five digits") << "01234:abcd:XY9" << false << "";
        QTest::newRow("empty serial") << "1234:abcd:" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("other product") << "1234:abce:XY9" << false << "";
    }

    void setDeviceNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(QString, reported);
        fakeusb::addDevice(device(0x1234, 0xABCD, "XY9"));
        HIDProxyDesktop proxy;
        QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
        QCOMPARE(proxy.setDevice(name), opens);
        QCOMPARE(proxy.isOpen(), opens);
        QCOMPARE(proxy.device(), reported);
        // Reads the value through the meta-object as well, which breaks if the property is renamed
        // or bound to another getter.
        QCOMPARE(proxy.property("device").toString(), reported);
        // A refused name on a proxy with nothing open emits no signal, since there is no state to
        // change. setDeviceClosesFirst() covers the refusal with a device open, which does emit.
        QCOMPARE(changed.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(changed.at(0).at(0).toString(), name); // as passed, not normalised
    }

    // A name that cannot be opened still costs the caller the device that was open: setDevice()
    // closes before it tries the new name. The single signal carries an empty string and stands
    // for that close.
    void setDeviceClosesFirst()
    {
        fakeusb::addDevice(device(0x1234, 0xABCD, "XY9"));
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("1234:abcd:XY9"));
        QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
        QVERIFY(!proxy.setDevice("bogus"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString());
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
    }

    // A device without a serial number is listed with the literal S/N in its place. That text is
    // for display: setDevice() compares it with the real, empty serial number and refuses it.
    void emptySerialListing()
    {
        fakeusb::addDevice(device(0x0483, 0x5751, ""));
        HIDProxyDesktop proxy;
        const QStringList names = proxy.devices(-1, -1, QString());
        QCOMPARE(names, QStringList{"0483:5751:S/N"});
        fakeusb::addDevice(device(0x0483, 0x5751, ""));
        QCOMPARE(proxy.devices(-1, -1, QString()), (QStringList{"0483:5751:S/N", "0483:5751:S/N"})); // duplicates kept
        // Back to a single device, so that the refusal below cannot be put down to two entries
        // sharing one name.
        fakeusb::reset();
        fakeusb::addDevice(device(0x0483, 0x5751, ""));
        QVERIFY(!proxy.setDevice(names.first()));
        const QList<HIDDeviceInfo> infos = proxy.deviceInfos(-1, -1, QString());
        QCOMPARE(infos.size(), 1);
        // deviceInfos() keeps the serial number empty where devices() writes S/N, so a caller can
        // tell a missing one from a real one.
        QCOMPARE(infos.at(0).serial, QString());
        QCOMPARE(infos.at(0).vendorId, 0x0483);
        QCOMPARE(infos.at(0).productId, 0x5751);
        QCOMPARE(infos.at(0).manufacturer, QString("Norvane"));
    }

    // An id of -1 and an empty string each leave that criterion open. The names are expected in
    // the order in which listing() adds the devices.
    void listing_data()
    {
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("names");
        const QString a = "0483:5750:A1", b = "0483:5752:B2", c = "0483:5750:C3", d = "1d50:6018:D4";
        QTest::newRow("everything") << -1 << -1 << ""
                                    << "" << QStringList{a, b, c, d};
        QTest::newRow("manufacturer exact") << -1 << -1 << "Norvane"
                                            << "" << QStringList{a, b};
        QTest::newRow("manufacturer is case sensitive") << -1 << -1 << "norvane"
                                                        << "" << QStringList{};
        // The text is a regular expression that must match the whole string: plain "Norvane"
        // leaves out "Norvane Labs", while "Norvane.*" takes in both.
        QTest::newRow("manufacturer pattern") << -1 << -1 << "Norvane.*"
                                              << "" << QStringList{a, b, c};
        // Three of the four products contain "DFU", but none consists of it alone, so nothing is
        // listed.
        QTest::newRow("product whole string") << -1 << -1 << ""
                                              << "DFU" << QStringList{};
        QTest::newRow("product exact") << -1 << -1 << "Norvane"
                                       << "NV DFU MS" << QStringList{b};
        QTest::newRow("vendor") << 0x0483 << -1 << ""
                                << "" << QStringList{a, b, c};
        QTest::newRow("vendor and product") << 0x0483 << 0x5750 << ""
                                            << "" << QStringList{a, c};
        // C3 has the same ids, but its product is "PX DFU 2", which "PX DFU" does not match as a
        // whole.
        QTest::newRow("ids and product") << 0x0483 << 0x5750 << ""
                                         << "PX DFU" << QStringList{a};
    }

    void listing()
    {
        QFETCH(int, vid);
        QFETCH(int, pid);
        QFETCH(QString, manufacturer);
        QFETCH(QString, product);
        QFETCH(QStringList, names);
        fakeusb::addDevice(device(0x0483, 0x5750, "A1", "Norvane", "PX DFU"));
        fakeusb::addDevice(device(0x0483, 0x5752, "B2", "Norvane", "NV DFU MS"));
        fakeusb::addDevice(device(0x0483, 0x5750, "C3", "Norvane Labs", "PX DFU 2"));
        fakeusb::addDevice(device(0x1d50, 0x6018, "D4", "Other", "Probe"));
        HIDProxyDesktop proxy;
        // This overload takes no manufacturer, so rows that name one are left to the other
        // overload below.
        if (manufacturer.isEmpty()) {
            QCOMPARE(proxy.devices(vid, pid, product), names);
            QStringList serials;
            // Rebuilds the names from the separate fields to show that both calls select the same
            // devices in the same order. The ids are padded to four hex digits, so 0x0483 becomes
            // "0483". Every device here has a serial number, so the S/N form does not come up.
            for (const HIDDeviceInfo &i : proxy.deviceInfos(vid, pid, product))
                serials << QStringLiteral("%1:%2:%3")
                               .arg(i.vendorId, 4, 16, QChar('0'))
                               .arg(i.productId, 4, 16, QChar('0'))
                               .arg(i.serial);
            QCOMPARE(serials, names);
        }
        // The overload by manufacturer takes no ids, so it can only be held to rows that leave
        // both open. Rows with neither ids nor a manufacturer run through both overloads.
        if (vid < 0 && pid < 0)
            QCOMPARE(proxy.devices(manufacturer, product), names);
    }

    void interfaces_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<int>("count");
        QTest::newRow("HID only") << false << 1;
        QTest::newRow("with vendor interface") << true << 2;
    }

    // Walks the USB side of one device from closed to open and back. The counts and classes come
    // from libusb, so they need a second handle beside the HID one, and close() has to give that
    // one back too.
    void interfaces()
    {
        QFETCH(bool, fast);
        QFETCH(int, count);
        FakeUsbDeviceConfig c;
        c.fast = fast;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QCOMPARE(proxy.interfaceCount(), 0); // nothing open
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QCOMPARE(proxy.interfaceCount(), count);
        QCOMPARE(proxy.interfaceClass(0).classCode, quint8(LIBUSB_CLASS_HID));
        QCOMPARE(proxy.endpointCount(0), 1);
        // The two indexes just outside the valid range. Without the vendor interface count is 1,
        // so index 1 is already out of range and must give an empty class and no endpoints.
        for (int bad : {-1, count}) {
            const UsbClass z = proxy.interfaceClass(bad);
            // The bytes are unsigned and are added as int, so the sum is 0 only when all three are
            // 0.
            QCOMPARE(z.classCode + z.subClass + z.protocol, 0);
            QCOMPARE(proxy.endpointCount(bad), 0);
        }
        if (fast) {
            QCOMPARE(proxy.interfaceClass(1).classCode, quint8(0xFF));
            QCOMPARE(proxy.endpointCount(1), 2);
            // Class 0xEF with subclass 2 and protocol 1 is the standard triple of a device that
            // groups its interfaces with association descriptors.
            QCOMPARE(proxy.deviceClass().classCode, quint8(LIBUSB_CLASS_MISCELLANEOUS));
            QCOMPARE(proxy.deviceClass().subClass, quint8(2));
            QCOMPARE(proxy.deviceClass().protocol, quint8(1));
        }
        // All the queries above share one libusb handle, which stays open between calls until
        // close().
        QCOMPARE(fakeusb::state(0).openUsbHandles, 1);
        proxy.close();
        QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
        QCOMPARE(proxy.interfaceCount(), 0);
    }

    void usbSideFollowsSerial()
    {
        // Same ids, different serial numbers: the libusb side must be the
        // device that is open on the HID side.
        FakeUsbDeviceConfig first, second;
        first.serial = "FIRST";
        second.serial = "SECOND";
        second.fast = true;
        fakeusb::addDevice(first);
        fakeusb::addDevice(second);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:SECOND"));
        QCOMPARE(proxy.interfaceCount(), 2);
        QVERIFY(proxy.bulkWrite(1, QByteArray(100, 'x'), 1000));
        QCOMPARE(fakeusb::bulkWrites(1).size(), 1);
        QCOMPARE(fakeusb::bulkWrites(0).size(), 0);
        // A candidate has to be opened before its serial number can be read, so one that turns out
        // not to match must be closed again.
        QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
    }

    // A bulk transfer whose length is a multiple of the packet size has no short packet to mark
    // its end, so an empty one must follow. For example, 1024 bytes fill two packets of 512 and
    // need it, while 276 bytes end in a short packet and do not.
    void zeroLengthPacket_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("maxPacket");
        QTest::addColumn<bool>("zlp");
        QTest::newRow("512") << 512 << 512 << true;
        // An empty payload is a multiple of any size, so two empty writes are expected: the data
        // itself and the terminator.
        QTest::newRow("0") << 0 << 512 << true;
        QTest::newRow("100") << 100 << 512 << false;
        QTest::newRow("276") << 276 << 512 << false;
        QTest::newRow("1024, a multiple of 64") << 1024 << 512 << true;
        QTest::newRow("64 on a full-speed device") << 64 << 64 << true;
        QTest::newRow("100 on a full-speed device") << 100 << 64 << false;
        // A descriptor that names no packet size: only the multiples of 64
        // (the smallest bulk packet of a full-speed device) end on a boundary.
        QTest::newRow("128, packet size 0") << 128 << 0 << true;
        // 100 is 64 + 36, so the last packet is short and nothing follows; 128 in the row above is
        // exactly two packets of 64.
        QTest::newRow("100, packet size 0") << 100 << 0 << false;
    }

    void zeroLengthPacket()
    {
        QFETCH(int, size);
        QFETCH(int, maxPacket);
        QFETCH(bool, zlp);
        FakeUsbDeviceConfig c;
        c.fast = true;
        c.maxPacket = maxPacket;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QByteArray data(size, '\0');
        // 13 is odd, so the bytes repeat only after 256 positions, and data that is shifted or cut
        // shows up in the comparison.
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 13);
        QVERIFY(proxy.bulkWrite(1, data, 1000));
        QList<QByteArray> expected{data};
        if (zlp)
            expected << QByteArray();
        QCOMPARE(fakeusb::bulkWrites(0), expected);
        QCOMPARE(fakeusb::state(0).claimedInterfaces, 0); // released again
    }

    // Each way a bulk write can fail must return false, and a failed write must leave the proxy
    // usable for the next one.
    void bulkFailures()
    {
        FakeUsbDeviceConfig c;
        c.fast = true;
        c.refuseBulkChunk = 0;
        fakeusb::addDevice(c);
        fakeusb::addDevice(device(0x0483, 0x5751, "PLAIN"));
        HIDProxyDesktop proxy;
        QVERIFY(!proxy.bulkWrite(1, QByteArray(10, 'a'), 1000)); // nothing open
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        // 512 bytes would call for an empty packet afterwards, which makes this length able to
        // show that a refused transfer ends the write. The fake records the refused attempt as
        // well, hence the count of 1 below.
        QVERIFY(!proxy.bulkWrite(1, QByteArray(512, 'a'), 1000));
        QCOMPARE(fakeusb::bulkWrites(0).size(), 1);              // refused, so no ZLP after it
        QVERIFY(!proxy.bulkWrite(0, QByteArray(10, 'a'), 1000)); // interface 0 has no bulk OUT
        // Interface 2 is one past the last, as the device has interfaces 0 and 1.
        QVERIFY(!proxy.bulkWrite(2, QByteArray(10, 'a'), 1000));
        QVERIFY(proxy.bulkWrite(1, QByteArray(10, 'a'), 1000)); // only the first was refused
        QVERIFY(proxy.setDevice("0483:5751:PLAIN"));
        // The same interface number that worked on the first device is out of range here, because
        // this one has only its HID interface. Nothing of the previous device may be reused after
        // the switch.
        QVERIFY(!proxy.bulkWrite(1, QByteArray(10, 'a'), 1000));
        QVERIFY(fakeusb::bulkWrites(1).isEmpty());
    }

    void bulkReadStatus()
    {
        FakeUsbDeviceConfig c;
        c.fast = true;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        // Starts as true, so that the check for false proves bulkRead() wrote to it. The read from
        // interface 0 at the end relies on the same thing, as the successful read before it leaves
        // ok true.
        bool ok = true;
        QVERIFY(proxy.bulkRead(1, 64, 1000, &ok).isEmpty());
        QVERIFY(!ok);
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QCOMPARE(proxy.bulkRead(1, 64, 1000, &ok), fakeusb::statusPayload(0));
        QVERIFY(ok);
        QVERIFY(proxy.bulkRead(0, 64, 1000, &ok).isEmpty());
        QVERIFY(!ok);
    }

    // A deviceLength of -1 leaves the report at its full length; any other value is the number of
    // payload bytes the device returns. Both received and size leave out the report ID.
    void getFeature_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("reportId");
        QTest::addColumn<int>("deviceLength");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("received");
        QTest::newRow("status") << 14 << 3 << -1 << true << 14;
        QTest::newRow("info") << 32 << 4 << -1 << true << 32;
        QTest::newRow("fewer asked") << 10 << 3 << -1 << true << 10;
        // The device returns 9 of the 14 bytes asked for. That is a success, and the buffer
        // shrinks to 9, so a caller must check the size and not just the result.
        QTest::newRow("short report") << 14 << 3 << 9 << true << 9;
        // An answer with no payload also counts as success, with an empty buffer.
        QTest::newRow("only the report ID") << 14 << 3 << 0 << true << 0;
        QTest::newRow("unknown report") << 14 << 7 << -1 << false << 0;
        // 63 bytes is the largest payload accepted; with the report ID in front it makes 64.
        QTest::newRow("bigger than a report") << 64 << 3 << -1 << false << 0;
    }

    void getFeature()
    {
        QFETCH(int, size);
        QFETCH(int, reportId);
        QFETCH(int, deviceLength);
        QFETCH(bool, ok);
        QFETCH(int, received);
        FakeUsbDeviceConfig c;
        c.featureLength = deviceLength;
        c.boardId = 0xA1B2C3D4;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QByteArray data("junk");
        // With nothing open the call fails and also empties the buffer, so a caller cannot mistake
        // old contents for a report.
        QVERIFY(!proxy.getFeature(14, data, 3));
        QVERIFY(data.isEmpty());
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        // Report 3 is the status, and report 4 a text padded with zero bytes to 32. The row for
        // report 7 picks up the text as well, but its received is 0, so it is compared with an
        // empty array.
        const QByteArray expected =
            reportId == 3 ? fakeusb::statusPayload(0) : QByteArray("Fan emulator boot S").leftJustified(32, '\0');
        // Filled again so that every row, failing ones included, must replace or clear what was
        // there.
        data = "junk";
        QCOMPARE(proxy.getFeature(size, data, reportId), ok);
        QCOMPARE(data, expected.left(received));
        if (size > 63)
            QVERIFY(fakeusb::events(0).isEmpty()); // refused before any transfer
    }

    void descriptorStrings_data()
    {
        QTest::addColumn<QString>("serial");
        // Such a descriptor holds just its length and type bytes. It is a valid empty string, so
        // the call must succeed and overwrite the text.
        QTest::newRow("empty, a 2-byte descriptor") << "";
        QTest::newRow("plain") << "NV0001";
        // The third character is U+0416, which does not fit in one byte and is lost if the code
        // units are narrowed to 8 bits.
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("N-Ж42");
    }

    void descriptorStrings()
    {
        QFETCH(QString, serial);
        FakeUsbDeviceConfig c;
        c.serial = serial;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy; // initialises the libraries
        libusb_device **list = nullptr;
        const ssize_t n = libusb_get_device_list(nullptr, &list);
        QVERIFY(n >= 1);
        libusb_device_handle *handle = nullptr;
        for (ssize_t i = 0; i < n && !handle; ++i) {
            libusb_device_descriptor desc;
            if (libusb_get_device_descriptor(list[i], &desc) == 0 && desc.idVendor == 0x0483)
                QCOMPARE(libusb_open(list[i], &handle), 0);
        }
        // Drops the list's reference to each device. The open handle holds a reference of its own,
        // so its device stays valid until libusb_close().
        libusb_free_device_list(list, 1);
        QVERIFY(handle);
        QString text = "junk";
        QVERIFY(HIDProxyDesktop::getDescriptorString(handle, 3, &text));
        QCOMPARE(text, serial);
        QVERIFY(HIDProxyDesktop::getDescriptorString(handle, 1, &text));
        QCOMPARE(text, QString("Norvane"));
        // The device has no string at index 9, and this must be reported as a failure, unlike the
        // empty string above.
        QVERIFY(!HIDProxyDesktop::getDescriptorString(handle, 9, &text));
        libusb_close(handle);
    }

    void descriptorStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("interfaces");
        QTest::newRow("UTF-16") << int(FakeUsbDeviceConfig::Utf16) << 2;
        QTest::newRow("8-bit text") << int(FakeUsbDeviceConfig::EightBit) << 2;
        // The HID side still opens, since it does not depend on this descriptor; only the match to
        // a USB device fails, which leaves no interfaces.
        QTest::newRow("wrong descriptor type") << int(FakeUsbDeviceConfig::WrongType) << 0;
    }

    void descriptorStyles()
    {
        // The serial number descriptor decides which USB device belongs to
        // the open HID device; one that cannot be read is skipped.
        QFETCH(int, style);
        QFETCH(int, interfaces);
        FakeUsbDeviceConfig c;
        c.fast = true;
        c.strings = FakeUsbDeviceConfig::StringStyle(style);
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        // interfaceCount() is what searches the USB devices, so the message is announced between
        // setDevice() and that call. Qt Test also fails the row if the message does not appear.
        if (interfaces == 0)
            QTest::ignoreMessage(QtCriticalMsg, "getDescriptorString: invalid return type");
        QCOMPARE(proxy.interfaceCount(), interfaces);
        QCOMPARE(fakeusb::state(0).openUsbHandles, interfaces ? 1 : 0);
    }

    // Devices that stall string requests in language ID 0, or answer them
    // empty, are still matched by their serial number, so that the bulk
    // endpoints are found.
    void strictLanguages_data()
    {
        QTest::addColumn<int>("languageZero");
        QTest::addColumn<int>("languageId");
        QTest::newRow("stalled") << int(FakeUsbDeviceConfig::StallLanguageZero) << 0x0409;
        // The device offers just 0x0407, so US English, 0x0409, cannot be taken for granted.
        QTest::newRow("stalled, German only") << int(FakeUsbDeviceConfig::StallLanguageZero) << 0x0407;
        QTest::newRow("empty") << int(FakeUsbDeviceConfig::EmptyLanguageZero) << 0x0409;
    }
    void strictLanguages()
    {
        QFETCH(int, languageZero);
        QFETCH(int, languageId);
        FakeUsbDeviceConfig c;
        c.fast = true;
        c.languageZero = FakeUsbDeviceConfig::LanguageZero(languageZero);
        c.languageId = quint16(languageId);
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        // A count of 2 can only come from libusb, so it shows that the serial number was read and
        // the device matched.
        QCOMPARE(proxy.interfaceCount(), 2);
        QVERIFY(proxy.bulkWrite(1, QByteArray(100, 'x'), 1000));
        QCOMPARE(fakeusb::bulkWrites(0).size(), 1);
    }

    // A listed device whose hidraw node is closed to the user is marked so.
    void listingMarksClosedNodes_data()
    {
        QTest::addColumn<int>("mode"); // -1: no such node
        QTest::addColumn<bool>("noPermission");
        QTest::newRow("closed") << 0 << true;
        // Reading alone is not enough: a node the user cannot write to is marked as well.
        QTest::newRow("read only") << 0400 << true;
        QTest::newRow("open") << 0600 << false;
        // A missing node is a different problem from a forbidden one and is not marked.
        QTest::newRow("not there") << -1 << false;
    }
    void listingMarksClosedNodes()
    {
        QFETCH(int, mode);
        QFETCH(bool, noPermission);
        QTemporaryDir dir;
        const QString node = dir.filePath(QStringLiteral("hidraw3"));
        if (mode >= 0) {
            QFile f(node);
            // The file is created while its mode still allows writing, and chmod() takes the
            // rights away afterwards.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(node).constData(), mode_t(mode)), 0);
        }
        FakeUsbDeviceConfig c;
        c.hidNode = node;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        // A process with root's power to override file modes passes every access check, and no
        // node would look closed. The object must stay in scope until the listing is done.
        WithoutDacOverride asOrdinaryUser;
        const QList<HIDDeviceInfo> infos = proxy.deviceInfos(-1, -1, QString());
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos.first().node, node);
        QCOMPARE(infos.first().noPermission, noPermission);
    }

    // Whether the updater advises on udev rules: when the USB side was not
    // found and a device of the same ids was refused for want of permission.
    // Which device that was cannot be told (its serial number is read only
    // once it is open), so a closed one beside ours counts too; a device
    // that fails for another reason earns no such advice.
    void closedUsbNode_data()
    {
        QTest::addColumn<bool>("otherClosed");
        QTest::addColumn<bool>("oursClosed");
        QTest::addColumn<bool>("oursFails");
        QTest::addColumn<bool>("advised");
        QTest::newRow("ours closed") << false << true << false << true;
        // The refusal of the other device does not matter once ours has been found.
        QTest::newRow("another closed, ours open") << true << false << false << false;
        QTest::newRow("both closed") << true << true << false << true;
        QTest::newRow("ours fails otherwise") << false << false << true << false;
        // Ours fails for a reason that has nothing to do with permission, but the refused device
        // beside it could have been the one sought, so the advice is given.
        QTest::newRow("another closed, ours fails otherwise") << true << false << true << true;
    }
    void closedUsbNode()
    {
        QFETCH(bool, otherClosed);
        QFETCH(bool, oursClosed);
        QFETCH(bool, oursFails);
        QFETCH(bool, advised);
        FakeUsbDeviceConfig other = device(0x0483, 0x5750, "OTHER");
        other.usbNodeClosed = otherClosed;
        FakeUsbDeviceConfig ours = device(0x0483, 0x5750, "OURS");
        ours.fast = true;
        ours.usbNodeClosed = oursClosed;
        ours.usbOpenFails = oursFails;
        fakeusb::addDevice(other);
        fakeusb::addDevice(ours);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:OURS"));
        const bool reachable = !oursClosed && !oursFails;
        // This call comes before usbNodeClosed() because it runs the search whose outcome the flag
        // describes.
        QCOMPARE(proxy.interfaceCount(), reachable ? 2 : 0);
        QCOMPARE(proxy.usbNodeClosed(), advised);
        QCOMPARE(fakeusb::state(1).openUsbHandles, reachable ? 1 : 0);
        QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
    }

    // hidapi may list an entry without a node path, and a device with two
    // HID interfaces twice at one USB path. The first is listed without a
    // node or path and named by its serial number; a path name opens the
    // first interface at that path.
    void entriesWithoutOrSharingAPath()
    {
        FakeUsbDeviceConfig nodeless = device(0x0483, 0x5750, "");
        // Only the hidapi entry lacks its path; the device still sits at the default "1-1". The
        // attempt to open that path at the end therefore aims at this very device and must still
        // fail.
        nodeless.noHidPath = true;
        FakeUsbDeviceConfig first = device(0x0483, 0x5750, "");
        first.path = "3-1.4";
        // Copied after path was set, so both entries share "3-1.4" and differ only in their node.
        FakeUsbDeviceConfig second = first;
        second.hidNode = "3-1.4:1.1";
        fakeusb::addDevice(nodeless);
        fakeusb::addDevice(first);
        fakeusb::addDevice(second);
        HIDProxyDesktop proxy;
        const QList<HIDDeviceInfo> infos = proxy.deviceInfos(-1, -1, QString());
        QCOMPARE(infos.size(), 3);
        QVERIFY(infos.at(0).node.isEmpty());
        QVERIFY(infos.at(0).path.isEmpty());
        // Without a node there is nothing the user could have been refused.
        QVERIFY(!infos.at(0).noPermission);
        // With neither serial number nor path, the name falls back to the S/N form, which
        // identifies the entry for display but does not open it.
        QCOMPARE(HIDProxyDesktop::listedName(infos.at(0)), QString("0483:5750:S/N"));
        QCOMPARE(infos.at(2).path, QString("3-1.4"));
        QVERIFY(proxy.setDevice(QStringLiteral("0483:5750@3-1.4")));
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
        QCOMPARE(fakeusb::state(1).openHidHandles, 1);
        QCOMPARE(fakeusb::state(2).openHidHandles, 0);
        // The nodeless entry cannot be opened by any path.
        QVERIFY(!proxy.setDevice(QStringLiteral("0483:5750@1-1")));
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
    }

    void unpluggedDevice()
    {
        fakeusb::addDevice();
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        // The device goes away while its HID handle is open and before anything has asked for the
        // USB side. Calls on the old handle, the USB search, the listing and a new open must all
        // fail cleanly from here.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        QByteArray data;
        QVERIFY(!proxy.getFeature(14, data, 3));
        QVERIFY(!proxy.send(QByteArray(1, 'x'), 1));
        QCOMPARE(proxy.interfaceCount(), 0);
        QVERIFY(proxy.devices(-1, -1, QString()).isEmpty());
        QVERIFY(!proxy.setDevice("0483:5750:NV0001"));
    }

    void destructionClosesQuietly()
    {
        FakeUsbDeviceConfig c;
        c.fast = true;
        fakeusb::addDevice(c);
        auto *proxy = new HIDProxyDesktop;
        QVERIFY(proxy->setDevice("0483:5750:NV0001"));
        // Makes the proxy open its libusb handle too, so that the destructor has both kinds to
        // release.
        QCOMPARE(proxy->interfaceCount(), 2);
        QSignalSpy changed(proxy, &HIDProxy::deviceChanged);
        delete proxy;
        // The spy keeps its own record of signals and can be read after the sender is gone.
        // Closing through setDevice() does emit deviceChanged, but destruction must not.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
        QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
    }

    // Two bootloaders without a serial number: each is listed with its USB
    // path, opens by it, and the libusb side is the one at the same place
    // (only the second offers the bulk interface).
    void openedByPath_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("interfaces");
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("second") << 1 << 2;
    }
    void openedByPath()
    {
        QFETCH(int, index);
        QFETCH(int, interfaces);
        FakeUsbDeviceConfig plain = device(0x0483, 0x5750, "");
        plain.release = 0x0113;
        FakeUsbDeviceConfig fast = device(0x0483, 0x5750, "");
        fast.fast = true;
        fast.path = "3-1.4";
        fakeusb::addDevice(plain);
        fakeusb::addDevice(fast);
        HIDProxyDesktop proxy;
        const QList<HIDDeviceInfo> infos = proxy.deviceInfos(-1, -1, QString());
        QCOMPARE(infos.size(), 2);
        QCOMPARE(infos.at(0).path, QString("1-1"));
        QCOMPARE(infos.at(1).path, QString("3-1.4"));
        QCOMPARE(infos.at(0).release, 0x0113);
        QCOMPARE(infos.at(1).release, 0x0200);
        QCOMPARE(HIDProxyDesktop::listedName(infos.at(1)), QString("0483:5750@3-1.4"));

        QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
        // The name is built from the listed path, the way to tell apart two devices whose ids and
        // empty serial numbers are equal.
        const QString name = HIDProxyDesktop::pathName(0x0483, 0x5750, infos.at(index).path);
        QVERIFY(proxy.setDevice(name));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), name);
        // device() gives the ids and the empty serial number, not the path. setDevice() refuses a
        // name in that form, so whoever wants to reopen the device must keep the path name.
        QCOMPARE(proxy.device(), QString("0483:5750:"));
        QCOMPARE(fakeusb::state(index).openHidHandles, 1);
        QCOMPARE(fakeusb::state(1 - index).openHidHandles, 0);
        // The two devices differ in their number of interfaces, so the count shows that the USB
        // side belongs to the device opened on the HID side.
        QCOMPARE(proxy.interfaceCount(), interfaces);
        QCOMPARE(fakeusb::state(index).openUsbHandles, 1);
        QCOMPARE(fakeusb::state(1 - index).openUsbHandles, 0);
        proxy.close();
        QCOMPARE(fakeusb::state(index).openHidHandles, 0);
        QCOMPARE(fakeusb::state(index).openUsbHandles, 0);
    }

    // The one device present is at "1-1" with ids 0483:5750, so each row misses it in a single
    // respect.
    void pathNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no device there") << "0483:5750@1-7";
        // A device is there, but the ids in the name must match as well as the path.
        QTest::newRow("other product there") << "0483:5751@1-1";
        // On Linux, usb1 names a root hub and not a position of the form bus-port.
        QTest::newRow("not a path") << "0483:5750@usb1";
        // The suffix :1.0 picks configuration 1, interface 0 of the device at 1-1, while a path
        // name must stop at the device.
        QTest::newRow("interface, not device") << "0483:5750@1-1:1.0";
    }
    void pathNamesRefused()
    {
        QFETCH(QString, name);
        fakeusb::addDevice(device(0x0483, 0x5750, ""));
        HIDProxyDesktop proxy;
        QVERIFY(!proxy.setDevice(name));
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the full class definition, or its meta-object code is missing at
// link time.
TACHRA2_TEST_MAIN(TestHIDProxyDesktop)
#include "tst_hidproxydesktop.moc"
