#include "testmain.h"

#include <QProcess>
#include <QSerialPort>

// The tachra2-sim program: serves a fan emulator on the pty it prints.
class TestSimTool : public QObject
{
    Q_OBJECT

    static QByteArray ask(QSerialPort &port, const QByteArray &cmd, int timeoutMs)
    {
        port.write(cmd + '\n');
        QByteArray rx;
        QElapsedTimer t;
        t.start();
        while (!rx.contains('\n') && t.elapsed() < timeoutMs) {
            if (port.bytesAvailable() == 0)
                port.waitForReadyRead(int(timeoutMs - t.elapsed()));
            rx += port.readAll();
        }
        return rx.left(rx.indexOf('\n'));
    }

private slots:
    void servesAFan_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("default version") << QStringList{} << QByteArray("I")
                                         << QByteArray("INorvane Tachra2 fan emulator 3.2Z");
        QTest::newRow("chosen version") << QStringList{"--version", "3.1"} << QByteArray("I")
                                        << QByteArray("INorvane Tachra2 fan emulator 3.1Z");
        QTest::newRow("broken points") << QStringList{"--invalid-point"} << QByteArray("k00")
                                       << QByteArray("k00;20;1200.000000");
        QTest::newRow("duty") << QStringList{"--duty", "100"} << QByteArray("r") << QByteArray("r4800");
        QTest::newRow("silent") << QStringList{"--silent"} << QByteArray("I") << QByteArray();
    }
    void servesAFan()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QProcess sim;
        sim.start(QStringLiteral(TACHRA2_SIM), QStringList{"fan"} + options);
        QVERIFY(sim.waitForStarted());
        QVERIFY(sim.waitForReadyRead(5000));
        const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QSerialPort port(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        // A silent device is given a short while to prove it stays silent.
        QCOMPARE(ask(port, command, reply.isEmpty() ? 300 : 3000), reply);
        sim.kill();
        QVERIFY(sim.waitForFinished());
    }

    void unknownDevice()
    {
        QProcess sim;
        sim.start(QStringLiteral(TACHRA2_SIM), QStringList{"toaster"});
        QVERIFY(sim.waitForFinished());
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(sim.readAllStandardError().contains("fan"));
    }
};

TACHRA2_TEST_MAIN(TestSimTool)
#include "tst_simtool.moc"
