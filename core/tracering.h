#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The last lines the program logged, kept in memory so that a user can hand
// them to support without having started from a terminal. Installed once at
// start as the message handler in front of the one before it: every message
// still goes where it went (stderr with QT_MESSAGE_PATTERN, a test's own
// handler), and the categories still log exactly what QT_LOGGING_RULES and
// --verbose let through.
namespace tracering {

constexpr int DefaultCapacity = 2000;

// Installs the handler (once per process; later calls only change the
// capacity, which is at least 1).
void install(int capacity = DefaultCapacity);

// The kept lines, oldest first: "HH:mm:ss.zzz D tachra2.serial: text".
QStringList lines();
void clear();

// Bytes from a device or a file as one trace line shows them: printable
// ASCII as is, everything else as \xNN, cut after maxBytes bytes with "…".
QString printable(const QByteArray &bytes, int maxBytes = 200);

} // namespace tracering
