// Report framing, pacing and polling of HIDProxy, seen on the wire of the
// simulated device through the desktop backend.
#include "fakeusb.h"
#include "hidproxydesktop.h"
#include "testmain.h"

#include <QSignalSpy>

// Runs HIDProxyDesktop against one simulated device and compares two views of the same traffic:
// what the fake recorded on its side, and what the proxy reports through signals, properties and
// return values. Outgoing data is followed from send, request or sendFeature to the fake's report
// and event lists. Incoming data is queued in the fake and reaches the proxy through a poll tick
// or waitInput. Tests open the device by the shared name, and spies meant to count only later
// signals are created after that, since opening emits deviceChanged too.
class TestHIDProxy : public QObject
{
    Q_OBJECT

    QString name;
    QByteArray bytes(int n, char value) { return QByteArray(n, value); }
    // With no report recorded the index is -1, for which QList::value() returns an empty array, so
    // a comparison fails normally instead of asserting inside QList.
    QByteArray lastReport() { return fakeusb::outputReports(0).value(fakeusb::outputReports(0).size() - 1); }

private slots:
    // Qt Test calls this before every test function and every data row, so index 0 is the only
    // device and its records start empty.
    void init()
    {
        fakeusb::reset();
        fakeusb::addDevice();
        name = QStringLiteral("0483:5750:NV0001");
    }

