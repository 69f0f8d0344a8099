/*
 * Builds and reads the two text forms of a USB device name; parse() takes apart what bySerial()
 * and byPath() put together.
 */
#include "usbdevicename.h"

#include <QRegularExpression>

namespace usbname {

QString hexId(int id)
{
    // Keeps the low 16 bits, so the result has four digits for any int: 0x12345 gives "2345".
    return QStringLiteral("%1").arg(id & 0xFFFF, 4, 16, QLatin1Char('0'));
}

QString bySerial(int vendorId, int productId, const QString &serial)
{
    return hexId(vendorId) + QLatin1Char(':') + hexId(productId) + QLatin1Char(':') + serial;
}

QString byPath(int vendorId, int productId, const QString &usbPath)
{
    return hexId(vendorId) + QLatin1Char(':') + hexId(productId) + QLatin1Char('@') + usbPath;
}

bool parse(const QString &name, Parts *parts)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9A-F]{4})\\:([0-9A-F]{4})([:@])(.+)")),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    // Filled apart from *parts, which stays untouched on failure. "1A2B:00ff@1-1.2" gives 0x1a2b,
    // 0x00ff and the path "1-1.2", with serial left empty.
    Parts p;
    p.vendorId = quint16(match.captured(1).toUInt(nullptr, 16));
    p.productId = quint16(match.captured(2).toUInt(nullptr, 16));
    (match.captured(3) == QLatin1String(":") ? p.serial : p.path) = match.captured(4);
    *parts = p;
    return true;
}

} // namespace usbname
