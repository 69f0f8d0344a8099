/*
 * Talks to the simulated fan emulator as a client would, writing command lines to its pty and
 * comparing the reply lines, while setters on the device choose its state or fault. init() starts
 * a new device and then opens a port on its path. Device and port share one thread, so a reply can
 * come only while the event loop runs; nextLine() runs it while waiting. Bytes beyond the returned
 * line stay in rx for the next call.
 */
#include "fandevice.h"
#include "fanprotocol.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QSerialPort>
#include <QSettings>

// The simulated fan emulator, driven over a real serial port on its pty.
class TestFanDevice : public QObject
{
    Q_OBJECT
    FanDevice *dev = nullptr;
    QSerialPort *port = nullptr;
    QByteArray rx;

    // Sends one command line and returns the next non-empty reply line.
    QByteArray ask(const QByteArray &cmd, int timeoutMs = 2000)
    {
        port->write(cmd + '\n');
        port->flush();
        // Lines left in rx by an earlier command are returned first, so a test that leaves replies
        // unread has to clear them itself.
        return nextLine(timeoutMs);
    }
    QByteArray nextLine(int timeoutMs = 2000)
    {
        QElapsedTimer t;
        t.start();
        forever
        {
            int nl;
            while ((nl = rx.indexOf('\n')) >= 0) {
                const QByteArray line = rx.left(nl);
                rx.remove(0, nl + 1);
                if (!line.isEmpty())
                    return line;
            }
            // The device lives on this thread: wait in the event loop, not in the port.
            if (port->bytesAvailable() == 0) {
                // No event is handled between the check for bytes and this line, so the spy cannot
                // miss a signal.
                QSignalSpy ready(port, &QSerialPort::readyRead);
                // Waits only for the time that is left, and at least 1 ms, as the clock may pass
                // the limit between the two readings.
                if (t.elapsed() >= timeoutMs || !ready.wait(int(qMax<qint64>(1, timeoutMs - t.elapsed()))))
                    return QByteArray("<none>");
            }
            rx += port->readAll();
        }
    }

private slots:
    void init()
    {
        rx.clear();
        dev = new FanDevice;
        QVERIFY(dev->start());
        port = new QSerialPort(dev->portPath());
        QVERIFY(port->open(QIODevice::ReadWrite));
    }
    void cleanup()
    {
        // The port is closed before the device behind it goes away.
        delete port;
        delete dev;
    }

