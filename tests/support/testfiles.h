#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tachra2test {

// A file's bytes, or a marker that no file holds when it cannot be read, so
// that a comparison with what was expected fails and says why.
inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Replaces the file's contents; false unless every byte was written.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace tachra2test
