#include "savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace savefile {

namespace {

// A device or a pipe named as the output (/dev/null, /dev/stdout, a FIFO)
// is written in place: the temporary-file-and-rename of a save would put a
// regular file where the node was, for every program on the machine.
bool writeInPlace(const QString &path, const QByteArray &data, QString *error)
{
    QFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(data) == data.size();
    if (!ok && error)
        *error = file.errorString();
    return ok;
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
