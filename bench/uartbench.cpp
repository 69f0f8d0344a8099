// UART flash through the real updater window, runner and UART worker, over
// a pseudo-terminal to the simulated bootloader running in its own process
// and pacing every byte at the line rate.

#include "benches.h"
#include "flashdriver.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace bench {

namespace {

constexpr int ImageSize = 64 * 1024;
constexpr int Baud = 115200;
constexpr int Block = 248;
constexpr int EraseMs = 120; // over before the first poll: one erase poll
constexpr int WriteMs = 5;

// Bytes on the line of a frame with this payload: start, length, address, checksum.
constexpr int frameBytes(int payload)
{
    return payload + 4;
}

// One flash against a fresh simulator process; false with `why` on failure.
bool flashOnce(FlashResult *r, QString *why)
{
    QProcess sim;
    sim.setProgram(QStringLiteral(TACHRA2_SIM_PATH));
    sim.setArguments({QStringLiteral("uart-boot"), QStringLiteral("--pace"), QStringLiteral("--baud"),
                      QString::number(Baud), QStringLiteral("--capacity"), QString::number(ImageSize),
                      QStringLiteral("--erase-ms"), QString::number(EraseMs), QStringLiteral("--write-ms"),
                      QString::number(WriteMs)});
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        *why = QStringLiteral("simulator did not start");
        return false;
    }
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
    qputenv("TACHRA2_EXTRA_PORTS", port.toLocal8Bit());

    QTemporaryDir dir;
    const QString package = writePackage(dir.filePath(QStringLiteral("uart.dfu")), patternImage(ImageSize));
    FlashTarget target;
    target.transport = QStringLiteral("rs485");
    target.port = port;
    target.baudrate = Baud;
    target.address = 16;
    *r = runFlash(target, package);
    sim.kill();
    sim.waitForFinished(2000);
    if (!r->ok || !r->errors.isEmpty()) {
        *why = QStringLiteral("flash failed: ") + r->errors.join(QStringLiteral("; "));
        return false;
    }
    return true;
}

} // namespace

int uartBench(int repeat)
{
    QList<FlashResult> runs;
    for (int i = 0; i < repeat; ++i) {
        FlashResult one;
        QString why;
        if (!flashOnce(&one, &why)) {
            row(QStringLiteral("UART flash, 64 KiB at 115200 bit/s"), 0, QString(), 0, 0, QStringLiteral("-"), false,
                why);
            return 1;
        }
        runs << one;
    }
    // The run of median duration: a neighbour's load on a shared machine
    // shows in one run, not in the middle one.
    std::sort(runs.begin(), runs.end(),
              [](const FlashResult &a, const FlashResult &b) { return a.seconds < b.seconds; });
    const FlashResult &r = runs.at(runs.size() / 2);
    r.trace.write(outPath(QStringLiteral("uart.dat")));

    // What the protocol itself needs: the 500 ms erase pause and one 100 ms
    // erase poll, a 50 ms wait after every block, and the line time of the
    // frames. A status exchange is a 1-byte request and a 15-byte reply.
    const int blocks = (ImageSize - Block + Block - 1) / Block + 1;
    const double byteSec = 10.0 / Baud;
    const int exchange = frameBytes(1) + frameBytes(15);
    const int setAddress = frameBytes(6);
    const double pauses = 0.500 + 0.100 + blocks * 0.050;
    const qint64 dataBytes = qint64(ImageSize) + qint64(blocks) * frameBytes(1);
    const qint64 allBytes =
        frameBytes(2) + exchange + 2 * (setAddress + exchange) + dataBytes + qint64(blocks) * exchange;
    const double sumFloor = pauses + allBytes * byteSec;
    // The port's write returns once the bytes are queued, so a data frame
    // goes out during the 50 ms wait that follows it (it needs 22 ms plus the
    // device's 5 ms write); only the frames the program waits on are in
    // series with the pauses.
    const double dataOverlap = qMax(0.0, frameBytes(1 + Block) * byteSec + WriteMs / 1000.0 - 0.050);
    const double pathFloor =
        pauses + (exchange + 2 * (setAddress + exchange) + qint64(blocks) * exchange) * byteSec + blocks * dataOverlap;
    row(QStringLiteral("UART flash, 64 KiB, vs critical path"), r.seconds, QStringLiteral("s"), pathFloor,
        r.seconds / pathFloor, QStringLiteral("<= 1.03"), r.seconds / pathFloor <= 1.03,
        QStringLiteral("%1 blocks; pauses %2 s + waited-on frames").arg(blocks).arg(pauses, 0, 'f', 2));
    row(QStringLiteral("UART flash, 64 KiB, vs every frame + pauses"), r.seconds, QStringLiteral("s"), sumFloor,
        r.seconds / sumFloor, QStringLiteral("<= 1.03"), r.seconds / sumFloor <= 1.03,
        QStringLiteral("%1 bytes on the line").arg(allBytes));
    const double cpu = r.cpu.seconds / r.seconds * 100;
    row(QStringLiteral("CPU during a UART flash"), cpu, QStringLiteral("% core"), 0, 0,
        QStringLiteral("<= 5 % (no busy loop)"), cpu <= 5,
        QStringLiteral("%1 wakeups/s").arg(r.cpu.voluntarySwitches / r.seconds, 0, 'f', 0));
    row(QStringLiteral("GUI longest tick gap, UART flash"), r.longestGapMs, QStringLiteral("ms"), 0, 0,
        QStringLiteral("<= 30 ms"), r.longestGapMs <= 30);
    return 0;
}

} // namespace bench
