/*
 * Translates between raw feature report bytes and values, treating multi-byte numbers as
 * little-endian whatever the host's own byte order.
 */
#include "usbreports.h"

#include <QtEndian>

namespace usbreports {

namespace {
constexpr quint32 FlashBase = 0x08000000u;
}

bool decodeStatus(const QByteArray &report, DFUStatus *status)
{
    // A short report leaves *status untouched; the fields read below end exactly at byte 14.
    if (report.size() < StatusReportSize)
        return false;
    const char *p = report.constData();
    status->flags = quint8(p[0]);
    status->status = quint8(p[1]);
    status->address = qFromLittleEndian<qint32>(p + 2);
    // Some bootloaders count the capacity from the start of the flash
    // address space.
    quint32 capacity = qFromLittleEndian<quint32>(p + 6);
    // 0x08020000 becomes 0x20000, that is 131072 bytes, while a plain 0x20000 is kept as it is.
    if (capacity > FlashBase)
        capacity -= FlashBase;
    status->capacity = capacity;
    status->board_id = qFromLittleEndian<quint32>(p + 10);
    return true;
}

QByteArray command(quint8 code, quint32 argument)
{
    // command(Erase, 0x08004000) gives the bytes 02 00 40 00 08.
    QByteArray c(5, '\0');
    c[0] = char(code);
    qToLittleEndian<quint32>(argument, c.data() + 1);
    return c;
}

QString decodeInfo(const QByteArray &report)
{
    const QByteArray text = report.left(InfoReportSize);
    const int end = text.indexOf('\0');
    return QString::fromLatin1(end < 0 ? text : text.left(end));
}

} // namespace usbreports
