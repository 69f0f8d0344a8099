/*
 * Builds the fixed list of four names on each call.
 */
#include "bootloaderproducts.h"

QStringList bootloaderProductNames()
{
    return {QStringLiteral("PX DFU"), QStringLiteral("NV DFU MS"), QStringLiteral("DFU HID Link"),
            QStringLiteral("NV DFU Interface")};
}
