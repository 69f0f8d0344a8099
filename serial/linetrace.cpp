/*
 * Renders raw bytes as one line of trace text, escaped or in hexadecimal, cut at maxBytes with the
 * full size appended.
 */
#include "linetrace.h"

namespace linetrace {

QString text(const QByteArray &bytes, int maxBytes)
{
    QString out;
    for (int i = 0; i < bytes.size() && i < maxBytes; ++i) {
        const uchar c = uchar(bytes.at(i));
        // The backslash is escaped too, as \x5c, so a \x in the trace always marks an escaped
        // byte.
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > maxBytes)
        out += QStringLiteral("... (%1 bytes)").arg(bytes.size());
    return out;
}

QString hex(const QByteArray &bytes, int maxBytes)
{
    QString out = QString::fromLatin1(bytes.left(maxBytes).toHex(' '));
    if (bytes.size() > maxBytes)
        out += QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
    return out;
}

} // namespace linetrace
