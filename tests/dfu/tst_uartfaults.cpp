// The UART worker when the line fails it: a restart asked for after the
// line was hung up, the adapter pulled out between a reply and the next
// request, and a command that arrives while another one still waits for
// the device's reply (the line is busy: the newcomer is refused without a
// byte sent, and both commands end once).
#include "dfuerrortext.h"
#include "uartbench.h"
#include "uartbootproto.h"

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

    // The reply the worker waits for arrives, and its next request finds
    // the line gone: the command ends once with the step it failed at, and
    // what the device holds is what the user is told.
    void lineGoneBeforeTheNextRequest_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("eraseAnnounced");
        QTest::addColumn<int>("erases");
        QTest::addColumn<char>("imageByte");
        // The package's board and size checked against the device and the
        // device found idle (three status requests); the erase never leaves.
        QTest::newRow("erase") << "flash" << uartproto::statusRequest() << 3 << "erase" << false << 0 << char(0xA5);
        // Erased, the second block's offset set and confirmed; its data
        // never leaves: the old firmware is gone, the new one not there.
        QTest::newRow("data") << "flash" << uartproto::setAddressRequest(uartproto::BlockSize).left(2) << 1
                              << "data transfer" << true << 1 << char(0xFF);
        QTest::newRow("configuration erase")
            << "eeprom_erase" << QByteArray() << 0 << "prepare storage cleanup" << false << 0 << char(0xA5);
    }

    void lineGoneBeforeTheNextRequest()
    {
        QFETCH(QString, slot);
        QFETCH(QByteArray, after);
        QFETCH(int, count);
        QFETCH(QString, error);
        QFETCH(bool, eraseAnnounced);
        QFETCH(int, erases);
        QFETCH(char, imageByte);
        UartBench b;
        QVERIFY(b.start({device()}));
        QVERIFY(b.connect(16));
        b.h->worker()->setPauseScale(0);
        UartBootDevice *d = b.bus.device(16);
        d->config().lineFailAfter = after;
        d->config().lineFailCount = count;
        QSignalSpy hungUp(&b.bus, &UartBootBus::hungUp);
        b.bus.clearLog();
        if (slot == QLatin1String("flash"))
            b.h->call("flash", Q_ARG(QString, b.package(testImage(600))));
        else
            b.h->call("eeprom_erase");
        QVERIFY(!b.h->waitDone(10000));
        QCOMPARE(b.h->finishedCount(), 1);
        QCOMPARE(b.h->errorTexts(), QStringList{error});
        const auto errors = b.h->of('e');
        QCOMPARE(errors.first().code, int(hiddfu_worker::ERR_COMM));
        QCOMPARE(dfuErrorText(errors.first().code, errors.first().param), "Communication error: " + error);
        bool announced = false;
        for (const auto &e : b.h->of('i'))
            announced = announced || e.param.toString() == QLatin1String("Erasing...");
        QCOMPARE(announced, eraseAnnounced);
        // The device got nothing after the reply the worker read.
        QVERIFY(!b.bus.frames().isEmpty());
        QCOMPARE(b.bus.frames().last().payload, uartproto::statusRequest());
        QCOMPARE(d->eraseCount(), erases);
        QCOMPARE(d->configErases(), 0);
        QCOMPARE(d->image().at(uartproto::BlockSize), imageByte);
        QCOMPARE(d->image().at(0), imageByte);
        // The line is gone for good: the next command says so at once.
        QVERIFY(hungUp.size() == 1 || hungUp.wait(6000));
        b.h->call("getstatus");
        QVERIFY(!b.h->waitDone(5000));
        QCOMPARE(b.h->errorTexts(), QStringList{"Status request error"});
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
        QSignalSpy ended(b.h.get(), &WorkerRecorder::ended);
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
