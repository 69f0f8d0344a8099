// The bootloader names the USB library opens by, the runner reports and
// tachra2-cli lists: built and read back in one place.
#include "testmain.h"
#include "usbdevicename.h"

// One test builds names and reads them back, the other reads names that the builders would not
// produce or that must be refused.
class TestUsbDeviceName : public QObject
{
    Q_OBJECT
private slots:
    void built_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("bySerial");
        QTest::addColumn<QString>("byPath");
        // The separator tells the two forms apart: a colon before a serial number, an at sign
        // before a port path. The ids are four lower-case hex digits each.
        QTest::newRow("bootloader") << 0x0483 << 0x5750 << "NV0001"
                                    << "1-1.2"
                                    << "0483:5750:NV0001"
                                    << "0483:5750@1-1.2";
        // 0x1 becomes 0001 and 0xA becomes 000a, because reading demands exactly four digits.
        QTest::newRow("short ids padded") << 0x1 << 0xA << "S/N"
                                          << "3-4"
                                          << "0001:000a:S/N"
                                          << "0001:000a@3-4";
        // Ids come from a device descriptor: only their 16 bits are named.
        QTest::newRow("wider than 16 bits") << 0x10483 << -1 << "x"
                                            << "1-1"
                                            << "0483:ffff:x"
                                            << "0483:ffff@1-1";
    }
    void built()
    {
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(QString, serial);
        QFETCH(QString, path);
        QFETCH(QString, bySerial);
        QFETCH(QString, byPath);
        QCOMPARE(usbname::bySerial(vendor, product, serial), bySerial);
        QCOMPARE(usbname::byPath(vendor, product, path), byPath);
        // What is built reads back as its parts.
        usbname::Parts parts;
        // The same parts object takes both readings, so the second must also clear the serial left
        // by the first, and not merely fill in the path.
        QVERIFY(usbname::parse(bySerial, &parts));
        // Compared by the low 16 bits, as these are all the name holds: 0x10483 comes back as
        // 0x0483, and -1 as 0xFFFF.
        QCOMPARE(int(parts.vendorId), vendor & 0xFFFF);
        QCOMPARE(int(parts.productId), product & 0xFFFF);
        QCOMPARE(parts.serial, serial);
        QVERIFY(parts.path.isEmpty());
        QVERIFY(usbname::parse(byPath, &parts));
        QCOMPARE(parts.path, path);
        QVERIFY(parts.serial.isEmpty());
    }

    void read_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("path");
        // Reading accepts upper-case digits, though names are built with lower-case ones.
        QTest::newRow("upper-case digits") << "0483:57AF:NV1" << true << 0x0483 << "NV1"
                                           << "";
        // Only the first two colons separate; whatever follows them belongs to the serial.
        QTest::newRow("serial holding a colon") << "0483:5750:A:B" << true << 0x0483 << "A:B"
                                                << "";
        // The character right after the product id decides the form, so a later at sign does not
        // turn the serial into a path.
        QTest::newRow("serial holding an at sign") << "0483:5750:A@1-1" << true << 0x0483 << "A@1-1"
                                                   << "";
        QTest::newRow("path") << "0483:5750@1-1.2" << true << 0x0483 << ""
                              << "1-1.2";
        // In this and the other refused rows the columns after the flag are fillers that read()
        // does not compare.
        QTest::newRow("empty serial") << "0483:5750:" << false << 0 << ""
                                      << "";
        QTest::newRow("empty path") << "0483:5750@" << false << 0 << ""
                                    << "";
        // Both too few and too many digits are refused, so an id is neither padded nor cut when
        // read.
        QTest::newRow("three digits") << "483:5750:NV1" << false << 0 << ""
                                      << "";
        QTest::newRow("five digits") << "04830:5750:NV1" << false << 0 << ""
                                     << "";
        QTest::newRow("not hexadecimal") << "04g3:5750:NV1" << false << 0 << ""
                                         << "";
        QTest::newRow("no separator") << "04835750NV1" << false << 0 << ""
                                      << "";
        // A name stays on one line, so a serial with a line break is refused.
        QTest::newRow("a line feed in the serial") << "0483:5750:A\nB" << false << 0 << ""
                                                   << "";
        QTest::newRow("nothing") << "" << false << 0 << ""
                                 << "";
    }
    void read()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(int, vendor);
        QFETCH(QString, serial);
        QFETCH(QString, path);
        usbname::Parts parts;
        // A mark to show whether parse() writes to its output. It must survive a refused name, and
        // an accepted one must replace it, even with an empty serial when the name holds a path.
        parts.serial = QStringLiteral("untouched");
        QCOMPARE(usbname::parse(name, &parts), ok);
        if (!ok) {
            QCOMPARE(parts.serial, QStringLiteral("untouched"));
            // The remaining fields have no meaning after a refusal.
            return;
        }
        QCOMPARE(int(parts.vendorId), vendor);
        QCOMPARE(parts.serial, serial);
        QCOMPARE(parts.path, path);
    }
};

TACHRA2_CORE_TEST_MAIN(TestUsbDeviceName)
#include "tst_usbdevicename.moc"
