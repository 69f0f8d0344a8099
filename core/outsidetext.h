#pragma once

#include <QString>

// Text that comes from outside the program (a device's reply, a file's
// contents, a file name, a package description) may be arbitrarily long and
// may carry line breaks or control characters meant to garble a display. Every
// label, box and log line shows it through this: one line, control characters
// as spaces, and at most maxChars characters with an ellipsis where it was cut.
// The result is meant for Qt::PlainText widgets; it does not escape markup.
QString outsideText(const QString &text, int maxChars = 200);

// The same for bytes in an unknown encoding: invalid UTF-8 becomes U+FFFD.
QString outsideText(const QByteArray &bytes, int maxChars = 200);
