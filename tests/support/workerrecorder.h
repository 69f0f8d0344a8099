#pragma once

// The one recorder of what the update engine reports: the signals of a
// worker (in the test's thread, or in a thread of its own as the runner
// runs it) or of a runner, both faces, in the order they arrive.

#include "dfutypes.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSignalSpy>
#include <QStringList>
#include <QThread>
#include <QVariant>

class WorkerRecorder : public QObject
{
    Q_OBJECT
public:
    // kind: the numbered face 'p' progress, 'e' error, 'i' info, 'f'
    // finished (the runner's result); the typed face 'S' stage, 'T' status,
    // 'N' notice, 'W' non-fatal, 'D' device found, 'R' device description,
    // 'K' package description, 'F' failed, 'E' command finished. For 'f'
    // and 'E' code is the command and param its success; for 'e' and 'F'
    // code is the error.
    struct Event
    {
        char kind;
        int code;
        QVariant param;
    };
    struct Error
    {
        int code;
        QVariant param;
    };
    enum OwnThreadTag { OwnThread };

    // A worker in the caller's thread; its signals are recorded as emitted.
    explicit WorkerRecorder(hiddfu_worker *worker) : m_worker(worker) { listenWorker(worker); }

    // Takes worker and runs it in a thread of its own, as the runner does;
    // its signals arrive queued.
    WorkerRecorder(OwnThreadTag, hiddfu_worker *worker) : m_worker(worker), m_thread(new QThread)
    {
        registerTypes();
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        listenWorker(worker);
        m_thread->start();
    }

    explicit WorkerRecorder(hiddfu_runner *runner)
    {
        listen(runner);
        connect(runner, &hiddfu_runner::result, this, [this](int c, bool ok) { add('f', c, ok); });
    }

    ~WorkerRecorder() override
    {
        if (!m_thread)
            return;
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }

    hiddfu_worker *worker() const { return m_worker; }

    // Queues one command on the worker; the arguments are those of the slot.
    template <typename... Args> void call(const char *slot, Args... args)
    {
        clear();
        QMetaObject::invokeMethod(m_worker, slot, Qt::QueuedConnection, args...);
    }

    // Waits for the first end since the last clear() and returns its success.
    bool waitDone(int timeoutMs = 5000)
    {
        if (ends().isEmpty() && !waitEnd(timeoutMs))
            return false;
        return ends().first().second;
    }
    // Waits for one more end than there is now.
    bool waitEnd(int timeoutMs = 5000)
    {
        QSignalSpy spy(this, &WorkerRecorder::ended);
        return spy.wait(timeoutMs);
    }
    int finishedCount() const { return of('f').size(); }

    void clear() { m_events.clear(); }

    // Every event, both faces.
    const QList<Event> &timeline() const { return m_events; }
    // The numbered face alone.
    QList<Event> events() const
    {
        QList<Event> out;
        for (const Event &e : m_events)
            if (QByteArray("peif").contains(e.kind))
                out.append(e);
        return out;
    }
    QList<Event> of(char kind) const
    {
        QList<Event> out;
        for (const Event &e : m_events)
            if (e.kind == kind)
                out.append(e);
        return out;
    }
    QList<Error> errors() const
    {
        QList<Error> out;
        for (const Event &e : of('e'))
            out.append({e.code, e.param});
        return out;
    }
    QStringList errorTexts() const
    {
        QStringList out;
        for (const Event &e : of('e'))
            out.append(e.param.toString());
        return out;
    }
    QList<int> errorCodes() const
    {
        QList<int> out;
        for (const Event &e : of('e'))
            out.append(e.code);
        return out;
    }
    QList<QPair<int, QVariant>> infos() const
    {
        QList<QPair<int, QVariant>> out;
        for (const Event &e : of('i'))
            out.append(qMakePair(e.code, e.param));
        return out;
    }
    QList<QPair<int, bool>> ends() const
    {
        QList<QPair<int, bool>> out;
        for (const Event &e : of('f'))
            out.append(qMakePair(e.code, e.param.toBool()));
        return out;
    }
    // withDots: with the -1 of each erase poll.
    QList<int> progressValues(bool withDots = false) const
    {
        QList<int> out;
        for (const Event &e : of('p'))
            if (withDots || e.code >= 0)
                out.append(e.code);
        return out;
    }
    // Progress values once the erase has ended (the -1 ticks before left out).
    QList<int> flashProgress() const { return progressValues(false); }

signals:
    void ended(int cmd, bool ok);
    void infoSeen(int type, QVariant param);

private:
    static void registerTypes()
    {
        registerDFUStatusType();
        qRegisterMetaType<dfu::Error>("dfu::Error");
        qRegisterMetaType<hiddfu_worker::Commands>("hiddfu_worker::Commands");
    }

    void add(char kind, int code, const QVariant &param)
    {
        m_events.append({kind, code, param});
        if (kind == 'i')
            emit infoSeen(code, param);
        if (kind == 'f')
            emit ended(code, param.toBool());
    }

    // What both a worker and a runner say. Connected to this object, so
    // that they arrive queued from another thread.
    template <typename Source> void listen(Source *s)
    {
        connect(s, &Source::progress, this, [this](int v) { add('p', v, QVariant()); });
        connect(s, &Source::error, this, [this](int c, const QVariant &p) { add('e', c, p); });
        connect(s, &Source::info, this, [this](int t, const QVariant &p) { add('i', t, p); });
        connect(s, &Source::stageChanged, this, [this](const QString &t) { add('S', 0, t); });
        connect(s, &Source::statusRead, this, [this](const DFUStatus &st) { add('T', 0, QVariant::fromValue(st)); });
        connect(s, &Source::notice, this, [this](const QString &t) { add('N', 0, t); });
        connect(s, &Source::deviceFound, this, [this](const QString &t) { add('D', 0, t); });
        connect(s, &Source::deviceDescription, this, [this](const QString &t) { add('R', 0, t); });
        connect(s, &Source::packageDescription, this, [this](const QString &t) { add('K', 0, t); });
        connect(s, &Source::failed, this, [this](dfu::Error c, const QString &t) { add('F', int(c), t); });
        connect(s, &Source::commandFinished, this,
                [this](hiddfu_worker::Commands c, bool ok) { add('E', int(c), ok); });
    }

    void listenWorker(hiddfu_worker *w)
    {
        listen(w);
        connect(w, &hiddfu_worker::nonFatal, this, [this](const QString &t) { add('W', 0, t); });
        connect(w, &hiddfu_worker::finished, this, [this](int c, bool ok) { add('f', c, ok); });
    }

    hiddfu_worker *m_worker = nullptr;
    QThread *m_thread = nullptr;
    QList<Event> m_events;
};
