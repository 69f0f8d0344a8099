#pragma once

#include <QByteArray>
#include <QString>

// How a line or frame on a serial port appears in the trace: printable
// ASCII as it is, anything else as \\xNN, at most maxBytes of it, so that
// a device sending noise cannot flood or garble the terminal.
namespace linetrace {

QString text(const QByteArray &bytes, int maxBytes = 200);
// Bytes as spaced hexadecimal pairs ("10 02 a5"), for binary frames.
QString hex(const QByteArray &bytes, int maxBytes = 64);

} // namespace linetrace
