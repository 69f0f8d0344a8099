/*
 * Makes reads or seeks on one chosen file fail by defining read(), lseek() and lseek64() in the
 * program itself, ahead of the C library's. Each finds the library's function through dlsym() and
 * consults one switch shared by the process, then either passes the result on or reports EIO.
 * Setting up a fault clears the previous one, so reads and seeks are not failed at the same time.
 */
#include "faultyfile.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Switch
{
    std::atomic<bool> armed{false};
    dev_t device = 0;
    ino_t inode = 0;
    qint64 readOffset = -1;
    std::atomic<int> seeksLeft{-1}; // -1: seeks are not failed
    std::atomic<int> failures{0};
};

// Built on first use, because read() may be called before this file's globals would have been set
// up.
Switch &theSwitch()
{
    static Switch s;
    return s;
}

template <typename F> F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool isTarget(int fd)
{
    Switch &s = theSwitch();
    if (!s.armed)
        return false;
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == s.device && st.st_ino == s.inode;
}

// The file must exist already. The failure count is reset here and not in clear(), so a test can
// still read it after disarming.
bool arm(const QString &path)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    Switch &s = theSwitch();
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.failures = 0;
    return true;
}

off_t seekFault(int fd, off_t result)
{
    Switch &s = theSwitch();
    if (result < 0 || !isTarget(fd) || s.seeksLeft < 0)
        return result;
    // fetch_sub() returns the old value: with 2 good seeks, calls see 2, 1 and 0, and the third
    // fails.
    if (s.seeksLeft.fetch_sub(1) > 0)
        return result;
    // The subtraction left -1, which would mean that seeks are not failed; back at 0, later seeks
    // fail too.
    s.seeksLeft = 0;
    ++s.failures;
    errno = EIO;
    return -1;
}

} // namespace

extern "C" ssize_t read(int fd, void *buf, size_t count)
{
    static const auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    Switch &s = theSwitch();
    if (s.readOffset >= 0 && isTarget(fd)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        // With the bad spot at 100, a read of 20 bytes at 90 is cut to 10 and the next one, at
        // 100, fails; 20 bytes at 80 end just before it and pass whole.
        if (at >= 0 && qint64(at) + qint64(count) > s.readOffset && qint64(at) <= s.readOffset) {
            // What lies before the bad spot still comes.
            if (qint64(at) < s.readOffset)
                return real(fd, buf, size_t(s.readOffset - at));
            ++s.failures;
            errno = EIO;
            return -1;
        }
        if (at > s.readOffset) {
            ++s.failures;
            errno = EIO;
            return -1;
        }
    }
    return real(fd, buf, count);
}

extern "C" off_t lseek(int fd, off_t offset, int whence)
{
    static const auto real = next<off_t (*)(int, off_t, int)>("lseek");
    return seekFault(fd, real(fd, offset, whence));
}

extern "C" off64_t lseek64(int fd, off64_t offset, int whence)
{
    static const auto real = next<off64_t (*)(int, off64_t, int)>("lseek64");
    return seekFault(fd, real(fd, offset, whence));
}

namespace faultyfile {

void failReadsFrom(const QString &path, qint64 offset)
{
    clear();
    if (!arm(path))
        return;
    theSwitch().readOffset = offset;
    theSwitch().armed = true;
}

void failSeeksAfter(const QString &path, int goodSeeks)
{
    clear();
    if (!arm(path))
        return;
    theSwitch().seeksLeft = goodSeeks;
    theSwitch().armed = true;
}

void clear()
{
    Switch &s = theSwitch();
    s.armed = false;
    s.readOffset = -1;
    s.seeksLeft = -1;
}

int failures()
{
    return theSwitch().failures;
}

} // namespace faultyfile
