#pragma once

#include <QString>

namespace tachra2test {

// A small tmpfs mounted in a mount namespace of this process's own, so that
// it disappears with the process, even one that crashes. Files are put in
// place first, then fill() takes the last free page: every later write
// meets "No space left on device" as on a real full disk. Children started
// from the main thread see the same mount.
class FullDisk
{
public:
    FullDisk() = default;
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Mounts a fresh, empty tmpfs of the given size. False with the reason
    // (not root, no namespaces here) for the test to skip with.
    bool mount(QString *why, int kib = 64);
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    // Takes every free byte, then checks that not even one more fits.
    bool fill();
    // Gives the space taken by fill() back.
    void release();

private:
    void unmount();
    QString m_path;
};

} // namespace tachra2test

// Mounts `disk` or skips the test with the reason.
#define TACHRA2_MOUNT_FULL_DISK(disk)                                                                                  \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        if (!(disk).mount(&why_))                                                                                      \
            QSKIP(qPrintable(why_));                                                                                   \
    } while (false)
