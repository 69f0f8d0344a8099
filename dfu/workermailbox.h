#pragma once

#include "dfustatus.h"

#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QVariant>

#include <deque>

// Carries the worker's signals to the thread this object lives in, in the
// order they were emitted. A queued connection per signal makes the worker
// wake that thread for every one of the hundreds of progress values a
// second that the report path sends, and waking an idle thread costs the
// worker more than the rest of its work per block. Here the worker only
// appends: the first progress value after a quiet spell wakes the receiver,
// which then collects every few milliseconds for as long as values keep
// coming. Every other signal is handed over at once.
class WorkerMailbox : public QObject
{
    Q_OBJECT
public:
    explicit WorkerMailbox(QObject *parent = nullptr);

    // Called in the worker's thread.
    void postProgress(int value);
    void postInfo(int type, const QVariant &param);
    void postError(int code, const QVariant &param);
    void postFinished(int cmd, bool status);
    // The typed face, letter for letter beside the numbered one.
    void postStage(const QString &text);
    void postStatus(const DFUStatus &status);
    void postNotice(const QString &text);
    void postNonFatal(const QString &detail);
    void postDevice(const QString &name);
    void postDeviceDescription(const QString &text);
    void postPackageDescription(const QString &text);
    void postFailure(dfu::Error code, const QString &text);
    void postEnd(int cmd, bool success);

signals:
    // Emitted in this object's thread.
    void progress(int value);
    void info(int type, QVariant param);
    void error(int code, QVariant param);
    void finished(int cmd, bool status);
    void stageChanged(const QString &text);
    void statusRead(const DFUStatus &status);
    void notice(const QString &text);
    void nonFatal(const QString &detail);
    void deviceFound(const QString &name);
    void deviceDescription(const QString &text);
    void packageDescription(const QString &text);
    void failed(dfu::Error code, const QString &text);
    void ended(int cmd, bool success);

private:
    struct Letter
    {
        enum Kind {
            Progress,
            Info,
            Error,
            Finished,
            Stage,
            Status,
            Notice,
            NonFatal,
            Device,
            DeviceDescription,
            PackageDescription,
            Failure,
            End
        } kind = Progress;
        int number = 0;
        QVariant param;
        bool status = false;
    };
    void post(Letter letter);
    void wake();
    void collect();
    // Hands over what is there, one letter at a time, so that a handler
    // that runs an event loop of its own (a message box) keeps the order.
    // False when nothing was there or this object went meanwhile.
    bool drain();

    QMutex m_lock;
    // In blocks of several letters: no allocation for each value.
    std::deque<Letter> m_letters;
    bool m_wakePosted = false; // guarded by m_lock
    bool m_collecting = false; // guarded by m_lock
    QTimer m_collectTimer;
    int m_quietCollects = 0;
};