    void identification_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("3.2") << "3.2";
        QTest::newRow("3.1") << "3.1";
        QTest::newRow("1.9") << "1.9";
    }
    void identification()
    {
        QFETCH(QString, version);
        dev->setVersion(version);
        QCOMPARE(ask("I"), ("INorvane Tachra2 fan emulator " + version + "Z").toLatin1());
    }

    void replyOverride()
    {
        // The override applies to one command letter: r answers with the fixed text while R still
        // reports the real value. An empty array removes it.
        dev->setReplyOverride('r', "r2147483647");
        QCOMPARE(ask("r"), QByteArray("r2147483647"));
        QCOMPARE(ask("R"), "R" + QByteArray::number(dev->maxRpm()));
        dev->setReplyOverride('r', QByteArray());
        QCOMPARE(ask("r"), "r" + QByteArray::number(dev->currentRpm()));
    }

    void statusFollowsStoredCurve_data()
    {
        QTest::addColumn<double>("duty");
        QTest::addColumn<int>("rpm");
        // Piece from duty 10: 1000 + 30 t^2 - 2 t^3 (the two-point clamped spline to 2000 at 20).
        QTest::newRow("below the first point") << 0.0 << 1000;
        QTest::newRow("midway") << 15.0 << 1500;
        // t = 7.5 gives 1000 + 1687.5 - 843.75 = 1843.75, reported as 1843: the fraction is cut,
        // not rounded.
        QTest::newRow("three quarters") << 17.5 << 1843;
        QTest::newRow("above the last point") << 90.0 << 2000;
    }
    void statusFollowsStoredCurve()
    {
        QFETCH(double, duty);
        QFETCH(int, rpm);
        // Each point holds duty, rpm and the factors of t, t^2 and t^3. At t = 10 the first piece
        // reaches 1000 + 3000 - 2000 = 2000, the second point's rpm.
        dev->setCurve({{10, 1000, 0, 30, -2}, {20, 2000, 0, -30, 0}});
        dev->setDuty(duty);
        dev->setTemperature(27);
        dev->setMillivolts(11950);
        // Three commands in one write must give three replies in the same order.
        port->write("t\nR\nr\n");
        QCOMPARE(nextLine(), QByteArray("t27,11950"));
        QCOMPARE(nextLine(), QByteArray("R2000"));
        QCOMPARE(nextLine(), "r" + QByteArray::number(rpm));
    }

    // Follows a whole curve transfer: W opens it, the K lines bring the points in index order, and
    // A stores them. Lower-case k then reads the points back.
    void curveWriteIsStoredAndReadBack()
    {
        QCOMPARE(ask("L3"), QByteArray("L3"));
        QCOMPARE(ask("W"), QByteArray("W"));
        // Only the first letter is compared, because the rest of the acknowledgement depends on
        // the chosen style.
        QCOMPARE(ask("K00;10;1274.000000;0.000000;21.637389;-3.286537").left(1), QByteArray("K"));
        QCOMPARE(ask("K01;50;6000.000000;0.000000;-16.619133;0.000000").left(1), QByteArray("K"));
        QSignalSpy written(dev, &FanDevice::curveWritten);
        QCOMPARE(ask("A").left(1), QByteArray("A"));
        QCOMPARE(written.count(), 1);
        QCOMPARE(dev->flags(), 3);
        QCOMPARE(dev->curve().size(), 2);
        QCOMPARE(dev->curve().at(1).duty, 50);
        QCOMPARE(ask("L"), QByteArray("L3"));
        QCOMPARE(ask("k00"), QByteArray("k00;10;1274.000000;0.000000;21.637389;-3.286537"));
        QCOMPARE(ask("k01"), QByteArray("k01;50;6000.000000;0.000000;-16.619133;0.000000"));
        // An index past the last point is answered with kxx, which lets a reader find the end of
        // the curve.
        QCOMPARE(ask("k02"), QByteArray("kxx"));
        QCOMPARE(dev->commands().first(), QString("L3"));
        // L3, W, two K lines, A, L and three k lines make nine.
        QCOMPARE(dev->commands().size(), 9);
    }

    void pointOutOfOrderIsRefused()
    {
        const auto before = dev->curve();
        ask("W");
        // Refused by silence: no "K" line that could pass for an acknowledgement.
        QCOMPARE(ask("K01;10;1.0;0;0;0", 300), QByteArray("<none>"));
        ask("A");
        // After a refused point, A must leave the stored curve as it was.
        QCOMPARE(dev->curve(), before);
    }

    void acknowledgementStyles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray line("K00;10;1274.000000;0.000000;21.637389;-3.286537");
        // The same accepted point is acknowledged in three forms that share only the leading K.
        QTest::newRow("index") << int(FanDevice::AckIndex) << QByteArray("K00");
        QTest::newRow("ok") << int(FanDevice::AckOk) << QByteArray("Kok");
        QTest::newRow("echo") << int(FanDevice::AckEcho) << line;
    }
    void acknowledgementStyles()
    {
        QFETCH(int, style);
        QFETCH(QByteArray, reply);
        dev->setAckStyle(FanDevice::AckStyle(style));
        ask("W");
        QCOMPARE(ask("K00;10;1274.000000;0.000000;21.637389;-3.286537"), reply);
    }

    void factoryResetOnlyOnExactLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("resets");
        // The code is derived from the settings here, so the test follows whatever is configured.
        const QByteArray code = FanProtocol::factoryResetCode(QSettings().value(settingskeys::FactoryResetCode));
        QTest::newRow("exact") << "E" + code << true;
        QTest::newRow("no code") << QByteArray("E") << false;
        QTest::newRow("trailing") << "E" + code + "0" << false;
        // Replaces the first character with one that is sure to differ: 1 becomes 2, anything else
        // becomes 1.
        QTest::newRow("wrong digit") << "E" + QByteArray(code).replace(0, 1, code.at(0) == '1' ? "2" : "1") << false;
    }
    void factoryResetOnlyOnExactLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, resets);
        // Curve and flags are moved away from the factory state first, or a reset would not be
        // visible.
        dev->setCurve({{5, 500, 0, 0, 0}, {60, 900, 0, 0, 0}});
        dev->setFlags(2);
        const QByteArray reply = ask(line);
        // A reset is confirmed by echoing the full line; for a refused line the reply must differ,
        // and curve and flags must not be reset.
        QCOMPARE(reply == line, resets);
        QCOMPARE(dev->curve() == FanDevice::factoryCurve(), resets);
        QCOMPARE(dev->flags() == 0, resets);
    }

    void faults()
    {
        dev->setInvalidPointReply(true);
        // A full point has six fields, from index to cubic factor; the faulty reply has three.
        QCOMPARE(ask("k00").split(';').size(), 3);
        dev->setInvalidPointReply(false);

        dev->setGarbage(true);
        QByteArray line = ask("R");
        while (line != "<none>" && !line.startsWith('R'))
            line = nextLine();
        QCOMPARE(line, "R" + QByteArray::number(dev->maxRpm()));
        dev->setGarbage(false);
        // Garbage may be left both in rx and in the port; either would be taken for the next
        // reply.
        rx.clear();
        port->readAll();

        dev->setReplyDelay(300);
        QCOMPARE(ask("R", 100), QByteArray("<none>"));
        // The late answer is taken out here, or the next ask() would receive it as its own.
        QCOMPARE(nextLine(1000).left(1), QByteArray("R"));
        dev->setReplyDelay(0);

        dev->setSilent(true);
        QCOMPARE(ask("I", 300), QByteArray("<none>"));
        // A silent device still records what it hears, so only the answer is missing.
        QCOMPARE(dev->commands().last(), QString("I"));
    }

    void bootloaderGoesSilent()
    {
        port->write("D\n");
        // D is sent without waiting for a reply, so the change of state has to be awaited.
        QTRY_VERIFY(dev->inBootloader());
        QCOMPARE(ask("I", 300), QByteArray("<none>"));
    }

    void unplugEndsTheLine()
    {
        QVERIFY(dev->portPath().startsWith("/dev/pts/"));
        dev->unplug();
        port->write("I\n");
        QCOMPARE(nextLine(300), QByteArray("<none>"));
        // The line written after unplugging must not reach the device at all.
        QVERIFY(dev->commands().isEmpty());
    }
};

TACHRA2_TEST_MAIN(TestFanDevice)
#include "tst_fandevice.moc"
