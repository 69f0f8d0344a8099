/*
 * Gives a test a disk that really runs full: a small tmpfs mounted on a new directory below the
 * temporary one. The first mount() also moves the process into a private mount namespace, and its
 * outcome is remembered. fill() then writes one file until nothing more fits, and release()
 * deletes it. An empty m_path means that nothing is mounted, which lets unmount() run at any time.
 */
#include "fulldisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tachra2test {

namespace {

const char fillName[] = ".fill";

// Once per process: later mounts stay in the namespace made here.
bool ownMountNamespace(QString *why)
{
    // -1 is not tried yet, 0 failed, 1 ready. The reason is kept so that later calls can report it
    // again.
    static int result = -1;
    static QString reason;
    if (result < 0) {
        result = 0;
        if (geteuid() != 0) {
            reason = QStringLiteral("needs root to mount a small tmpfs (run as root, as CI does)");
        } else if (unshare(CLONE_NEWNS) != 0) {
            reason = QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            // Without this the tmpfs would show in the system's namespace too.
            reason =
                QStringLiteral("cannot make the mounts private: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            result = 1;
        }
    }
    if (!result && why)
        *why = reason;
    return result == 1;
}

// write() may take only part of the data, so the rest is tried again. On failure errno is left for
// fill() to read.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

FullDisk::~FullDisk()
{
    unmount();
}

bool FullDisk::mount(QString *why, int kib)
{
    unmount();
    if (!ownMountNamespace(why))
        return false;
    static int serial = 0;
    // The process id and the counter keep the names of parallel runs and repeated mounts apart.
    const QString dir = QDir::tempPath() + QStringLiteral("/tachra2-fulldisk-%1-%2").arg(getpid()).arg(++serial);
    if (!QDir().mkpath(dir)) {
        *why = QStringLiteral("cannot make %1").arg(dir);
        return false;
    }
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        *why = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        QDir().rmdir(dir);
        return false;
    }
    m_path = dir;
    return true;
}

bool FullDisk::fill()
{
    const QByteArray name = QFile::encodeName(filePath(QLatin1String(fillName)));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const QByteArray page(4096, 'x');
    while (writeAll(fd, page.constData(), size_t(page.size()))) {
    }
    // Pages are the unit; the last bytes of a page may still fit.
    while (writeAll(fd, "x", 1)) {
    }
    // Read before close(), which may change errno. An end for another reason than a full disk
    // gives false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void FullDisk::release()
{
    QFile::remove(filePath(QLatin1String(fillName)));
}

void FullDisk::unmount()
{
    if (m_path.isEmpty())
        return;
    ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    // The lazy unmount takes the tmpfs out of the tree at once, even with files open, so the empty
    // directory beneath can go.
    QDir().rmdir(m_path);
    m_path.clear();
}

} // namespace tachra2test
