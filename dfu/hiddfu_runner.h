#pragma once

#include "dfutypes.h"
#include "hiddfu_worker.h"
#include "workermailbox.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVariantMap>

// GUI-thread face of the update engine: owns the worker thread and one
// worker, turns commands into queued calls on it and forwards its signals
// back. The worker is never called directly from this thread, except for
// the thread-safe stop and cancel requests.
//
// Two faces over the same commands: the numbered one (exec() with a map,
// info/error/result with ints and variants) and the typed one (the command
// functions below and the typed signals). Every signal of the worker comes
// out of both, in the same order.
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

    // The typed commands. Each returns true when it has been handed to the
    // worker or ended at once; exactly one commandFinished() (and result())
    // follows then. False: refused as busy, or the runner is stopped; no
    // commandFinished() follows.
    bool connectDevice(const dfu::Target &target);
    bool readStatus();
    bool readInfo();
    // Header and board of a package against the connected device; its
    // description arrives as packageDescription().
    bool checkPackage(const QString &file);
    bool flashPackage(const QString &file);
    bool reboot(dfu::RebootKind kind);
    bool eraseConfigStorage();
    // Ends the running command at its next step (a block, a poll, a pause),
    // whatever the device's timing; it finishes unsuccessfully and the
    // runner stays usable. Nothing happens when no command runs.
    void cancel();

    // How many runners ended a worker thread by terminating it; the orderly
    // stop never does. For tests.
    static int terminations();

signals:
    void progress(int val);
    void info(int type, QVariant param);
    void error(int code, QVariant param);
    void result(int cmd, bool success);

    // The typed face of info(), error() and result(). failed() is for fatal
    // errors only; a non-fatal one is a notice, its text the log line
    // "Non-fatal flashing error: ...".
    void failed(dfu::Error code, const QString &message);
    void deviceFound(const QString &name);
    void notice(const QString &text);
    void stageChanged(const QString &text);
    void statusRead(const DFUStatus &status);
    void deviceDescription(const QString &text);
    void packageDescription(const QString &text);
    void commandFinished(dfu::Command command, bool success);

public slots:
    void exec(int command, QVariantMap params);
    void exec(int command);
    void abort();

private slots:
    void done(int cmd, bool status);

private:
    template <typename Call> bool invoke(Call call);
    bool accept();
    void endAtOnce(int cmd);
    void raise(int code, const QString &text);
    bool setup(const QVariantMap &params);

    // Declared before the thread: it outlives the worker's last signal.
    WorkerMailbox m_mailbox;
    QThread m_thread;
    Mode m_mode;
    bool m_busy = false;
    bool m_connected = false;
    bool m_stopped = false;
    QPointer<hiddfu_worker> m_worker;
};