    void sendFraming_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("payload");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("length");
        // A report is 63 payload bytes plus one for the ID if there is one, hence 64 or 63
        // whatever the payload's length. An argument of 0 or more is the ID, -1 defers to the
        // property, and -2 sends no ID at all.
        QTest::newRow("explicit id") << -1 << 1 << 5 << QByteArray("\x01", 1) << 64;
        QTest::newRow("no id at all") << -1 << -1 << 5 << QByteArray() << 63;
        QTest::newRow("property id") << 7 << -1 << 5 << QByteArray("\x07", 1) << 64;
        QTest::newRow("argument beats property") << 7 << 2 << 5 << QByteArray("\x02", 1) << 64;
        QTest::newRow("-2 ignores property") << 7 << -2 << 5 << QByteArray() << 63;
        // 0x1FF & 0xFF is 0xFF: the ID takes one byte and the higher bits are dropped.
        QTest::newRow("only the low byte") << -1 << 0x1FF << 5 << QByteArray("\xFF", 1) << 64;
        // Of 70 bytes the first 63 go out and the last 7 are lost, yet send() still returns true.
        QTest::newRow("long payload cut") << -1 << 1 << 70 << QByteArray("\x01", 1) << 64;
    }

    void sendFraming()
    {
        QFETCH(int, property);
        QFETCH(int, argument);
        QFETCH(int, payload);
        QFETCH(QByteArray, head);
        QFETCH(int, length);
        HIDProxyDesktop proxy;
        proxy.setReportID(property);
        QVERIFY(proxy.setDevice(name));
        QByteArray data;
        // Each byte differs from its neighbours and from the zero padding, so a shifted or wrongly
        // cut payload shows up.
        for (int i = 0; i < payload; ++i)
            data.append(char(0x10 + i));
        QVERIFY(proxy.send(data, argument));
        const QByteArray report = lastReport();
        QCOMPARE(report.size(), length);
        QCOMPARE(report.left(head.size()), head);
        const int carried = std::min(payload, 63);
        QCOMPARE(report.mid(head.size(), carried), data.left(carried));
        // A fresh proxy has nothing left over from earlier reports.
        QCOMPARE(report.mid(head.size() + carried), QByteArray(63 - carried, '\0'));
    }

    // The output buffer is not cleared between sends. The second report overwrites the ID and 5
    // bytes, and the remaining 58 of the 63 still hold 0xAA.
    void sendKeepsEarlierBytes()
    {
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice(name));
        QVERIFY(proxy.send(bytes(63, char(0xAA)), 1));
        const char data[5] = {1, 2, 3, 4, 5};
        QVERIFY(proxy.send(data, 5, 1));
        QCOMPARE(lastReport(), QByteArray("\x01\x01\x02\x03\x04\x05", 6) + bytes(58, char(0xAA)));
    }

    void sendWithoutDeviceFails()
    {
        HIDProxyDesktop proxy;
        QVERIFY(!proxy.send(bytes(5, 1), 1));
        QVERIFY(fakeusb::events(0).isEmpty());
    }

    void reportSizeReallocates()
    {
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice(name));
        QVERIFY(proxy.send(bytes(63, char(0xAA)), 1));
        // The size excludes the ID byte: 15 gives 16 bytes on the wire, here the ID, 0x33 and 14
        // zeros. Zeros rather than 0xAA show that the old contents did not survive the change.
        proxy.setReportSize(15);
        QCOMPARE(proxy.property("reportSize").toInt(), 15);
        QVERIFY(proxy.send(QByteArray("\x33", 1), 1));
        QCOMPARE(lastReport(), QByteArray("\x01\x33", 2) + bytes(14, '\0'));
    }

    void pollInterval_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("stored");
        QTest::newRow("raised to 5") << 2 << 5;
        QTest::newRow("zero raised to 5") << 0 << 5;
        QTest::newRow("kept") << 20 << 20;
        QTest::newRow("negative stops") << -7 << -1;
    }

    void pollInterval()
    {
        QFETCH(int, requested);
        QFETCH(int, stored);
        HIDProxyDesktop proxy;
        proxy.setPollInterval(requested);
        QCOMPARE(proxy.property("pollInterval").toInt(), stored);
        QCOMPARE(proxy.pollTimer(), -1); // nothing open yet
        QVERIFY(proxy.setDevice(name));
        // The interval was set before opening, so setDevice() itself must start the timer. The
        // steps below stop and restart it while the device stays open.
        QCOMPARE(proxy.pollTimer() >= 0, stored >= 0);
        proxy.setPollInterval(-7);
        QCOMPARE(proxy.pollTimer(), -1);
        proxy.setPollInterval(requested);
        QCOMPARE(proxy.pollTimer() >= 0, stored >= 0);
        proxy.close();
        QCOMPARE(proxy.pollTimer(), -1);
    }

    void inputFilter()
    {
        HIDProxyDesktop proxy;
        proxy.setReportID(5);
        proxy.setReplyTimeout(5000);
        QVERIFY(proxy.setDevice(name));
        QSignalSpy in(&proxy, &HIDProxy::processInRequest);
        // A plain send() starts the wait for a reply as well, not just request(). The argument -1
        // takes ID 5 from the property.
        QVERIFY(proxy.send(QByteArray("\x01", 1), -1));
        QVERIFY(proxy.awaitingReply());
        fakeusb::queueInput(0, QByteArray("\x06\x01\x02\x03\x04", 5));
        fakeusb::queueInput(0, QByteArray("\x05\x0A\x0B\x0C\x0D\x0E", 6));
        proxy.setPollInterval(5);
        QVERIFY(in.wait(2000));
        // The report with ID 6 came first but raised no signal. The signal carries the matching
        // report with its ID byte, while input() below starts after it.
        QCOMPARE(in.size(), 1);
        QCOMPARE(in.at(0).at(0).toByteArray(), QByteArray("\x05\x0A\x0B\x0C\x0D\x0E", 6));
        QVERIFY(!proxy.awaitingReply());
        QCOMPARE(proxy.input(4), QByteArray("\x0A\x0B\x0C\x0D", 4));
    }

    void requestPacing()
    {
        HIDProxyDesktop proxy;
        proxy.setReplyTimeout(100);
        QVERIFY(proxy.setDevice(name));
        // Whole payloads, so that a report cut short loses its last byte.
        const QByteArray direct = QByteArray(62, 'A') + 'Z';
        // 62 + 1 bytes fill the 63-byte payload exactly, which puts the 'Z' in the report's last
        // byte.
        const QByteArray queued = QByteArray(62, 'B') + 'Z';
        proxy.request(direct, 3);
        QCOMPARE(fakeusb::outputReports(0).size(), 1);
        QCOMPARE(lastReport(), "\x03" + direct);
        proxy.request(queued, 3);
        proxy.request(QByteArray(), 3); // dropped while a reply is awaited
        QCOMPARE(proxy.pendingCount(), 1);
        QCOMPARE(fakeusb::outputReports(0).size(), 1);

        QSignalSpy in(&proxy, &HIDProxy::processInRequest);
        fakeusb::queueInput(0, QByteArray("\x03\x00", 2));
        proxy.setPollInterval(5);
        QVERIFY(in.wait(2000));
        // Checked without retrying: the queued report must leave in the same tick that delivers
        // the reply.
        QCOMPARE(fakeusb::outputReports(0).size(), 2);
        // The queued report goes out as the direct one did: its report ID
        // once, then every payload byte.
        QCOMPARE(lastReport(), "\x03" + queued);
        QCOMPARE(proxy.pendingCount(), 0);
        // Sending the queued report starts a new wait. No second reply is queued, so this one runs
        // into the time-out and closes the device.
        QVERIFY(proxy.awaitingReply());

        QSignalSpy gone(&proxy, &HIDProxy::disconnected);
        QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
        QVERIFY(gone.wait(2000));
        QVERIFY(!proxy.isOpen());
        QCOMPARE(changed.size(), 2); // from close() and from the time-out itself
        QCOMPARE(changed.at(0).at(0).toString(), QString());
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
    }

    // Without a reply time-out there is no pacing, so the second request does not wait for an
    // answer to the first.
    void requestWithoutTimeoutSendsAtOnce()
    {
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice(name));
        proxy.request(QByteArray("\x01", 1), 1);
        proxy.request(QByteArray("\x02", 1), 1);
        QCOMPARE(fakeusb::outputReports(0).size(), 2);
        QCOMPARE(proxy.pendingCount(), 0);
    }

    void sendFeature_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<int>("argument");
        QTest::addColumn<QByteArray>("expected");
        // Unlike send(), a feature report keeps its ID byte when no ID is given, with 0 in its
        // place. The explicit length is needed because the literal starts with a zero byte.
        QTest::newRow("zero in front") << -1 << -1 << QByteArray("\x00\x11\x22", 3);
        QTest::newRow("-2 same as -1") << -1 << -2 << QByteArray("\x00\x11\x22", 3);
        QTest::newRow("property id") << 9 << -1 << QByteArray("\x09\x11\x22", 3);
        QTest::newRow("argument id") << 9 << 4 << QByteArray("\x04\x11\x22", 3);
    }

    void sendFeature()
    {
        QFETCH(int, property);
        QFETCH(int, argument);
        QFETCH(QByteArray, expected);
        HIDProxyDesktop proxy;
        proxy.setReportID(property);
        QVERIFY(proxy.setDevice(name));
        QVERIFY(proxy.sendFeature(QByteArray("\x11\x22", 2), argument));
        const QList<FakeUsbEvent> events = fakeusb::events(0);
        // Counts everything since init(), so opening the device must not record an event.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).kind, FakeUsbEvent::FeatureSet);
        QCOMPARE(events.at(0).data, expected);
    }

    void sendFeatureTooLong()
    {
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice(name));
        // 64 bytes plus the ID would make 65. Feature reports are refused whole rather than cut as
        // send() does, and the refused one leaves no event.
        QVERIFY(!proxy.sendFeature(bytes(64, 1), 1));
        QVERIFY(proxy.sendFeature(bytes(63, 1), 1));
        QCOMPARE(fakeusb::events(0).size(), 1);
        QCOMPARE(fakeusb::events(0).at(0).data.size(), 64);
    }

    void waitInput_data()
    {
        QTest::addColumn<int>("reportId");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("first4");
        // The result counts data bytes without the ID: 5 received, 4 returned. With no ID set, the
        // first byte is data and all 5 count.
        QTest::newRow("numbered") << 2 << QByteArray("\x02\x10\x20\x30\x40", 5) << 4 << QByteArray("\x10\x20\x30\x40");
        QTest::newRow("unnumbered") << -1 << QByteArray("\x02\x10\x20\x30\x40", 5) << 5
                                    << QByteArray("\x02\x10\x20\x30");
        // A wait that times out returns 0 and leaves the device open; -1 is kept for a failed
        // read.
        QTest::newRow("nothing") << -1 << QByteArray() << 0 << QByteArray(4, '\0');
    }

    void waitInput()
    {
        QFETCH(int, reportId);
        QFETCH(QByteArray, report);
        QFETCH(int, result);
        QFETCH(QByteArray, first4);
        HIDProxyDesktop proxy;
        proxy.setReportID(reportId);
        QVERIFY(proxy.setDevice(name));
        // The report arrives only once the wait has begun, so waitInput() has to keep the event
        // loop running for this timer to fire.
        if (!report.isEmpty())
            QTimer::singleShot(20, this, [report]() { fakeusb::queueInput(0, report); });
        QCOMPARE(proxy.waitInput(report.isEmpty() ? 30 : 2000), result);
        QCOMPARE(proxy.input(4), first4);
        QVERIFY(proxy.isOpen());
    }

    void failingReadCloses_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::newRow("waitInput") << false;
        QTest::newRow("poll tick") << true;
    }

    void failingReadCloses()
    {
        QFETCH(bool, polling);
        HIDProxyDesktop proxy;
        QVERIFY(proxy.setDevice(name));
        QSignalSpy gone(&proxy, &HIDProxy::disconnected);
        QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
        // Unplugged only after opening, so it is the next read that fails, whichever route makes
        // it.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        if (polling) {
            proxy.setPollInterval(5);
            QVERIFY(gone.wait(2000));
        } else {
            QCOMPARE(proxy.waitInput(2000), -1);
        }
        QCOMPARE(gone.size(), 1);
        QVERIFY(!proxy.isOpen());
        // One change, from the close, whereas a reply time-out signals two.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(proxy.pollTimer(), -1);
    }

    void closeTwiceSignalsOnce()
    {
        HIDProxyDesktop proxy;
        QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
        proxy.close(); // nothing open: nothing emitted
        QCOMPARE(changed.size(), 0);
        QVERIFY(proxy.setDevice(name));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), name);
        proxy.close();
        proxy.close();
        // One signal from opening and one from the first close; the second close finds nothing
        // open and stays silent.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toString(), QString());
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
    }

    void quirksStored()
    {
        HIDProxyDesktop proxy;
        QCOMPARE(proxy.property("quirks").toInt(), int(HIDProxy::QUIRK_NONE));
        // setProperty() returns true only for a declared, writable property, so this checks the
        // declaration as well as the value.
        QVERIFY(proxy.setProperty("quirks", int(HIDProxy::QUIRK_INPUT_VS_FEATURE)));
        QCOMPARE(proxy.quirks(), int(HIDProxy::QUIRK_INPUT_VS_FEATURE));
    }
};

TACHRA2_TEST_MAIN(TestHIDProxy)
#include "tst_hidproxy.moc"
