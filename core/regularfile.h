#pragma once

#include <QString>

class QFile;

namespace regularfile {

// Opens the file named by file.fileName() for reading, but only when it is
// a regular file. A FIFO would block the open (and then every read) until
// some other process writes to it; a device or a socket never ends. The
// file opened is the one checked. On refusal or failure returns false and
// sets `error` to the reason ("No such file or directory", or that it is
// not a regular file). Files compiled into the program are opened as such.
bool openForReading(QFile &file, QString *error);

// The reason given for a FIFO, a socket or a device.
QString notRegularText();

} // namespace regularfile
