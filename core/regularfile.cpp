#include "regularfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regularfile {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QString notRegularText()
{
    return QCoreApplication::translate("RegularFile", "it is not a regular file (a pipe, a socket or a device)");
}

bool openForReading(QFile &file, QString *error)
{
    const QString path = file.fileName();
    // Compiled into the program: never a pipe, and no name the system knows.
    if (path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"))) {
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, file.errorString());
        return true;
    }
    // Looked at without waiting: a plain open of a FIFO waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(error, qt_error_string(errno));
    struct stat checked;
    if (::fstat(fd, &checked) != 0) {
        const int saved = errno;
        ::close(fd);
        return fail(error, qt_error_string(saved));
    }
    if (S_ISDIR(checked.st_mode) || !S_ISREG(checked.st_mode)) {
        ::close(fd);
        return fail(error, S_ISDIR(checked.st_mode) ? qt_error_string(EISDIR) : notRegularText());
    }
    // Opened by name, so that the file keeps it for every message; held
    // open meanwhile, the checked file cannot be reused by another. Only a
    // process racing the user could put a FIFO in its place in between.
    const bool opened = file.open(QIODevice::ReadOnly);
    struct stat got;
    const bool same =
        opened && ::fstat(file.handle(), &got) == 0 && got.st_dev == checked.st_dev && got.st_ino == checked.st_ino;
    ::close(fd);
    if (!opened)
        return fail(error, file.errorString());
    if (!same) {
        file.close();
        return fail(error, QCoreApplication::translate("RegularFile", "the file was replaced while it was opened"));
    }
    return true;
}

} // namespace regularfile
