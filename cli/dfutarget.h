#pragma once

#include "dfulink.h"
#include "usbbootloaders.h"

#include <QCommandLineOption>

#include <memory>

class CommandLine;

// The options that say which bootloader a command talks to: --transport,
// --port, --serial, --path, --address and --baud.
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
    QCommandLineOption m_path;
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

// The one bootloader the options name: read, picked among several and
// opened as openBootloader does. Null, with the reason printed and *status
// set, when any step fails.
std::unique_ptr<DfuLink> openNamedBootloader(const DfuTargetOptions &options, int *status);

// False, with the bootloaders listed and *status set, when several USB
// bootloaders are connected and the target does not name one.
// With --serial or --path, false (and the ones present listed) when none
// is the one named.
bool pickOneBootloader(const DfuLink::Target &target, int *status);

// Whether b is the one --serial and --path name (any, without them).
bool isNamedBy(const UsbBootloader &b, const DfuLink::Target &target);
// One bootloader as the lists of candidates show it: the options that pick it.
QString bootloaderLine(const UsbBootloader &b);
// "No bootloader has the serial number ..." (or "is at the USB path ...")
// with the ones present; the status.
int noSuchBootloader(const DfuLink::Target &target, const QList<UsbBootloader> &present);
