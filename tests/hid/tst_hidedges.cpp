// HIDProxyDesktop asked what it cannot answer: every operation without an
// open device, sizes out of range, listing filters that match nothing, and
// report IDs taken from the property. Each answers with a refusal or
// nothing, and touches no device.
#include "fakeusb.h"
#include "hidproxydesktop.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTimer>

#include <libusb.h>

class TestHidEdges : public QObject
{
    Q_OBJECT

private slots:
    void init() { fakeusb::reset(); }

    void nothingOpen()
    {
        fakeusb::addDevice();
        HIDProxyDesktop proxy;
        QVERIFY(proxy.device().isEmpty());
        QByteArray data("x");
        QVERIFY(!proxy.getFeature(14, data, 3));
        QVERIFY(data.isEmpty());
        QVERIFY(!proxy.send(QByteArray(5, '\1'), 1));
        QVERIFY(!proxy.sendFeature(QByteArray(5, '\1'), 1));
        QCOMPARE(proxy.interfaceCount(), 0);
        QCOMPARE(proxy.endpointCount(1), 0);
        QCOMPARE(int(proxy.deviceClass().classCode), 0);
        QVERIFY(!proxy.bulkRead(1, 64, 100, nullptr).size());
        QVERIFY(fakeusb::events(0).isEmpty());
    }

    void outOfRange()
    {
        FakeUsbDeviceConfig c;
        c.fast = true;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QByteArray data;
        QVERIFY(!proxy.getFeature(-1, data, 3));
        QVERIFY(!proxy.getFeature(64, data, 3));
        // A negative size reads nothing and says so; no ok pointer is needed.
        QVERIFY(proxy.bulkRead(1, -1, 100, nullptr).isEmpty());
        QCOMPARE(proxy.bulkRead(1, 64, 100, nullptr), fakeusb::statusPayload(0));
        QCOMPARE(proxy.interfaceClass(-1).classCode, quint8(0));
        QCOMPARE(proxy.interfaceClass(2).classCode, quint8(0));
        QCOMPARE(proxy.endpointCount(-1), 0);
    }

    void reportIdFromTheProperty()
    {
        fakeusb::addDevice();
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        proxy.setReportID(3);
        QByteArray data;
        QVERIFY(proxy.getFeature(14, data, -1));
        QCOMPARE(data, fakeusb::statusPayload(0));
        fakeusb::clearEvents(0);
        QVERIFY(proxy.send(QByteArray(), -1)); // an empty payload still makes a whole report
        const QList<QByteArray> out = fakeusb::outputReports(0);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().size(), 64);
        QCOMPARE(int(out.first().at(0)), 3);
    }

    // A device that went away while open: its name loses the serial it can
    // no longer give; an empty feature report is just its report ID.
    void deviceGoneWhileOpen()
    {
        fakeusb::addDevice();
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        fakeusb::clearEvents(0);
        QVERIFY(proxy.sendFeature(QByteArray(), 5));
        const QList<FakeUsbEvent> events = fakeusb::events(0);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().data, QByteArray(1, '\5'));
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        QCOMPARE(proxy.device(), QStringLiteral("0483:5750:"));
        QVERIFY(!proxy.sendFeature(QByteArray("x"), 5));
    }

    // The USB side went away after it was opened: its descriptor questions
    // answer zeros from then on, a bulk read fails and leaves no interface
    // claimed, while the configuration already read still names the
    // interfaces.
    void usbSideGoneWhileOpen()
    {
        FakeUsbDeviceConfig c;
        c.fast = true;
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QCOMPARE(proxy.interfaceCount(), 2);
        QCOMPARE(int(proxy.deviceClass().classCode), LIBUSB_CLASS_MISCELLANEOUS);
        fakeusb::configure(0, [](FakeUsbDeviceConfig &d) { d.unplugged = true; });
        const UsbClass gone = proxy.deviceClass();
        QCOMPARE(gone.classCode + gone.subClass + gone.protocol, 0);
        bool ok = true;
        QVERIFY(proxy.bulkRead(1, 64, 100, &ok).isEmpty());
        QVERIFY(!ok);
        QVERIFY(!proxy.bulkWrite(1, QByteArray(10, 'a'), 100));
        QCOMPARE(fakeusb::state(0).claimedInterfaces, 0);
    }

    // A wait for input on a device that is closed, before or while it
    // waits, ends at once as a failed read, never at its time-out.
    void waitOnClosedDevice_data()
    {
        QTest::addColumn<bool>("openFirst");
        QTest::newRow("nothing open") << false;
        QTest::newRow("closed while waiting") << true;
    }
    void waitOnClosedDevice()
    {
        QFETCH(bool, openFirst);
        fakeusb::addDevice();
        HIDProxyDesktop proxy;
        if (openFirst) {
            QVERIFY(proxy.setDevice("0483:5750:NV0001"));
            // Arrives while the wait reads and finds nothing.
            QTimer::singleShot(0, &proxy, [&proxy] { proxy.close(); });
        }
        QSignalSpy disconnected(&proxy, &HIDProxy::disconnected);
        // Far beyond the test's own time-out: only an early end passes.
        QCOMPARE(proxy.waitInput(3600 * 1000), -1);
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!proxy.isOpen());
    }

    void listingFilters_data()
    {
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("found");
        QTest::newRow("any") << -1 << -1 << 1;
        QTest::newRow("other vendor") << 0x1234 << -1 << 0;
        QTest::newRow("other product") << 0x0483 << 0x1111 << 0;
        QTest::newRow("both") << 0x0483 << 0x5750 << 1;
        // 0 is an id like any other, not "any".
        QTest::newRow("vendor 0") << 0 << -1 << 0;
        QTest::newRow("product 0") << 0x0483 << 0 << 0;
    }
    void listingFilters()
    {
        QFETCH(int, vid);
        QFETCH(int, pid);
        QFETCH(int, found);
        fakeusb::addDevice();
        HIDProxyDesktop proxy;
        QCOMPARE(proxy.devices(vid, pid, QString()).size(), found);
        QCOMPARE(proxy.deviceInfos(vid, pid, QString()).size(), found);
    }
};

TACHRA2_TEST_MAIN(TestHidEdges)
#include "tst_hidedges.moc"
