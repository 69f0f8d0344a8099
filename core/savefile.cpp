#include "savefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace savefile {

namespace {

bool isPipe(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A device or a pipe named as the output (/dev/null, /dev/stdout, a FIFO)
// is written in place: the temporary-file-and-rename of a save would put a
// regular file where the node was, for every program on the machine. The
// open does not wait: a FIFO that no program reads would hold it for ever.
bool writeInPlace(const QString &path, const QByteArray &data, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        if (why == ENXIO && isPipe(path))
            return fail(QCoreApplication::translate("savefile", "No program reads from this pipe"));
        return fail(QString::fromLocal8Bit(std::strerror(why)));
    }
    // Opened; the writes may wait for a slow reader like any other output.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    if (file.write(data) != data.size())
        return fail(file.errorString());
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeInPlace(path, data, error);
    QSaveFile file(path);
    auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(data) != data.size())
        return fail();
    // The buffered bytes reach the disk here; a flush that fails must not
    // be followed by commit(), which would rename a short file into place.
    if (!file.flush())
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace savefile
