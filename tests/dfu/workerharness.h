/*
 * Runs a worker on a thread of its own while the test stays on its own thread. Commands go out
 * through call() as queued invocations, and the worker's signals come back over queued
 * connections, so the event list and the finish spy are touched only by the thread that owns the
 * harness and need no lock. That thread must run an event loop for reports to arrive, which
 * waitDone() does. A test issues one command, waits for its finish, then reads the events.
 */
#pragma once

#include "hiddfu_worker.h"

#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QThread>
#include <QVariant>

// Runs a worker in its own thread, as the runner does, and records what it
// reports (in order) on the test's thread through queued connections.
class WorkerHarness : public QObject
{
    Q_OBJECT
public:
    // One report. For 'p' code holds the progress value and param is empty; for 'f' code is the
    // command and param the success flag.
    struct Event
    {
        char kind; // 'p' progress, 'e' error, 'i' info, 'f' finished
        int code;
        QVariant param;
    };

    explicit WorkerHarness(hiddfu_worker *worker) : m_worker(worker), m_finished(this, &WorkerHarness::finished)
    {
        m_worker->moveToThread(&m_thread);
        // The worker lives in m_thread after the move, so it has to be deleted there; deferred
        // deletions still run as the thread finishes.
        connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        connect(
            m_worker, &hiddfu_worker::progress, this,
            [this](int v) {
                m_events.append({'p', v, QVariant()});
            },
            Qt::QueuedConnection);
        connect(
            m_worker, &hiddfu_worker::error, this,
            [this](int c, QVariant p) {
                m_events.append({'e', c, p});
            },
            Qt::QueuedConnection);
        connect(
            m_worker, &hiddfu_worker::info, this,
            [this](int t, QVariant p) {
                m_events.append({'i', t, p});
                emit infoSeen(t, p);
            },
            Qt::QueuedConnection);
        connect(
            m_worker, &hiddfu_worker::finished, this,
            [this](int c, bool ok) {
                // Recorded before the signal is re-emitted, so once waitDone() sees the finish,
                // the 'f' event is already in the list.
                m_events.append({'f', c, ok});
                emit finished(c, ok);
            },
            Qt::QueuedConnection);
        m_thread.start();
    }

    ~WorkerHarness() override
    {
        // quit() takes effect only when the running slot returns, and wait() blocks until then.
        // Destroying a QThread that still runs would abort the program.
        m_thread.quit();
        m_thread.wait();
    }

    hiddfu_worker *worker() const { return m_worker; }

    // Queues one command; the arguments are those of the slot.
    template <typename... Args> void call(const char *slot, Args... args)
    {
        // Both records restart with each command, so an earlier command has to be finished first:
        // its late finish would be taken for this one's.
        m_events.clear();
        m_finished.clear();
        QMetaObject::invokeMethod(m_worker, slot, Qt::QueuedConnection, args...);
    }

    // Waits for the command's finished() and returns its status.
    bool waitDone(int timeoutMs = 5000)
    {
        // The finish may already be recorded, and wait() would then sit out the timeout for a
        // second one. A timeout and a failed command both give false; finishedCount() tells them
        // apart.
        if (m_finished.isEmpty() && !m_finished.wait(timeoutMs))
            return false;
        return m_finished.first().at(1).toBool();
    }
    int finishedCount() const { return m_finished.size(); }

    const QList<Event> &events() const { return m_events; }
    QList<Event> of(char kind) const
    {
        QList<Event> out;
        for (const Event &e : m_events)
            if (e.kind == kind)
                out.append(e);
        return out;
    }
    QStringList errorTexts() const
    {
        QStringList out;
        for (const Event &e : of('e'))
            out.append(e.param.toString());
        return out;
    }
    // Negative progress values are dropped unless withDots is set: reports of 0, -1 and 50 give 0
    // and 50.
    QList<int> progressValues(bool withDots = false) const
    {
        QList<int> out;
        for (const Event &e : of('p'))
            if (withDots || e.code >= 0)
                out.append(e.code);
        return out;
    }

signals:
    void finished(int cmd, bool ok);
    void infoSeen(int type, QVariant param);

private:
    QThread m_thread;
    hiddfu_worker *m_worker;
    QList<Event> m_events;
    QSignalSpy m_finished;
};
