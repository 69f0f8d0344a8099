// The libusb side of HIDProxyDesktop when the system or the device fails
// it: the device list cannot be had, a device or configuration descriptor
// cannot be read, the device's ports cannot be traced, it cannot be opened,
// hidapi cannot read the open device's serial number, the vendor interface
// has no alternate settings, a bulk read fails, a bulk write is cut short.
// Every question is answered with zeros or a refusal, the HID side keeps
// working, and the USB worker falls back to the report path and flashes.
#include "fakeusb.h"
#include "hiddfu_usb_worker.h"
#include "hidproxydesktop.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QTemporaryDir>

namespace {

enum Fault {
    ListFails,
    ConfigUnreadable,
    NoAltSettings,
    BulkInFails,
    DescriptorUnreadable,
    PortsUntraceable,
    OpenFails,
    SerialUnreadable,
    BulkCutShort
};

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestUsbSideFaults : public QObject
{
    Q_OBJECT

    static void apply(Fault fault, FakeUsbDeviceConfig &c)
    {
        c.fast = true;
        c.listFails = fault == ListFails;
        c.configUnreadable = fault == ConfigUnreadable;
        c.noAltSettings = fault == NoAltSettings;
        c.bulkInFails = fault == BulkInFails;
        c.descriptorUnreadable = fault == DescriptorUnreadable;
        c.portsUntraceable = fault == PortsUntraceable;
        c.usbOpenFails = fault == OpenFails;
        c.serialUnreadable = fault == SerialUnreadable;
        c.bulkShortAt = fault == BulkCutShort ? 100 : -1;
        if (fault == PortsUntraceable) {
            // Only a device without a serial number is told apart by its
            // place on the bus.
            c.serial.clear();
            c.path = QStringLiteral("1-4");
        }
    }

    static QString nameOf(Fault fault)
    {
        return fault == PortsUntraceable ? QStringLiteral("0483:5750@1-4") : QStringLiteral("0483:5750:NV0001");
    }

private slots:
    void init() { fakeusb::reset(); }

    void questionsAnsweredWithNothing_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("interfaces");
        QTest::addColumn<bool>("bulkOut");
        QTest::newRow("device list fails") << ListFails << 0 << false;
        QTest::newRow("configuration unreadable") << ConfigUnreadable << 0 << false;
        QTest::newRow("no alternate settings") << NoAltSettings << 2 << false;
        QTest::newRow("bulk read fails") << BulkInFails << 2 << true;
        QTest::newRow("device descriptor unreadable") << DescriptorUnreadable << 0 << false;
        QTest::newRow("ports untraceable") << PortsUntraceable << 0 << false;
        QTest::newRow("open fails, not for permission") << OpenFails << 0 << false;
        QTest::newRow("serial number unreadable") << SerialUnreadable << 0 << false;
    }
    void questionsAnsweredWithNothing()
    {
        QFETCH(Fault, fault);
        QFETCH(int, interfaces);
        QFETCH(bool, bulkOut);
        FakeUsbDeviceConfig c;
        apply(fault, c);
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice(nameOf(fault)));
        QCOMPARE(proxy.interfaceCount(), interfaces);
        const UsbClass k = proxy.interfaceClass(1);
        QCOMPARE(int(k.classCode), bulkOut ? 0xFF : 0);
        QCOMPARE(proxy.endpointCount(1), bulkOut ? 2 : 0);
        if (interfaces == 0)
            QCOMPARE(int(proxy.deviceClass().classCode), 0);
        QCOMPARE(proxy.bulkWrite(1, QByteArray(10, 'a'), 1000), bulkOut);
        bool ok = true;
        QVERIFY(proxy.bulkRead(1, 64, 1000, &ok).isEmpty());
        QVERIFY(!ok);
        QVERIFY(!proxy.usbNodeClosed());
        // The HID side is untouched by all of it.
        QByteArray status;
        QVERIFY(proxy.getFeature(14, status, 3));
        QCOMPARE(status.size(), 14);
        QCOMPARE(status.mid(6), fakeusb::statusPayload(0).mid(6)); // capacity and board
        // Nothing stays open on the USB side after a failed search.
        if (interfaces == 0)
            QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
        proxy.close();
        QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
    }

    void flashTakesTheReportPath_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("bulkTried");
        QTest::newRow("device list fails") << ListFails << false;
        QTest::newRow("configuration unreadable") << ConfigUnreadable << false;
        QTest::newRow("no alternate settings") << NoAltSettings << false;
        QTest::newRow("device descriptor unreadable") << DescriptorUnreadable << false;
        QTest::newRow("ports untraceable") << PortsUntraceable << false;
        QTest::newRow("open fails, not for permission") << OpenFails << false;
        QTest::newRow("serial number unreadable") << SerialUnreadable << false;
        // A device that took part of the first chunk and called it done:
        // the chunk counts as refused, and the report path writes it all.
        QTest::newRow("bulk write cut short") << BulkCutShort << true;
    }
    void flashTakesTheReportPath()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, bulkTried);
        FakeUsbDeviceConfig c;
        apply(fault, c);
        c.eraseBusyReads = 1;
        fakeusb::addDevice(c);
        QTemporaryDir dir;
        const QString path = dir.filePath("fw.dfu");
        QByteArray image(1300, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 3 + 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mkdfu::buildFirmwarePackage(image, 0x1234, "Fan 3.2"));
        f.close();
        hiddfu_usb_worker w;
        w.setPauseScale(0);
        QList<bool> finished;
        QStringList errors;
        QStringList notices;
        connect(&w, &hiddfu_worker::finished, this, [&](int, bool ok) { finished << ok; });
        connect(&w, &hiddfu_worker::error, this, [&](int, const QVariant &p) { errors << p.toString(); });
        connect(&w, &hiddfu_worker::info, this, [&](int kind, const QVariant &p) {
            if (kind == hiddfu_worker::INotify)
                notices << p.toString();
        });
        w.setup({{"products", QStringList{"PX DFU"}}});
        QCOMPARE(finished, QList<bool>{true});
        finished.clear();
        w.flash(path);
        QCOMPARE(finished, QList<bool>{true});
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(!fakeusb::bulkWrites(0).isEmpty(), bulkTried);
        // Only a closed device node is worth the advice on udev rules; the
        // one notice a cut transfer earns is the fallback itself.
        for (const QString &notice : notices)
            QVERIFY2(!notice.contains(QStringLiteral("udev")), qPrintable(notice));
        QCOMPARE(notices.size(), bulkTried ? 1 : 0);
        QCOMPARE(fakeusb::state(0).image.left(image.size()), image);
    }
};

TACHRA2_TEST_MAIN(TestUsbSideFaults)
#include "tst_usbsidefaults.moc"
