#include "flashdriver.h"

#include "hiddfu_worker.h"
#include "mkdfu.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace bench {

namespace {

// Runs one runner command and waits (in an event loop, never blocking the
// thread) for its result; gives up after `limitMs`.
bool command(hiddfu_runner &r, int cmd, const QVariantMap &params, int limitMs)
{
    QEventLoop loop;
    bool ok = false, done = false;
    QObject::connect(&r, &hiddfu_runner::result, &loop, [&](int c, bool status) {
        if (c != cmd)
            return;
        ok = status;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    r.exec(cmd, params);
    if (!done)
        loop.exec();
    return ok;
}

} // namespace

FlashResult runFlash(hiddfu_runner::Mode mode, const QVariantMap &setup, const QString &package,
                     const std::function<void()> &beforeFlash)
{
    FlashResult res;
    hiddfu_runner runner(mode);
    QObject::connect(&runner, &hiddfu_runner::error, [&](int, const QVariant &p) { res.errors << p.toString(); });
    if (!command(runner, hiddfu_worker::Setup, setup, 30000)) {
        res.errors << QStringLiteral("setup failed");
        return res;
    }
    if (beforeFlash)
        beforeFlash();
    QObject::connect(&runner, &hiddfu_runner::progress, [&](int v) {
        res.trace.add(v);
        if (v == 0 && res.flashingFrom < 0)
            res.flashingFrom = res.trace.points.last().first;
        if (v == 100)
            res.flashingTo = res.trace.points.last().first;
    });
    TickWatch ticks;
    // The runner's thread carries the QThread class name.
    const double workerBefore = CpuUse::threadsNamed(QStringLiteral("QThread"));
    const CpuUse before = CpuUse::self();
    ticks.start();
    res.trace.clock.start();
    res.ok = command(runner, hiddfu_worker::Flash, {{QStringLiteral("file"), package}}, 600000);
    res.seconds = res.trace.clock.nsecsElapsed() / 1e9;
    ticks.stop();
    res.cpu = CpuUse::self() - before;
    res.workerCpuSeconds = CpuUse::threadsNamed(QStringLiteral("QThread")) - workerBefore;
    res.longestGapMs = ticks.longestGapMs();
    runner.abort();
    return res;
}

QString writePackage(const QString &path, const QByteArray &image)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Benchmark image")));
    return f.error() == QFile::NoError ? path : QString();
}

QByteArray patternImage(int size)
{
    QByteArray b(size, '\0');
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 24);
    }
    return b;
}

} // namespace bench
