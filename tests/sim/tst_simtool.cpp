/*
 * Runs the simulator program as a child process and talks to it over real terminals, so that the
 * whole way from command line to reply is tested. Where a device is served, a test first reads the
 * terminal path that the program prints, then sends a command ended by a newline and compares the
 * reply up to its own newline. The remaining tests expect the program to quit by itself with an
 * exit code and an error text.
 */
#include "testmain.h"

#include <QProcess>
#include <QSerialPort>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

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
            // Bytes may already be waiting in the port's buffer; a wait for new ones could then
            // use up the whole timeout for nothing.
            if (port.bytesAvailable() == 0)
                port.waitForReadyRead(int(timeoutMs - t.elapsed()));
            rx += port.readAll();
        }
        // With no newline indexOf() gives -1, which QByteArray::left() takes as length zero, so a
        // timeout yields an empty reply and drops a partial line.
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
        // The empty reply stands for no answer, and also makes servesAFan() use the short timeout.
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
        // kill() only sends the signal; the wait makes sure the child is gone before QProcess is
        // destroyed.
        sim.kill();
        QVERIFY(sim.waitForFinished());
    }

    // --tty serves a terminal that exists already, as the gadget side of a
    // USB serial function: here the slave of a pair whose master stands for
    // the program's /dev/ttyACM0. The terminal is made raw, so the command
    // is not echoed back ahead of the reply.
    void servesAnExistingTerminal()
    {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        // Both calls have to succeed before the slave side can be opened by the program.
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        char name[128];
        QVERIFY(ptsname_r(master, name, sizeof name) == 0);
        QProcess sim;
        sim.start(QStringLiteral(TACHRA2_SIM), QStringList{"fan", "--tty", QString::fromLocal8Bit(name)});
        QVERIFY(sim.waitForStarted());
        QVERIFY(sim.waitForReadyRead(5000));
        // With --tty the printed path is the very name that was passed in.
        QCOMPARE(QString::fromLocal8Bit(sim.readLine()).trimmed(), QString::fromLocal8Bit(name));
        QCOMPARE(::write(master, "I\n", 2), ssize_t(2));
        QByteArray rx;
        QElapsedTimer t;
        t.start();
        while (!rx.contains('\n') && t.elapsed() < 5000) {
            // Polling in slices of 100 ms lets the loop check its 5 second limit even when nothing
            // arrives.
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    rx.append(buf, int(n));
            }
        }
        QCOMPARE(rx.left(rx.indexOf('\n')), QByteArray("INorvane Tachra2 fan emulator 3.2Z"));
        sim.kill();
        QVERIFY(sim.waitForFinished());
        ::close(master);
    }

    void missingTerminal()
    {
        QProcess sim;
        sim.start(QStringLiteral(TACHRA2_SIM), QStringList{"fan", "--tty", "/dev/nonexistent-tty"});
        // There is no kill here: the program has to end by itself within the default 30 seconds of
        // waitForFinished().
        QVERIFY(sim.waitForFinished());
        QCOMPARE(sim.exitCode(), 1);
        QVERIFY(sim.readAllStandardError().contains("/dev/nonexistent-tty"));
    }

    void unknownDevice()
    {
        QProcess sim;
        sim.start(QStringLiteral(TACHRA2_SIM), QStringList{"toaster"});
        QVERIFY(sim.waitForFinished());
        // An unknown device name has its own exit code, 2, apart from the 1 of a terminal that
        // cannot be opened.
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(sim.readAllStandardError().contains("fan"));
    }
};

TACHRA2_TEST_MAIN(TestSimTool)
#include "tst_simtool.moc"
