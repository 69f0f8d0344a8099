#pragma once

// Pieces every benchmark shares: clocks, CPU accounting, the GUI-thread
// tick watcher and the result rows that scripts/bench turns into a table.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

namespace bench {

// Seconds of CPU (user + system) and context switches of this process.
struct CpuUse
{
    double seconds = 0;
    long voluntarySwitches = 0;
    static CpuUse self();
    static CpuUse ofProcess(qint64 pid); // from /proc; zero when unreadable
    // On-CPU seconds of this process's threads with this name (schedstat:
    // nanoseconds, unlike the tick counts of stat).
    static double threadsNamed(const QString &name);
    CpuUse operator-(const CpuUse &o) const { return {seconds - o.seconds, voluntarySwitches - o.voluntarySwitches}; }
};

// One line of the final table. `better` says which way the goal points:
// the figure is met when ratio (or value, without a floor) <= goal.
void row(const QString &figure, double value, const QString &unit, double floor, double ratio, const QString &goalText,
         bool met, const QString &note = QString());
// A row without a goal, for context.
void info(const QString &figure, double value, const QString &unit, const QString &note = QString());

// Ticks a 10 ms timer on the thread it lives in and keeps the longest gap
// between two ticks: how long that thread's event loop was held up.
class TickWatch : public QObject
{
public:
    explicit TickWatch(QObject *parent = nullptr);
    void start();
    void stop();
    double longestGapMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Time-stamped progress values of a flash, for the plot.
struct ProgressTrace
{
    QElapsedTimer clock;
    QVector<QPair<double, int>> points;
    void add(int percent) { points.append({clock.nsecsElapsed() / 1e9, percent}); }
    bool write(const QString &path) const;
};

// What one of the worker's pauses of `ms` costs on a thread of its own on
// this machine: how far it overruns (the toolkit's timer resolution) and
// the CPU its event loop burns meanwhile.
struct PauseCost
{
    double lateMs = 0;
    double cpuUs = 0;
};
PauseCost pauseCost(int ms, int times);

// The folder the plot data goes to (TACHRA2_BENCH_OUT, or the current one).
QString outPath(const QString &file);

} // namespace bench
