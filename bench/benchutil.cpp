/*
 * Gathers CPU time from getrusage and /proc, times event loops and prints results as tab-separated
 * rows. The CPU readings are running totals, so a caller takes one before and one after the span
 * it measures and subtracts them. TickWatch works the other way round: it is started and stopped
 * around the span and then holds the longest gap. Where /proc cannot be read, the figures stay at
 * zero rather than report an error.
 */
#include "benchutil.h"

#include "hiddfu_worker.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace bench {

CpuUse CpuUse::self()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    CpuUse c;
    c.seconds = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    c.voluntarySwitches = u.ru_nvcsw;
    return c;
}

CpuUse CpuUse::ofProcess(qint64 pid)
{
    CpuUse c;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The command name may hold spaces; the fields start after its ')'.
        const QByteArray line = stat.readAll();
        // The text after ") " begins with the state letter, field 3 of stat, so index 11 is utime
        // (field 14) and index 12 is stime (field 15), both in clock ticks. The last ')' is the
        // one to look for because the name may hold that character too.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 13)
            c.seconds = (f.at(11).toLongLong() + f.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    // The process's switches are the sum over its threads.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // Matching at the start of the line keeps nonvoluntary_ctxt_switches out of the sum.
        for (const QByteArray &l : status.readAll().split('\n'))
            if (l.startsWith("voluntary_ctxt_switches:"))
                c.voluntarySwitches += l.mid(24).trimmed().toLong();
    }
    return c;
}

// A thread's entry disappears when it ends, so a difference between two readings holds only if the
// thread lives through both. The kernel cuts comm to 15 characters, so a longer name never
// matches.
double CpuUse::threadsNamed(const QString &name)
{
    double sum = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromLocal8Bit(comm.readAll()).trimmed() != name ||
            !sched.open(QIODevice::ReadOnly))
            continue;
        sum += sched.readAll().split(' ').value(0).toLongLong() / 1e9;
    }
    return sum;
}

namespace {
void print(const QStringList &fields)
{
    QTextStream out(stdout);
    out << "ROW\t" << fields.join(QLatin1Char('\t')) << '\n';
    out.flush();
}
QString num(double v)
{
    // Four significant digits: 12.3456 prints as 12.35 and 65536 as 6.554e+04.
    return QString::number(v, 'g', 4);
}
} // namespace

// The verdict is the caller's: met is printed as given and not checked against ratio. A floor or
// ratio of zero stands for "none" and prints as "-".
void row(const QString &figure, double value, const QString &unit, double floor, double ratio, const QString &goalText,
         bool met, const QString &note)
{
    print({figure, num(value) + QLatin1Char(' ') + unit,
           floor > 0 ? num(floor) + QLatin1Char(' ') + unit : QStringLiteral("-"),
           ratio > 0 ? QString::number(ratio, 'f', 3) : QStringLiteral("-"), goalText,
           met ? QStringLiteral("met") : QStringLiteral("MISSED"), note});
}

void info(const QString &figure, double value, const QString &unit, const QString &note)
{
    print({figure, num(value) + QLatin1Char(' ') + unit, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
           QStringLiteral("info"), note});
}

TickWatch::TickWatch(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        // The gap includes the timer's own 10 ms, so an undisturbed loop reads about 10, not 0.
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
    });
}

void TickWatch::start()
{
    m_clock.start();
    m_last = 0;
    m_longest = 0;
    m_timer.start();
}

void TickWatch::stop()
{
    m_timer.stop();
}

bool ProgressTrace::write(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    for (const auto &p : points)
        out << QString::number(p.first, 'f', 4) << ' ' << p.second << '\n';
    return true;
}

namespace {
double threadCpuSeconds()
{
    QFile sched(QStringLiteral("/proc/thread-self/schedstat"));
    if (!sched.open(QIODevice::ReadOnly))
        return 0;
    return sched.readAll().split(' ').value(0).toLongLong() / 1e9;
}
} // namespace

PauseCost pauseCost(int ms, int times)
{
    PauseCost cost;
    // Capturing by reference is sound because wait() below returns before the locals go away.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QElapsedTimer clock;
        const double cpu0 = threadCpuSeconds();
        clock.start();
        for (int i = 0; i < times; ++i)
            pauseWithEvents(ms);
        // For 40 pauses of 50 ms that take 2004 ms in all, this gives (2004 - 2000) / 40 = 0.1 ms.
        // times must be above zero, as both figures divide by it.
        cost.lateMs = (clock.nsecsElapsed() / 1e6 - double(ms) * times) / times;
        cost.cpuUs = (threadCpuSeconds() - cpu0) / times * 1e6;
    }));
    thread->start();
    thread->wait();
    return cost;
}

QString outPath(const QString &file)
{
    const QString dir = qEnvironmentVariable("TACHRA2_BENCH_OUT", QStringLiteral("."));
    return QDir(dir).filePath(file);
}

} // namespace bench
