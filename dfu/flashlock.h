#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One program at a time on a bootloader: a lock file per device, held for
// the whole of a command that writes to it (flash, configuration erase,
// restart), so that a second program (another window, the command line) is
// refused instead of interleaving its reports with ours. Like the lock file
// of a serial port it holds the owner's process id; a lock whose process
// has died is taken over.
class FlashLock
{
public:
    enum class Result { Held, Busy, Failed };

    // key names the device, e.g. "usb-0483-5750-NV0001"; anything but
    // letters, digits, '-', '_' and '.' is escaped, and the length bounded.
    explicit FlashLock(const QString &key);
    ~FlashLock();
    FlashLock(const FlashLock &) = delete;
    FlashLock &operator=(const FlashLock &) = delete;

    Result acquire();
    void release();
    bool isHeld() const;

    // Busy: the other holder's process id, 0 when the lock file does not say.
    qint64 holderPid() const { return m_holder; }
    // Failed: why (the system's text).
    QString errorString() const { return m_error; }
    QString fileName() const { return m_path; }

    // Where the lock files are: TACHRA2_LOCK_DIR when set, else the
    // system's lock folder shared by all users, else the temporary folder.
    static QString folder();
    static QString fileNameFor(const QString &key);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    qint64 m_holder = 0;
    QString m_error;
};

// The text a refused program shows.
QString flashLockBusyText(qint64 pid);
QString flashLockFailedText(const QString &file, const QString &reason);
