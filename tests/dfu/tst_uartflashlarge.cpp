#include "uartbench.h"

// A whole 64 KiB image through the line: 265 blocks, each confirmed by the
// device's status before the next.
class tst_UartFlashLarge : public QObject
{
    Q_OBJECT
private slots:
    void fullCapacityImage();
};

void tst_UartFlashLarge::fullCapacityImage()
{
    UartBench b;
    UartBootConfig c;
    c.address = 42;
    c.capacity = 65536;
    c.eraseMs = 50;
    c.writeMs = 1;
    QVERIFY(b.start({c}));
    QVERIFY(b.connect(42));
    const QByteArray image = testImage(65536, 99);
    b.h->call("flash", Q_ARG(QString, b.package(image)));
    QVERIFY(b.h->waitDone(60000));
    QCOMPARE(b.h->finishedCount(), 1);
    QVERIFY(b.h->errorTexts().isEmpty());
    QCOMPARE(b.bus.device(42)->image(), image);

    // Progress climbs block by block and never goes back.
    const QList<int> p = b.h->progressValues();
    QCOMPARE(p.size(), 1 + (65536 - 248 + 247) / 248 + 1);
    for (int i = 1; i < p.size(); ++i)
        QVERIFY(p.at(i) >= p.at(i - 1));
    QCOMPARE(p.last(), 100);
    QCOMPARE(p.at(p.size() - 2), 100); // body done: 65288 of 65536 bytes rounds to 100

    // Every data frame carries a full block but the last of the body.
    int short_ = 0;
    for (const QByteArray &cmd : b.commands())
        if (cmd.startsWith('\x02') && cmd.size() != 249)
            ++short_;
    QCOMPARE(short_, 1);
}

TACHRA2_TEST_MAIN(tst_UartFlashLarge)
#include "tst_uartflashlarge.moc"
