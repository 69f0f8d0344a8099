#pragma once

#include <QByteArray>
#include <QString>

namespace savefile {

// Replaces the file at `path` with `data`, or leaves the old file exactly as
// it was. Every file the programs write goes through here: QSaveFile alone
// buffers small writes and, when the last flush fails (a full disk), still
// renames the empty temporary file over the user's file. On failure returns
// false and sets `error` to the system's reason ("No space left on device").
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace savefile
