// USB flash through the runner, the real worker and the real desktop
// backend, linked to the simulated bootloader of the fake hidapi/libusb.

#include "benches.h"
#include "fakeusb.h"
#include "flashdriver.h"

#include <QTemporaryDir>

#include <algorithm>

namespace bench {

namespace {

constexpr int ImageSize = 128 * 1024;
constexpr double BusFloorUs = 2000; // one output report plus one feature transfer at full speed
constexpr int OutputUs = 1000;
constexpr int FeatureUs = 1000;
constexpr int BulkUs = 1000;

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

WireCount countWire(const FakeUsbDeviceConfig &c)
{
    WireCount w;
    enum { Before, Erasing, After } phase = Before;
    for (const FakeUsbEvent &e : fakeusb::events(0)) {
        switch (e.kind) {
        case FakeUsbEvent::Output:
            if (e.data.startsWith('\x02')) {
                ++w.dataReports;
            } else {
                ++w.commandReports;
                const quint8 code = e.data.size() > 1 ? quint8(e.data.at(1)) : 0;
                if (code == 2 && phase == Before)
                    phase = Erasing;
                else if (code == 1 && phase == Erasing)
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

struct UsbRun
{
    FlashResult flash;
    WireCount wire;
};

UsbRun flashOnce(const FakeUsbDeviceConfig &config, const QString &package)
{
    fakeusb::reset();
    fakeusb::addDevice(config);
    UsbRun run;
    const QVariantMap setup{{QStringLiteral("products"), QStringList{config.product}}};
    // The events of setup are not the flash's.
    run.flash = runFlash(hiddfu_runner::USB, setup, package, [] { fakeusb::clearEvents(0); });
    run.wire = countWire(config);
    if (fakeusb::state(0).image.left(ImageSize) != patternImage(ImageSize))
        run.flash.errors << QStringLiteral("image on the device differs");
    return run;
}

// A shared machine has its moments; the median of a few runs is what the
// program does, not what a neighbour's build did to it.
UsbRun medianRun(const FakeUsbDeviceConfig &config, const QString &package, int repeat,
                 const QString &traceFile = QString())
{
    QList<UsbRun> runs;
    for (int i = 0; i < repeat; ++i) {
        runs << flashOnce(config, package);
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

} // namespace

int usbBench(int repeat)
{
    QTemporaryDir dir;
    const QString package = writePackage(dir.filePath(QStringLiteral("usb.dfu")), patternImage(ImageSize));

    FakeUsbDeviceConfig base;
    base.capacity = ImageSize;
    base.writeBusyReads = 0;
    base.bulkBusyReads = 0;

    // 1. Report path, device answering at once: the program's own cost.
    {
        const UsbRun r = medianRun(base, package, repeat);
        if (!reportFailure(QStringLiteral("USB report path, own time per report"), r)) {
            const int reports = r.wire.dataReports + 2; // the two set-address commands of the writing phase
            const double ownUs = (r.flash.flashingTo - r.flash.flashingFrom) / reports * 1e6;
            row(QStringLiteral("USB report path, own time per 56-byte report"), ownUs, QStringLiteral("us"), BusFloorUs,
                ownUs / BusFloorUs, QStringLiteral("<= 0.02 (40 us)"), ownUs / BusFloorUs <= 0.02,
                QStringLiteral("%1 reports, instant device").arg(reports));
            row(QStringLiteral("GUI longest tick gap, USB report path, instant device"), r.flash.longestGapMs,
                QStringLiteral("ms"), 0, 0, QStringLiteral("<= 30 ms"), r.flash.longestGapMs <= 30,
                QStringLiteral("the busiest the worker gets"));
        }
    }
    // 2. Fast path, device answering at once: everything but the 50 ms block waits.
    {
        FakeUsbDeviceConfig c = base;
        c.fast = true;
        const UsbRun r = medianRun(c, package, repeat);
        if (!reportFailure(QStringLiteral("USB fast path, own time per chunk"), r)) {
            const int chunks = r.wire.bulkChunks;
            // The wall time cannot tell the program's work from the 50 ms block
            // waits, whose timers overrun by the toolkit's millisecond
            // resolution; the worker thread's CPU time can. The event loop of
            // each wait has a CPU cost of its own, measured apart.
            const PauseCost pause = pauseCost(50, 40);
            const double cpuUs = r.flash.workerCpuSeconds / chunks * 1e6;
            const double ownUs = cpuUs - pause.cpuUs * (chunks + 1) / chunks;
            row(QStringLiteral("USB fast path, own time per 512-byte chunk"), ownUs, QStringLiteral("us"), BusFloorUs,
                ownUs / BusFloorUs, QStringLiteral("<= 0.02 (40 us)"), ownUs / BusFloorUs <= 0.02,
                QStringLiteral("worker CPU %1 us per chunk less one 50 ms wait's event loop").arg(cpuUs, 0, 'f', 1));
            info(QStringLiteral("One 50 ms wait on a worker thread: CPU"), pause.cpuUs, QStringLiteral("us"),
                 QStringLiteral("the toolkit's event loop; it overruns by %1 us").arg(pause.lateMs * 1000, 0, 'f', 0));
            const double pauses = (chunks + 1) * 0.050;
            const double wallUs = (r.flash.flashingTo - r.flash.flashingFrom - pauses) / chunks * 1e6;
            info(QStringLiteral("USB fast path, wall time per chunk beyond the 50 ms waits"), wallUs,
                 QStringLiteral("us"), QStringLiteral("timer overrun included"));
            const double cpu = r.flash.cpu.seconds / r.flash.seconds * 100;
            row(QStringLiteral("CPU during a USB fast-path flash"), cpu, QStringLiteral("% core"), 0, 0,
                QStringLiteral("<= 5 % (no busy loop)"), cpu <= 5,
                QStringLiteral("%1 s, mostly prescribed pauses").arg(r.flash.seconds, 0, 'f', 1));
            row(QStringLiteral("GUI longest tick gap, USB fast path"), r.flash.longestGapMs, QStringLiteral("ms"), 0, 0,
                QStringLiteral("<= 30 ms"), r.flash.longestGapMs <= 30);
        }
    }
    // 3. Report path with the bus timing modelled: the whole flash against
    //    what the bus and the prescribed pauses take by themselves.
    {
        FakeUsbDeviceConfig c = base;
        c.outputMicros = OutputUs;
        c.featureMicros = FeatureUs;
        const UsbRun r = medianRun(c, package, repeat, QStringLiteral("usb-report.dat"));
        if (!reportFailure(QStringLiteral("USB report path, 128 KiB with bus timing"), r)) {
            const double floor = r.wire.busSeconds + r.wire.erasePolls * 0.100;
            row(QStringLiteral("USB report path, 128 KiB with bus timing"), r.flash.seconds, QStringLiteral("s"), floor,
                r.flash.seconds / floor, QStringLiteral("<= 1.05"), r.flash.seconds / floor <= 1.05,
                QStringLiteral("%1 reports, %2 feature transfers, %3 erase polls")
                    .arg(r.wire.dataReports + r.wire.commandReports)
                    .arg(r.wire.featureReads)
                    .arg(r.wire.erasePolls));
            row(QStringLiteral("GUI longest tick gap, USB report path"), r.flash.longestGapMs, QStringLiteral("ms"), 0,
                0, QStringLiteral("<= 30 ms"), r.flash.longestGapMs <= 30);
        }
    }
    // 4. Fast path with the bus timing, for the plot and for context.
    {
        FakeUsbDeviceConfig c = base;
        c.fast = true;
        c.outputMicros = OutputUs;
        c.featureMicros = FeatureUs;
        c.bulkMicros = BulkUs;
        const UsbRun r = medianRun(c, package, repeat, QStringLiteral("usb-fast.dat"));
        if (!reportFailure(QStringLiteral("USB fast path, 128 KiB with bus timing"), r)) {
            const int chunks = r.wire.bulkChunks;
            const double floor = r.wire.busSeconds + r.wire.erasePolls * 0.100 + (chunks + 1) * 0.050;
            row(QStringLiteral("USB fast path, 128 KiB with bus timing"), r.flash.seconds, QStringLiteral("s"), floor,
                r.flash.seconds / floor, QStringLiteral("<= 1.05"), r.flash.seconds / floor <= 1.05,
                QStringLiteral("%1 chunks, each followed by a 50 ms block wait").arg(chunks));
        }
    }
    return 0;
}

} // namespace bench
