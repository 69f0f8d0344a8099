#pragma once

#include "dfustatus.h"
#include "hiddfu_worker.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantHash>

// The typed vocabulary between the update engine and its clients (the
// updater window, the command-line flasher): what a command is, how a
// failure is classed, and which bootloader to talk to. The numbers are those
// of hiddfu_worker's Commands and Errors, so the two faces stay one.
namespace dfu {
Q_NAMESPACE

// The commands, by the worker's own numbers (dfu::Command::Flash and
// hiddfu_worker::Flash are one value of one type).
using Command = hiddfu_worker::Commands;

// What a numbered info() carries, by the worker's own numbers: for the
// clients that still take the numbered face and hand it on typed.
using Info = hiddfu_worker::IType;

enum class RebootKind { RestartBootloader = 4, LaunchFirmware = 5 };
Q_ENUM_NS(RebootKind)

// One bootloader to connect to: over USB by product strings (and, when
// given, the USB serial number and the USB path "1-1.2"), or on a serial
// line by port, speed and bus address (-1: whoever answers a broadcast
// first).
struct Target
{
    QStringList products;
    QString serial;
    QString path; // USB: where it sits on the bus; tells apart bootloaders without a serial
    QString port;
    quint32 baudrate = 115200;
    int address = -1;
    // UART: the line settings to use ("RS485/Baud", "RS485/Bits", ...);
    // empty takes the stored group, which opening the line repairs. A
    // caller that only reads (tachra2-cli) hands them over and leaves the
    // user's settings untouched.
    QVariantHash line;

    static Target usb(const QStringList &products, const QString &serial = QString(), const QString &path = QString())
    {
        Target t;
        t.products = products;
        t.serial = serial;
        t.path = path;
        return t;
    }
    static Target uart(const QString &port, quint32 baudrate = 115200, int address = -1)
    {
        Target t;
        t.port = port;
        t.baudrate = baudrate;
        t.address = address;
        return t;
    }
};

} // namespace dfu

Q_DECLARE_METATYPE(dfu::Target)
