// The console on its Status page, polling a simulated fan emulator that runs
// in its own process: what does waiting cost?

#include "benches.h"
#include "benchutil.h"
#include "nvtachra.h"
#include "settingskeys.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QProcess>
#include <QSerialPort>
#include <QSettings>
#include <QTimer>

namespace bench {

namespace {

void waitMs(int ms)
{
    // A plain sleep would stop the window's timers and serial port, which live on this thread.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Returns 1 when the setup fails; a missed goal shows in the row and still returns 0.
int pollBench(int seconds)
{
    const QString figure = QStringLiteral("CPU polling the console's Status page, %1 s").arg(seconds);
    QProcess sim;
    sim.setProgram(QStringLiteral(TACHRA2_SIM_PATH));
    sim.setArguments({QStringLiteral("fan")});
    // Errors go straight to the terminal, leaving standard output for the line with the port name.
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        row(figure, 0, QString(), 0, 0, QStringLiteral("-"), false, QStringLiteral("simulator did not start"));
        return 1;
    }
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
    qputenv("TACHRA2_EXTRA_PORTS", port.toLocal8Bit());
    QSettings().setValue(settingskeys::Port, port);

    int replies = 0;
    {
        // The enclosing block destroys the window before the simulator is killed, so the port does
        // not vanish under an open console.
        NVTachRA window;
        window.show();
        auto *connectButton = window.findChild<QAbstractButton *>(QStringLiteral("connectButton"));
        auto *serial = window.findChild<QSerialPort *>();
        if (!connectButton || !serial) {
            row(figure, 0, QString(), 0, 0, QStringLiteral("-"), false, QStringLiteral("console widgets not found"));
            return 1;
        }
        // Counts read notifications, not whole replies: one that arrives in two pieces counts
        // twice.
        QObject::connect(serial, &QSerialPort::readyRead, [&replies] { ++replies; });
        waitMs(500); // the port list fills in
        connectButton->click();
        waitMs(3000); // identification and the first poll
        const int before = replies;
        const bool idle = window.state() == NVTachRA::S_Idle;
        // Covers this process alone; the simulator's CPU time is not in it.
        const CpuUse start = CpuUse::self();
        QElapsedTimer clock;
        clock.start();
        waitMs(seconds * 1000);
        const CpuUse used = CpuUse::self() - start;
        const double wall = clock.nsecsElapsed() / 1e9;
        replies -= before;
        // For example, 0.3 s of CPU over 60 s is 0.5 % of a core.
        const double cpu = used.seconds / wall * 100;
        // A console that never polled would meet the CPU goal with ease, so reads are required
        // too: at least 60 / 2 - 1 = 29 for 60 s. Below 4 s the threshold drops to zero or less.
        const bool polled = idle && replies >= seconds / 2 - 1;
        row(figure, cpu, QStringLiteral("% core"), 0, 0, QStringLiteral("<= 1 %"), cpu <= 1 && polled,
            polled ? QStringLiteral("%1 reply reads, %2 wakeups/s")
                         .arg(replies)
                         .arg(used.voluntarySwitches / wall, 0, 'f', 1)
                   : QStringLiteral("the console did not poll (%1 reply reads)").arg(replies));
    }
    sim.kill();
    sim.waitForFinished(2000);
    return 0;
}

} // namespace bench
