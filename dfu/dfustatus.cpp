/*
 * Supplies the shared wording for bootloader result codes and the one-time registration of the
 * status type with Qt's meta-type system.
 */
#include "dfustatus.h"

int registerDFUStatusType()
{
    // The static initialiser runs on the first call only; later calls return the stored id.
    static const int id = qRegisterMetaType<DFUStatus>("DFUStatus");
    return id;
}

QString dfu_status_text(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("no error");
    case 1:
        return QStringLiteral("flash operation");
    case 2:
        return QStringLiteral("busy");
    case 3:
        return QStringLiteral("invalid address");
    case 4:
        return QStringLiteral("alignment error");
    case 5:
        return QStringLiteral("write to non-erased area");
    case 6:
        return QStringLiteral("read/write protected");
    case 7:
        return QStringLiteral("crc error");
    case 8:
        return QStringLiteral("overrun");
    default:
        return QStringLiteral("unknown error");
    }
}
