// The paced request mode of HIDProxy over the fake device: one request out
// at a time, the next ones queued (empty ones dropped) with the report ID
// they were given or the property's, sent when the reply comes in on a poll
// tick; a reply that never comes closes the device.
#include "fakeusb.h"
#include "hidproxydesktop.h"
#include "testmain.h"

#include <QSignalSpy>

class TestHidPacing : public QObject
{
    Q_OBJECT

    static QList<QByteArray> heads(int bytes)
    {
        QList<QByteArray> out;
        for (const QByteArray &r : fakeusb::outputReports(0))
            out << r.left(bytes);
        return out;
    }

private slots:
    void init()
    {
        fakeusb::reset();
        fakeusb::addDevice();
    }

    void queuedUntilTheReply()
    {
        HIDProxyDesktop proxy;
        proxy.setReplyTimeout(5000);
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QSignalSpy replies(&proxy, &HIDProxy::processInRequest);
        proxy.request(QByteArray("A"), 1);
        proxy.request(QByteArray("B"), -1); // no property: no report ID byte
        proxy.request(QByteArray(), 1);     // nothing to send: dropped
        proxy.setReportID(7);
        proxy.request(QByteArray("C"), -1); // the property's ID
        QCOMPARE(heads(2), QList<QByteArray>{QByteArray("\x01"
                                                        "A")});
        proxy.setReportID(-1);
        proxy.setPollInterval(5);
        fakeusb::queueInput(0, QByteArray("\x01reply", 6));
        QVERIFY(replies.wait(3000));
        QTRY_COMPARE(heads(2).size(), 2);
        QCOMPARE(heads(2).at(1), QByteArray("BA")); // B, then what the buffer still held
        fakeusb::queueInput(0, QByteArray("\x01reply", 6));
        QTRY_COMPARE(heads(2).size(), 3);
        QCOMPARE(heads(2).at(2), QByteArray("\x07"
                                            "C"));
        // A report without data bytes still goes out whole.
        QVERIFY(proxy.send(nullptr, 5, 1));
        QCOMPARE(fakeusb::outputReports(0).last().size(), 64);
    }

    // A request queued with an id below -1 goes without a report ID byte
    // even when the property names one.
    void queuedWithoutReportId()
    {
        HIDProxyDesktop proxy;
        proxy.setReplyTimeout(5000);
        proxy.setReportID(7);
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QSignalSpy replies(&proxy, &HIDProxy::processInRequest);
        proxy.request(QByteArray("A"), 1);
        proxy.request(QByteArray("BC"), -2);
        QCOMPARE(fakeusb::outputReports(0).size(), 1);
        proxy.setReportID(-1);
        proxy.setPollInterval(5);
        fakeusb::queueInput(0, QByteArray("\x01reply", 6));
        QVERIFY(replies.wait(3000));
        QTRY_COMPARE(heads(2).size(), 2);
        QCOMPARE(heads(2).at(1), QByteArray("BC"));
        QVERIFY(proxy.awaitingReply());
        proxy.close();
        QVERIFY(!proxy.awaitingReply());
    }

    // A reply time-out switched off while a reply is awaited: closing the
    // device ends the wait, and nothing reports it gone afterwards.
    void timeoutSwitchedOff()
    {
        HIDProxyDesktop proxy;
        proxy.setReplyTimeout(5000);
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QSignalSpy gone(&proxy, &HIDProxy::disconnected);
        proxy.request(QByteArray("A"), 1);
        QVERIFY(proxy.awaitingReply());
        proxy.setReplyTimeout(0);
        proxy.close();
        QVERIFY(!proxy.awaitingReply());
        QCoreApplication::processEvents();
        QCOMPARE(gone.size(), 0);
    }

    // Pacing switched off by the reply's own listener while reports still
    // wait: those go out first, in their order, one per poll tick, and a
    // request made meanwhile waits behind them instead of overtaking.
    void pacingSwitchedOffWithReportsWaiting()
    {
        HIDProxyDesktop proxy;
        proxy.setReplyTimeout(5000);
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        connect(&proxy, &HIDProxy::processInRequest, &proxy, [&proxy] { proxy.setReplyTimeout(0); });
        QSignalSpy replies(&proxy, &HIDProxy::processInRequest);
        proxy.request(QByteArray("A"), 1);
        proxy.request(QByteArray("B"), 1);
        proxy.request(QByteArray("C"), 1);
        proxy.setPollInterval(5);
        fakeusb::queueInput(0, QByteArray("\x01reply", 6));
        QVERIFY(replies.wait(3000));
        // B went out with the reply, unpaced; C still waits.
        QVERIFY(!proxy.awaitingReply());
        QCOMPARE(proxy.pendingCount(), 1);
        proxy.request(QByteArray("D"), 1);
        QTRY_COMPARE(heads(2), (QList<QByteArray>{"\x01"
                                                  "A",
                                                  "\x01"
                                                  "B",
                                                  "\x01"
                                                  "C",
                                                  "\x01"
                                                  "D"}));
        QCOMPARE(proxy.pendingCount(), 0);
        QVERIFY(!proxy.awaitingReply());
    }

    void replyThatNeverComes()
    {
        HIDProxyDesktop proxy;
        proxy.setReplyTimeout(50);
        QVERIFY(proxy.setDevice("0483:5750:NV0001"));
        QSignalSpy gone(&proxy, &HIDProxy::disconnected);
        proxy.request(QByteArray("A"), 1);
        proxy.request(QByteArray("B"), 1);
        QVERIFY(gone.wait(3000));
        QVERIFY(!proxy.isOpen());
        QCOMPARE(fakeusb::outputReports(0).size(), 1); // B went with the device
        QCOMPARE(fakeusb::state(0).openHidHandles, 0);
    }
};

TACHRA2_TEST_MAIN(TestHidPacing)
#include "tst_hidpacing.moc"
