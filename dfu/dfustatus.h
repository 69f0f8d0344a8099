#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// The words the bootloaders and the engine share: the status a bootloader
// reports, the texts of its result codes, and how the engine classes a
// failure. The byte codecs and the workers both speak them; this header
// needs neither.

// Bootloader status as a transport reads it from the device.
struct DFUStatus
{
    quint8 flags = 0;   // 0x13: busy, refuse new commands; 0x03: operation running
    quint8 status = 0;  // result of the last operation, 0 = no error
    qint32 address = 0; // current write position
    quint32 capacity = 0;
    quint32 board_id = 0;
};
Q_DECLARE_METATYPE(DFUStatus)

// Registers DFUStatus under the name "DFUStatus"; safe to call repeatedly.
int registerDFUStatusType();

// Texts of the bootloader status codes; not translated.
QString dfu_status_text(int status);

namespace dfu {

// The class of a failure; the message text travels beside it. The numbers
// are those the numbered signals carry (hiddfu_worker::Errors is defined
// from these).
enum class Error {
    Erase = 1,    // erasing the old firmware failed
    NonFatal = 2, // a flash goes on after it: worth a log line, never a failure
    Communication = 3,
    FileRead = 4, // reading the package file failed
    Flash = 5,    // the device refused the new firmware
    Package = 6   // the package was rejected before anything was erased
};

} // namespace dfu

Q_DECLARE_METATYPE(dfu::Error)
