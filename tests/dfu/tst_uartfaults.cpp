// The UART worker when the line fails it: a restart asked for after the
// line was hung up, and a command that arrives while another one still
// waits for the device's reply (the line is busy: the newcomer is refused
// without a byte sent, and both commands end once).
#include "uartbench.h"

class tst_UartFaults : public QObject
{
    Q_OBJECT

private slots:
    void restartOnALineThatIsGone()
    {
        UartBench b;
        QVERIFY(b.start({device()}));
        QVERIFY(b.connect(16));
        b.bus.hangUp();
        b.h->call("reboot", Q_ARG(int, 5));
        QVERIFY(!b.h->waitDone());
        QCOMPARE(b.h->finishedCount(), 1);
        QCOMPARE(b.h->errorTexts(), QStringList{"Reboot request failure"});
        QCOMPARE(b.bus.device(16)->lastRestart(), -1);
    }

    void commandWhileTheLineIsBusy()
    {
        UartBench b;
        QVERIFY(b.start({device()}));
        QVERIFY(b.connect(16));
        b.h->worker()->setPauseScale(0);
        // The device stops answering: the status request waits for its reply.
        b.bus.device(16)->config().silent = true;
        b.bus.clearLog();
        QSignalSpy ended(b.h.get(), &WorkerHarness::finished);
        b.h->call("getstatus");
        QTRY_VERIFY_WITH_TIMEOUT(!b.bus.frames().isEmpty(), 3000);
        QMetaObject::invokeMethod(b.h->worker(), "eeprom_erase", Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
        // The newcomer ends first, inside the wait of the other.
        QCOMPARE(ended.at(0).at(0).toInt(), int(hiddfu_worker::EraseEEPROM));
        QCOMPARE(ended.at(0).at(1).toBool(), false);
        QCOMPARE(ended.at(1).at(0).toInt(), int(hiddfu_worker::Status));
        QCOMPARE(ended.at(1).at(1).toBool(), false);
        QCOMPARE(b.h->errorTexts(), (QStringList{"GET_STATUS", "Status request error"}));
        // Only the first status request went out.
        QCOMPARE(b.bus.frames().size(), 1);
        QCOMPARE(b.bus.device(16)->configErases(), 0);
    }
};

TACHRA2_TEST_MAIN(tst_UartFaults)
#include "tst_uartfaults.moc"
