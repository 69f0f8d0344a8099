// USB flash through the real updater window, runner, worker and desktop
// backend, linked to the simulated bootloader of the fake hidapi/libusb.
//
// The program's own time is read in the worker's thread: the fake stamps
// every device call with the moment the worker entered it and the moment it
// got control back, so the gaps between one call and the next are what the
// worker spent on its own, whatever the GUI thread did with the progress
// signals meanwhile.

#include "benches.h"
#include "fakeusb.h"
#include "flashdriver.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace bench {

namespace {

constexpr int ImageSize = 128 * 1024;
constexpr int RealisticImageSize = 32 * 1024;
constexpr double BusFloorUs = 2000; // one output report plus one feature transfer at full speed
constexpr double OwnGoalUs = 0.02 * BusFloorUs;
constexpr int OutputUs = 1000;
constexpr int FeatureUs = 1000;
constexpr int BulkUs = 1000;
constexpr int ReportBytes = 56;
constexpr int ChunkBytes = 512;
// A gap this long holds one of the prescribed pauses (50 ms after a busy
// block, 100 ms in the erase), not the program's own work.
constexpr double PauseGapUs = 20000;

// A small flash part of the kind these bootloaders run on: a 1 KiB page
// erases in 20 ms, a byte programs in 26 us (a 56-byte report in 1.5 ms, a
// 512-byte chunk in 13 ms), and the first status read after every block
// still shows it busy.
FakeUsbDeviceConfig realisticDevice(bool fast)
{
    FakeUsbDeviceConfig c;
    c.capacity = RealisticImageSize;
    c.fast = fast;
    c.outputMicros = OutputUs;
    c.featureMicros = FeatureUs;
    c.bulkMicros = BulkUs;
    c.erasePageMicros = 20000;
    c.programNanosPerByte = 26000;
    c.eraseBusyReads = 1;
    c.writeBusyReads = 1;
    c.bulkBusyReads = 1;
    return c;
}

struct WireCount
{
    int dataReports = 0;
    int commandReports = 0;
    int featureReads = 0;
    int bulkChunks = 0; // zero-length packets left out
    int bulkZlps = 0;
    int erasePolls = 0; // status reads between the erase command and the first set-address
    double busSeconds = 0;
};

bool isCommand(const FakeUsbEvent &e, int code)
{
    return e.kind == FakeUsbEvent::Output && e.data.startsWith('\x01') && e.data.size() > 1 &&
           quint8(e.data.at(1)) == code;
}

WireCount countWire(const QList<FakeUsbEvent> &events, const FakeUsbDeviceConfig &c)
{
    WireCount w;
    enum { Before, Erasing, After } phase = Before;
    for (const FakeUsbEvent &e : events) {
        switch (e.kind) {
        case FakeUsbEvent::Output:
            if (e.data.startsWith('\x02')) {
                ++w.dataReports;
            } else {
                ++w.commandReports;
                if (isCommand(e, 2) && phase == Before)
                    phase = Erasing;
                else if (isCommand(e, 1) && phase == Erasing)
                    phase = After;
            }
            w.busSeconds += c.outputMicros / 1e6;
            break;
        case FakeUsbEvent::FeatureGet:
        case FakeUsbEvent::FeatureSet:
            ++w.featureReads;
            if (phase == Erasing)
                ++w.erasePolls;
            w.busSeconds += c.featureMicros / 1e6;
            break;
        case FakeUsbEvent::BulkOut:
            if (e.data.isEmpty())
                ++w.bulkZlps;
            else
                ++w.bulkChunks;
            w.busSeconds += c.bulkMicros / 1e6;
            break;
        default:
            break;
        }
    }
    return w;
}

// Spread of a set of per-block figures.
struct Spread
{
    int n = 0;
    double mean = 0, median = 0, p95 = 0, max = 0;
};

Spread spreadOf(QVector<double> v)
{
    Spread s;
    s.n = v.size();
    if (v.isEmpty())
        return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = sum / v.size();
    s.median = v.at(v.size() / 2);
    s.p95 = v.at(std::min(v.size() - 1, int(std::ceil(v.size() * 0.95)) - 1));
    s.max = v.last();
    return s;
}

QString spreadText(const Spread &s)
{
    return QStringLiteral("median %1, p95 %2, max %3 us over %4 blocks")
        .arg(s.median, 0, 'f', 1)
        .arg(s.p95, 0, 'f', 1)
        .arg(s.max, 0, 'f', 0)
        .arg(s.n);
}

// The worker's own time per block of the writing phase (from the first
// set-address after the erase): every gap between two device calls that
// holds no prescribed pause, summed per block, a block starting with its
// data transfer. The gaps that hold a pause give what each pause took
// beyond its prescribed 50 ms.
struct OwnTime
{
    QVector<double> perBlockUs;
    QVector<double> pauseOverUs;
    bool stamped = true;
};

OwnTime ownTime(const QList<FakeUsbEvent> &events)
{
    OwnTime t;
    int from = -1;
    bool erased = false;
    for (int i = 0; i < events.size() && from < 0; ++i) {
        if (isCommand(events.at(i), 2))
            erased = true;
        else if (erased && isCommand(events.at(i), 1))
            from = i;
    }
    if (from < 0)
        return t;
    double block = -1;
    for (int i = from + 1; i < events.size(); ++i) {
        const FakeUsbEvent &prev = events.at(i - 1);
        const FakeUsbEvent &e = events.at(i);
        if (!prev.endNs || !e.beginNs) {
            t.stamped = false;
            return t;
        }
        const bool startsBlock = (e.kind == FakeUsbEvent::Output && e.data.startsWith('\x02')) ||
                                 (e.kind == FakeUsbEvent::BulkOut && !e.data.isEmpty());
        if (startsBlock) {
            if (block >= 0)
                t.perBlockUs << block;
            block = 0;
        }
        const double gapUs = (e.beginNs - prev.endNs) / 1e3;
        if (gapUs >= PauseGapUs)
            t.pauseOverUs << gapUs - 50000;
        else if (block >= 0)
            block += gapUs;
    }
    if (block >= 0)
        t.perBlockUs << block;
    return t;
}

// What the protocol needs for one wait on the device, in microseconds, when
// the program itself costs nothing: status reads (each `featureUs` on the
// bus), `pauseMs` apart and, unless `readFirst`, the first after a pause too,
// until one shows the device done. The device shows busy for its first
// `busyReads` reads and until `busyUs` after the block.
double waitFloorUs(bool readFirst, int pauseMs, int busyReads, double busyUs, double featureUs)
{
    double t = readFirst ? 0 : pauseMs * 1000.0;
    for (int reads = 0;; ++reads) {
        const bool busy = reads < busyReads || t < busyUs;
        t += featureUs;
        if (!busy)
            return t;
        t += pauseMs * 1000.0;
    }
}

// The whole flash as the protocol and the device need it: the ready check,
// the erase and its polls, the set-address steps and every block with the
// status reads that the device's busy time calls for.
double flashFloorSeconds(const FakeUsbDeviceConfig &c, int length)
{
    const double O = c.outputMicros, F = c.featureMicros, B = c.bulkMicros;
    const int page = std::max(c.pageSize, 1);
    const double eraseUs = double((length + page - 1) / page) * c.erasePageMicros;
    double us = F + O + waitFloorUs(false, 100, c.eraseBusyReads, eraseUs, F);
    const double addressStep = O + waitFloorUs(true, 50, 0, 0, F);
    if (!c.fast) {
        const int reports = (length + ReportBytes - 1) / ReportBytes;
        const double block = O + waitFloorUs(true, 50, c.writeBusyReads, ReportBytes * c.programNanosPerByte / 1e3, F);
        us += (length > ReportBytes ? 2 : 1) * addressStep + reports * block;
    } else {
        const int chunks = (length + ChunkBytes - 1) / ChunkBytes;
        // A full chunk ends with a zero-length packet.
        const double transfer = B * (ChunkBytes % c.maxPacket == 0 ? 2 : 1);
        const double block =
            transfer + waitFloorUs(false, 50, c.bulkBusyReads, ChunkBytes * c.programNanosPerByte / 1e3, F);
        // Before the first chunk goes, one more block wait.
        us += (length > ChunkBytes ? 2 : 1) * addressStep + chunks * block + waitFloorUs(false, 50, 0, 0, F);
    }
    return us / 1e6;
}

struct UsbRun
{
    FlashResult flash;
    QList<FakeUsbEvent> events;
    WireCount wire;
};

UsbRun flashOnce(const FakeUsbDeviceConfig &config, const QString &package, int length)
{
    fakeusb::reset();
    fakeusb::addDevice(config);
    UsbRun run;
    FlashTarget target;
    target.products = QStringList{config.product};
    // The events of the search and the package check are not the flash's.
    run.flash = runFlash(target, package, [] { fakeusb::clearEvents(0); });
    run.events = fakeusb::events(0);
    run.wire = countWire(run.events, config);
    if (run.flash.ok && fakeusb::state(0).image.left(length) != patternImage(length))
        run.flash.errors << QStringLiteral("image on the device differs");
    return run;
}

// A shared machine has its moments; the median of a few runs is what the
// program does, not what a neighbour's build did to it.
UsbRun medianRun(const FakeUsbDeviceConfig &config, const QString &package, int length, int repeat,
                 const QString &traceFile = QString())
{
    QList<UsbRun> runs;
    for (int i = 0; i < repeat; ++i) {
        runs << flashOnce(config, package, length);
        if (!runs.last().flash.ok || !runs.last().flash.errors.isEmpty())
            return runs.last();
    }
    std::sort(runs.begin(), runs.end(),
              [](const UsbRun &a, const UsbRun &b) { return a.flash.seconds < b.flash.seconds; });
    const UsbRun &mid = runs.at(runs.size() / 2);
    if (!traceFile.isEmpty())
        mid.flash.trace.write(outPath(traceFile));
    return mid;
}

bool reportFailure(const QString &what, const UsbRun &r)
{
    if (r.flash.ok && r.flash.errors.isEmpty())
        return false;
    row(what, 0, QString(), 0, 0, QStringLiteral("-"), false,
        QStringLiteral("flash failed: ") + r.flash.errors.join(QStringLiteral("; ")));
    return true;
}

// The worker's own time per block against the goal. Too few blocks or
// missing stamps is not a measurement, and says so instead of a figure.
void ownTimeRow(const QString &figure, const UsbRun &r, const QString &device)
{
    const OwnTime own = ownTime(r.events);
    const Spread s = spreadOf(own.perBlockUs);
    if (!own.stamped || s.n < 10) {
        row(figure, 0, QString(), 0, 0, QStringLiteral("<= 0.02 (40 us)"), false,
            QStringLiteral("NOT MEASURED: %1")
                .arg(own.stamped ? QStringLiteral("%1 blocks").arg(s.n)
                                 : QStringLiteral("device calls without stamps")));
        return;
    }
    row(figure, s.mean, QStringLiteral("us"), BusFloorUs, s.mean / BusFloorUs, QStringLiteral("<= 0.02 (40 us)"),
        s.mean <= OwnGoalUs, QStringLiteral("mean in the worker, %1; %2").arg(spreadText(s), device));
}

void pauseRow(const QString &figure, const UsbRun &r, const PauseCost &idle)
{
    const Spread s = spreadOf(ownTime(r.events).pauseOverUs);
    if (s.n == 0)
        return;
    info(figure, s.median, QStringLiteral("us"),
         QStringLiteral("median of %1 pauses, p95 %2 us; on an idle thread %3 us")
             .arg(s.n)
             .arg(s.p95, 0, 'f', 0)
             .arg(idle.lateMs * 1000, 0, 'f', 0));
}

void wholeFlashRow(const QString &figure, const UsbRun &r, const FakeUsbDeviceConfig &c, int length,
                   const QString &note)
{
    const double floor = flashFloorSeconds(c, length);
    row(figure, r.flash.seconds, QStringLiteral("s"), floor, r.flash.seconds / floor, QStringLiteral("<= 1.05"),
        r.flash.seconds / floor <= 1.05, note + QStringLiteral("; %1 status reads").arg(r.wire.featureReads));
}

void windowRows(const QString &what, const UsbRun &r, int blocks, bool cpuRow = true)
{
    row(QStringLiteral("GUI longest tick gap, %1").arg(what), r.flash.longestGapMs, QStringLiteral("ms"), 0, 0,
        QStringLiteral("<= 30 ms"), r.flash.longestGapMs <= 30);
    // With a device that answers at once the worker never waits: its CPU
    // share says nothing about busy loops.
    if (!cpuRow)
        return;
    const double cpu = r.flash.cpu.seconds / r.flash.seconds * 100;
    const double guiUs = (r.flash.cpu.seconds - r.flash.workerCpuSeconds) / blocks * 1e6;
    row(QStringLiteral("CPU during a %1").arg(what), cpu, QStringLiteral("% core"), 0, 0,
        QStringLiteral("<= 5 % (no busy loop)"), cpu <= 5,
        QStringLiteral("%1 s; the GUI thread %2 us per block").arg(r.flash.seconds, 0, 'f', 1).arg(guiUs, 0, 'f', 0));
}

} // namespace

