#include "savefile.h"

#include <QSaveFile>

namespace savefile {

bool write(const QString &path, const QByteArray &data, QString *error)
{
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
