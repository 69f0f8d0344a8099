#pragma once

#include "dfulink.h"
#include "usbbootloaders.h"

#include <QCommandLineOption>

class CommandLine;

// The options that say which bootloader a command talks to: --transport,
// --port, --serial, --address and --baud.
class DfuTargetOptions
{
public:
    explicit DfuTargetOptions(CommandLine &commandLine);

    // False on a bad combination; *status is then the exit status.
    bool read(DfuLink::Target *target, int *status) const;

private:
    CommandLine &m_cl;
    QCommandLineOption m_transport;
    QCommandLineOption m_port;
    QCommandLineOption m_serial;
    QCommandLineOption m_address;
    QCommandLineOption m_baud;
};

// "No DFU capable USB device available" (or the RS485 line's failure,
// lineError when the line itself failed) with the permission fix where one
// applies; hands back the failure status.
int noBootloaderFound(const DfuLink::Target &target, const QString &lineError = QString());

// Connects to the bootloader target names and reads its status; on failure
// the reason has been printed and *status holds the exit status.
bool openBootloader(DfuLink &link, int *status);

// False, with the bootloaders listed and *status set, when several USB
// bootloaders are connected and the target does not name one.
// With --serial, false (and the ones present listed) when none has it.
bool pickOneBootloader(const DfuLink::Target &target, int *status);

// One bootloader as the lists of candidates show it.
QString bootloaderLine(const UsbBootloader &b);
// "No bootloader has the serial number ..." with the ones present; the status.
int noSuchSerial(const QString &serial, const QList<UsbBootloader> &present);
