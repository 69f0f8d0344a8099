/*
 * Queues typed letters under a mutex in the posting thread and emits them as signals in the
 * receiver's thread. post() keeps at most one wake() outstanding; wake() starts a timer and drains
 * the queue, and the timer's collect() goes on draining until several rounds in a row have come up
 * empty. m_lock guards the queue and the two flags, while the timer and the quiet counter belong
 * to the receiver's thread. The lock is not held during an emit, so a handler may post again.
 */
#include "workermailbox.h"

#include <QPointer>

namespace {
// How often the receiver collects while values come, and after how many
// empty collections it waits to be woken again: the realistic device's
// report comes every 55 ms, which keeps the worker from waking anyone.
constexpr int CollectMs = 20;
// Five rounds of 20 ms make 100 ms, longer than the 55 ms between reports, so the timer does not
// stop between two of them.
constexpr int QuietCollects = 5;
} // namespace

WorkerMailbox::WorkerMailbox(QObject *parent) : QObject(parent)
{
    m_collectTimer.setInterval(CollectMs);
    connect(&m_collectTimer, &QTimer::timeout, this, &WorkerMailbox::collect);
}

void WorkerMailbox::postProgress(int value)
{
    post({Letter::Progress, value, QVariant(), false});
}

void WorkerMailbox::postInfo(int type, const QVariant &param)
{
    post({Letter::Info, type, param, false});
}

void WorkerMailbox::postError(int code, const QVariant &param)
{
    post({Letter::Error, code, param, false});
}

void WorkerMailbox::postFinished(int cmd, bool status)
{
    post({Letter::Finished, cmd, QVariant(), status});
}

void WorkerMailbox::postStage(const QString &text)
{
    post({Letter::Stage, 0, text, false});
}

void WorkerMailbox::postStatus(const DFUStatus &status)
{
    post({Letter::Status, 0, QVariant::fromValue(status), false});
}

void WorkerMailbox::postNotice(const QString &text)
{
    post({Letter::Notice, 0, text, false});
}

void WorkerMailbox::postNonFatal(const QString &detail)
{
    post({Letter::NonFatal, 0, detail, false});
}

void WorkerMailbox::postDevice(const QString &name)
{
    post({Letter::Device, 0, name, false});
}

void WorkerMailbox::postDeviceDescription(const QString &text)
{
    post({Letter::DeviceDescription, 0, text, false});
}

void WorkerMailbox::postPackageDescription(const QString &text)
{
    post({Letter::PackageDescription, 0, text, false});
}

void WorkerMailbox::postFailure(dfu::Error code, const QString &text)
{
    post({Letter::Failure, int(code), text, false});
}

void WorkerMailbox::postEnd(int cmd, bool success)
{
    post({Letter::End, cmd, QVariant(), success});
}

void WorkerMailbox::post(Letter letter)
{
    QMutexLocker lock(&m_lock);
    const bool progress = letter.kind == Letter::Progress;
    m_letters.push_back(std::move(letter));
    // A wake already posted will drain this letter too, and a progress value can wait for the next
    // timer round. Other kinds post a wake even while collecting, so they do not wait for the
    // timer.
    if (m_wakePosted || (progress && m_collecting))
        return;
    // Set while still locked, so that another post before wake() runs does not queue a second
    // call.
    m_wakePosted = true;
    lock.unlock();
    QMetaObject::invokeMethod(this, &WorkerMailbox::wake, Qt::QueuedConnection);
}

void WorkerMailbox::wake()
{
    {
        QMutexLocker lock(&m_lock);
        // Cleared before draining: a letter other than progress that arrives after the last look
        // then posts a fresh wake.
        m_wakePosted = false;
        m_collecting = true;
    }
    m_quietCollects = 0;
    if (!m_collectTimer.isActive())
        m_collectTimer.start();
    // Comes last because a handler may delete this object.
    drain();
}

void WorkerMailbox::collect()
{
    QPointer<WorkerMailbox> alive(this);
    if (drain()) {
        m_quietCollects = 0;
        return;
    }
    // drain() also returns false when this object is gone, so alive has to be tested before
    // m_quietCollects is touched.
    if (!alive || ++m_quietCollects < QuietCollects)
        return;
    // The look at the queue and the clearing of m_collecting share one lock: a progress value
    // posted before is seen here, and one posted after finds the flag false and wakes the
    // receiver.
    QMutexLocker lock(&m_lock);
    // A value that came after the last look is collected next time.
    if (!m_letters.empty())
        return;
    m_collecting = false;
    m_collectTimer.stop();
}

bool WorkerMailbox::drain()
{
    QPointer<WorkerMailbox> alive(this);
    bool any = false;
    for (;;) {
        Letter letter;
        {
            QMutexLocker lock(&m_lock);
            if (m_letters.empty())
                return any;
            // Taken out before the emit, so that a nested drain from a handler's event loop goes
            // on with the next letter instead of repeating this one.
            letter = std::move(m_letters.front());
            m_letters.pop_front();
        }
        any = true;
        switch (letter.kind) {
        case Letter::Progress:
            emit progress(letter.number);
            break;
        case Letter::Info:
            emit info(letter.number, letter.param);
            break;
        case Letter::Error:
            emit error(letter.number, letter.param);
            break;
        case Letter::Finished:
            emit finished(letter.number, letter.status);
            break;
        case Letter::Stage:
            emit stageChanged(letter.param.toString());
            break;
        case Letter::Status:
            emit statusRead(letter.param.value<DFUStatus>());
            break;
        case Letter::Notice:
            emit notice(letter.param.toString());
            break;
        case Letter::NonFatal:
            emit nonFatal(letter.param.toString());
            break;
        case Letter::Device:
            emit deviceFound(letter.param.toString());
            break;
        case Letter::DeviceDescription:
            emit deviceDescription(letter.param.toString());
            break;
        case Letter::PackageDescription:
            emit packageDescription(letter.param.toString());
            break;
        case Letter::Failure:
            emit failed(dfu::Error(letter.number), letter.param.toString());
            break;
        case Letter::End:
            emit ended(letter.number, letter.status);
            break;
        }
        // A handler may have ended the runner and this object with it.
        if (!alive)
            return false;
    }
}
