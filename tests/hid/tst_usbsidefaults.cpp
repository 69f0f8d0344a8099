// The libusb side of HIDProxyDesktop when the system or the device fails
// it: the device list cannot be had, the configuration descriptor cannot be
// read, the vendor interface has no alternate settings, a bulk read fails.
// Every question is answered with zeros or a refusal, the HID side keeps
// working, and the USB worker falls back to the report path and flashes.
#include "fakeusb.h"
#include "hiddfu_usb_worker.h"
#include "hidproxydesktop.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QTemporaryDir>

namespace {

enum Fault { ListFails, ConfigUnreadable, NoAltSettings, BulkInFails };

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
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QCOMPARE(proxy.interfaceCount(), interfaces);
        const UsbClass k = proxy.interfaceClass(1);
        QCOMPARE(int(k.classCode), bulkOut ? 0xFF : 0);
        QCOMPARE(proxy.endpointCount(1), bulkOut ? 2 : 0);
        if (fault == ListFails || fault == ConfigUnreadable)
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
        if (fault == ListFails || fault == ConfigUnreadable)
            QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
        proxy.close();
        QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
    }

    void flashTakesTheReportPath_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("device list fails") << ListFails;
        QTest::newRow("configuration unreadable") << ConfigUnreadable;
        QTest::newRow("no alternate settings") << NoAltSettings;
    }
    void flashTakesTheReportPath()
    {
        QFETCH(Fault, fault);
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
        connect(&w, &hiddfu_worker::finished, this, [&](int, bool ok) { finished << ok; });
        connect(&w, &hiddfu_worker::error, this, [&](int, const QVariant &p) { errors << p.toString(); });
        w.setup({{"products", QStringList{"PX DFU"}}});
        QCOMPARE(finished, QList<bool>{true});
        finished.clear();
        w.flash(path);
        QCOMPARE(finished, QList<bool>{true});
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY(fakeusb::bulkWrites(0).isEmpty());
        QCOMPARE(fakeusb::state(0).image.left(image.size()), image);
    }
};

TACHRA2_TEST_MAIN(TestUsbSideFaults)
#include "tst_usbsidefaults.moc"
