/*
 * Guards a device with a lock file whose path is derived once, in the constructor, from the device
 * key. Acquiring makes a fresh lock object and tries it without waiting; the object is kept only
 * on success, so a non-null lock stands for ownership. A refusal leaves the holder's process id or
 * an error text behind for the message functions at the end.
 */
#include "flashlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A serial number comes from the device: it must not pick a path.
QString safeKey(const QString &key)
{
    // '%' is escaped too, so an escape can't be confused with literal text: "a/b" becomes "a%2fb",
    // and "a%2fb" becomes "a%252fb".
    QString out;
    const QByteArray utf8 = key.toUtf8();
    for (const char c : utf8) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (plain)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(quint8(c), 2, 16, QLatin1Char('0'));
        // Checked after appending, so an escape is never cut: 159 characters plus "%2f" ends at
        // 162. Longer keys that agree up to the cut share one lock file.
        if (out.size() >= 160)
            break;
    }
    return out;
}

bool writableFolder(const QString &path)
{
    const QFileInfo fi(path);
    // Creating a file in a folder needs both write and search permission.
    return fi.isDir() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString FlashLock::folder()
{
    const QString own = qEnvironmentVariable("TACHRA2_LOCK_DIR");
    if (!own.isEmpty()) {
        QDir().mkpath(own);
        return own;
    }
    // The folders serial ports are locked in, shared by every user.
    for (const char *candidate : {"/run/lock", "/var/lock"})
        if (writableFolder(QString::fromLatin1(candidate)))
            return QString::fromLatin1(candidate);
    return QDir::tempPath();
}

QString FlashLock::fileNameFor(const QString &key)
{
    return folder() + QStringLiteral("/LCK..tachra2-") + safeKey(key);
}

FlashLock::FlashLock(const QString &key) : m_path(fileNameFor(key)) {}

FlashLock::~FlashLock()
{
    release();
}

FlashLock::Result FlashLock::acquire()
{
    // Clears what an earlier attempt left, so holder and error describe this call alone.
    m_holder = 0;
    m_error.clear();
    if (isHeld())
        return Result::Held;
    m_lock.reset(new QLockFile(m_path));
    // A flash may take minutes: only a dead owner makes a lock stale, never
    // its age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Result::Held;
    const QLockFile::LockError why = m_lock->error();
    if (why == QLockFile::LockFailedError) {
        QString host, app;
        // Must be read before the reset below destroys the lock object.
        if (!m_lock->getLockInfo(&m_holder, &host, &app))
            m_holder = 0;
        m_lock.reset();
        return Result::Busy;
    }
    m_error = why == QLockFile::PermissionError ? QString::fromLocal8Bit(std::strerror(EACCES))
                                                : QCoreApplication::translate("FlashLock", "unknown error");
    m_lock.reset();
    return Result::Failed;
}

void FlashLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool FlashLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

QString flashLockBusyText(qint64 pid)
{
    // Zero means the holder is unknown, so the text omits the process number.
    if (pid > 0)
        return QCoreApplication::translate("FlashLock",
                                           "Another program (process %1) is writing to this bootloader. Wait until "
                                           "it has finished, then try again.")
            .arg(pid);
    return QCoreApplication::translate(
        "FlashLock", "Another program is writing to this bootloader. Wait until it has finished, then try again.");
}

QString flashLockFailedText(const QString &file, const QString &reason)
{
    return QCoreApplication::translate("FlashLock", "Cannot lock the bootloader for this program (%1): %2")
        .arg(file, reason);
}