int usbBench(int repeat)
{
    QTemporaryDir dir;
    const QString package = writePackage(dir.filePath(QStringLiteral("usb.dfu")), patternImage(ImageSize));
    const QString smallPackage =
        writePackage(dir.filePath(QStringLiteral("usb-small.dfu")), patternImage(RealisticImageSize));
    const PauseCost idlePause = pauseCost(50, 40);

    FakeUsbDeviceConfig ideal;
    ideal.capacity = ImageSize;
    ideal.writeBusyReads = 0;
    ideal.bulkBusyReads = 0;

    // 1. Report path, device answering at once: the program's own cost.
    {
        const UsbRun r = medianRun(ideal, package, ImageSize, repeat);
        if (!reportFailure(QStringLiteral("USB report path, own time per report"), r)) {
            ownTimeRow(QStringLiteral("USB report path, own time per 56-byte report, instant device"), r,
                       QStringLiteral("instant device"));
            windowRows(QStringLiteral("USB report-path flash, instant device"), r, r.wire.dataReports, false);
        }
    }
    // 2. Fast path, device answering at once: all but the 50 ms block waits.
    {
        FakeUsbDeviceConfig c = ideal;
        c.fast = true;
        const UsbRun r = medianRun(c, package, ImageSize, repeat);
        if (!reportFailure(QStringLiteral("USB fast path, own time per chunk"), r)) {
            ownTimeRow(QStringLiteral("USB fast path, own time per 512-byte chunk, instant device"), r,
                       QStringLiteral("instant device"));
            pauseRow(QStringLiteral("USB fast path, each 50 ms block wait beyond 50 ms"), r, idlePause);
            windowRows(QStringLiteral("USB fast-path flash, instant device"), r, r.wire.bulkChunks);
        }
    }
    // 3. Report path with the bus timing: the whole flash against what the
    //    bus and the prescribed pauses take by themselves.
    {
        FakeUsbDeviceConfig c = ideal;
        c.outputMicros = OutputUs;
        c.featureMicros = FeatureUs;
        const UsbRun r = medianRun(c, package, ImageSize, repeat, QStringLiteral("usb-report.dat"));
        if (!reportFailure(QStringLiteral("USB report path, 128 KiB with bus timing"), r)) {
            wholeFlashRow(QStringLiteral("USB report path, 128 KiB, bus timing"), r, c, ImageSize,
                          QStringLiteral("%1 reports").arg(r.wire.dataReports + r.wire.commandReports));
            ownTimeRow(QStringLiteral("USB report path, own time per report, bus timing"), r,
                       QStringLiteral("bus timing"));
            windowRows(QStringLiteral("USB report-path flash, bus timing"), r, r.wire.dataReports);
        }
    }
    // 4. Fast path with the bus timing.
    {
        FakeUsbDeviceConfig c = ideal;
        c.fast = true;
        c.outputMicros = OutputUs;
        c.featureMicros = FeatureUs;
        c.bulkMicros = BulkUs;
        const UsbRun r = medianRun(c, package, ImageSize, repeat, QStringLiteral("usb-fast.dat"));
        if (!reportFailure(QStringLiteral("USB fast path, 128 KiB with bus timing"), r)) {
            wholeFlashRow(QStringLiteral("USB fast path, 128 KiB, bus timing"), r, c, ImageSize,
                          QStringLiteral("%1 chunks").arg(r.wire.bulkChunks));
            ownTimeRow(QStringLiteral("USB fast path, own time per chunk, bus timing"), r,
                       QStringLiteral("bus timing"));
        }
    }
    // 5. and 6. A device that takes its time: the erase grows with the
    //    length erased and every block keeps it busy for a status read.
    for (const bool fast : {false, true}) {
        const FakeUsbDeviceConfig c = realisticDevice(fast);
        const QString path = fast ? QStringLiteral("USB fast path") : QStringLiteral("USB report path");
        const UsbRun r = medianRun(c, smallPackage, RealisticImageSize, repeat,
                                   fast ? QStringLiteral("usb-fast-real.dat") : QStringLiteral("usb-report-real.dat"));
        if (reportFailure(path + QStringLiteral(", 32 KiB, realistic device"), r))
            continue;
        wholeFlashRow(path + QStringLiteral(", 32 KiB, realistic device"), r, c, RealisticImageSize,
                      QStringLiteral("%1 blocks, erase %2 ms")
                          .arg(fast ? r.wire.bulkChunks : r.wire.dataReports)
                          .arg(RealisticImageSize / c.pageSize * c.erasePageMicros / 1000));
        ownTimeRow(path + (fast ? QStringLiteral(", own time per chunk") : QStringLiteral(", own time per report")) +
                       QStringLiteral(", realistic device"),
                   r, QStringLiteral("realistic device"));
        windowRows((fast ? QStringLiteral("USB fast-path") : QStringLiteral("USB report-path")) +
                       QStringLiteral(" flash, realistic device"),
                   r, fast ? r.wire.bulkChunks : r.wire.dataReports);
    }
    return 0;
}

} // namespace bench
