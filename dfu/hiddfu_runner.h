#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVariantMap>

class hiddfu_worker;

// GUI-thread face of the update engine: owns the worker thread and one
// worker, turns numbered commands into queued calls on it and forwards its
// signals back. The worker is never called directly from this thread.
class hiddfu_runner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode CONSTANT)
    Q_PROPERTY(bool connected READ isConnected)
    Q_PROPERTY(bool busy READ isBusy)

public:
    enum Mode { USB = 0, UART = 1 };
    Q_ENUM(Mode)

    explicit hiddfu_runner(Mode mode, QObject *parent = nullptr);
    ~hiddfu_runner() override;

    Mode mode() const { return m_mode; }
    bool isConnected() const { return m_connected; }
    bool isBusy() const { return m_busy; }
    // The worker thread, exposed so the owner (and tests) can see it end.
    const QThread *workerThread() const { return &m_thread; }

signals:
    void progress(int val);
    void info(int type, QVariant param);
    void error(int code, QVariant param);
    void result(int cmd, bool success);

public slots:
    void exec(int command, QVariantMap params);
    void exec(int command);
    void abort();

private slots:
    void done(int cmd, bool status);
    void threadFinished();

private:
    bool invoke(const char *slot, QGenericArgument arg = QGenericArgument(nullptr));

    QThread m_thread;
    Mode m_mode;
    bool m_busy = false;
    bool m_connected = false;
    bool m_stopped = false;
    QPointer<hiddfu_worker> m_worker;
};
