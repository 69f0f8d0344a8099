/*
 * Gets from command line options to an open bootloader, or to a printed reason and an exit status.
 * openNamedBootloader() runs the steps in order: the options are read into a target, the target is
 * checked against the USB bootloaders now connected, and only then does a DfuLink search, connect
 * and read the status. Each step that fails has already printed its message and set *status, so
 * callers just return it. The listing helpers print candidates as the options that would select
 * them.
 */
#include "dfutarget.h"

#include "clicore.h"
#include "commandline.h"
#include "hidrawaccess.h"
#include "hidrawadvice.h"
#include "interrupt.h"
#include "portaccess.h"
#include "portadvice.h"
#include "rs485line.h"
#include "settingskeys.h"
#include "usbbootloaders.h"
#include "usbpath.h"

#include <QSettings>

// Registers the options with the command line, so it must be built before that is parsed, and
// read() called afterwards. Only a reference to the command line is kept, which therefore has to
// outlive this object.
DfuTargetOptions::DfuTargetOptions(CommandLine &commandLine)
    : m_cl(commandLine), m_transport(QStringLiteral("transport"), TachraCli::tr("usb (the default) or rs485."),
                                     QStringLiteral("T"), QStringLiteral("usb")),
      m_port(CommandLine::portOption()),
      m_serial(QStringLiteral("serial"), TachraCli::tr("Serial number of the USB bootloader to use."),
               QStringLiteral("S")),
      m_path(QStringLiteral("path"),
             TachraCli::tr("USB path of the bootloader to use, as dfu list shows it (1-1.2); tells apart "
                           "bootloaders without a serial number."),
             QStringLiteral("BUS-PORT")),
      m_address(QStringLiteral("address"),
                TachraCli::tr("RS485: address of the bootloader (0-254); without it the line is searched."),
                QStringLiteral("A")),
      m_baud(QStringLiteral("baud"), TachraCli::tr("RS485: line speed (default: [RS485] Baud in the settings)."),
             QStringLiteral("B"))
{
    for (const QCommandLineOption &o : {m_transport, m_port, m_serial, m_path, m_address, m_baud})
        m_cl.add(o);
}

// Checks and copies the options in turn and stops at the first bad one, so after a false return
// *target may be partly filled and is not to be used.
bool DfuTargetOptions::read(DfuLink::Target *target, int *status) const
{
    const QString transport = m_cl.value(m_transport).toLower();
    if (transport == QLatin1String("usb")) {
        target->mode = hiddfu_runner::USB;
    } else if (transport == QLatin1String("rs485")) {
        target->mode = hiddfu_runner::UART;
        // The port is required only here, because a USB bootloader is found without one.
        if (!m_cl.isSet(m_port)) {
            *status = m_cl.usageError(TachraCli::tr("--transport rs485 needs --port"));
            return false;
        }
    } else {
        *status = m_cl.usageError(TachraCli::tr("unknown transport %1").arg(cli::shown(transport)));
        return false;
    }
    target->port = m_cl.value(m_port);
    target->serial = m_cl.value(m_serial);
    if (m_cl.isSet(m_path)) {
        const QString path = m_cl.value(m_path);
        if (target->mode != hiddfu_runner::USB) {
            *status = m_cl.usageError(TachraCli::tr("--path names a USB bootloader, not one on an RS485 line"));
            return false;
        }
        if (!usbpath::isValid(path)) {
            *status =
                m_cl.usageError(TachraCli::tr("--path takes a USB path such as 1-1.2, as dfu list shows it, not %1")
                                    .arg(cli::shown(path)));
            return false;
        }
        target->path = path;
    }
    if (m_cl.isSet(m_address)) {
        bool ok = false;
        // Base 0 accepts C notation: 16 and 0x10 both give 16, while 010 is octal and gives 8. 255
        // is refused. Without the option the target keeps its default address.
        const int address = m_cl.value(m_address).toInt(&ok, 0);
        if (!ok || address < 0 || address > 254) {
            *status = m_cl.usageError(TachraCli::tr("--address takes a number from 0 to 254"));
            return false;
        }
        target->address = address;
    }
    // The line as stored, each value bounded as the window reads it, handed
    // to the worker as it is: a command that only reads must not write the
    // user's settings.
    const Rs485Line kept = rs485::read(QSettings());
    target->baudrate = kept.baud;
    if (m_cl.isSet(m_baud)) {
        bool ok = false;
        const uint baud = m_cl.value(m_baud).toUInt(&ok);
        // The conversion refuses signs and letters; the bounds refuse 0 and anything above
        // 4000000.
        if (!ok || baud == 0 || baud > 4000000) {
            *status = m_cl.usageError(TachraCli::tr("--baud takes a line speed in bit/s"));
            return false;
        }
        target->baudrate = baud;
    }
    using settingskeys::rs485Key;
    namespace keys = settingskeys::line;
    // The speed comes from the target, not from the stored line, so that --baud takes effect in
    // both places. With 115200 stored and --baud 57600, baudrate and the hash both hold 57600,
    // while the data bits, parity, flow control and stop bits remain the stored ones.
    target->line = QVariantHash{{rs485Key(keys::Baud), target->baudrate},
                                {rs485Key(keys::Bits), kept.dataBits},
                                {rs485Key(keys::Parity), kept.parity},
                                {rs485Key(keys::FlowCtrl), kept.flowControl},
                                {rs485Key(keys::StopBits), kept.stopBits}};
    return true;
}

// Chooses the most telling reason: an interrupt first, then for RS485 the line's own error or the
// lack of an answer, and for USB that no device was found. Advice on permissions follows on a new
// line when the port or a bootloader's device node is closed to the user. lineError has no effect
// on a USB target.
int noBootloaderFound(const DfuLink::Target &target, const QString &lineError)
{
    if (Interrupt::instance()->happened())
        return cli::fail(cli::Failed, TachraCli::tr("Interrupted while searching for the bootloader."));
    QString text = QCoreApplication::translate("HIDDfu", "No DFU capable USB device available");
    if (target.mode == hiddfu_runner::UART) {
        // A line that does not even open says so; one that opens is silent.
        text =
            lineError.isEmpty() ? TachraCli::tr("No bootloader answers on %1").arg(cli::shown(target.port)) : lineError;
        if (portaccess::closedToUser(target.port))
            text += QLatin1Char('\n') + portaccess::permissionAdvice(target.port, cli::shown(target.port));
    } else {
        const QStringList locked = hidraw::lockedBootloaderNodes();
        if (!locked.isEmpty())
            text += QLatin1Char('\n') + hidraw::permissionAdvice(locked);
    }
    return cli::fail(cli::Failed, text);
}

bool openBootloader(DfuLink &link, int *status)
{
    // The empty fallback matters: it tells noBootloaderFound() that the link reported no error, so
    // an RS485 line is described as silent rather than broken.
    if (!link.connectDevice()) {
        *status = noBootloaderFound(link.target(), link.firstError(QString()));
        return false;
    }
    // The local copy is dropped; the link keeps the status too, and callers get it from
    // lastStatus().
    DFUStatus st;
    if (!link.readStatus(&st)) {
        *status = cli::fail(cli::Failed, link.firstError(TachraCli::tr("The bootloader does not answer.")));
        return false;
    }
    return true;
}

std::unique_ptr<DfuLink> openNamedBootloader(const DfuTargetOptions &options, int *status)
{
    DfuLink::Target target;
    // The order counts: the choice needs the target that read() fills in, and a usage error must
    // end the command before any device is looked for.
    if (!options.read(&target, status) || !pickOneBootloader(target, status))
        return nullptr;
    auto link = std::make_unique<DfuLink>(target);
    if (!openBootloader(*link, status))
        return nullptr;
    return link;
}

// An empty serial or path matches anything, and when both are given both must match. With only the
// path 1-1.2 set, the bootloader there matches whatever its serial number; with neither set, each
// one matches.
bool isNamedBy(const UsbBootloader &b, const DfuLink::Target &target)
{
    return (target.serial.isEmpty() || b.serial == target.serial) && (target.path.isEmpty() || b.path == target.path);
}

// A bootloader with neither path nor serial number still gets a placeholder option, so that the
// line keeps its form.
QString bootloaderLine(const UsbBootloader &b)
{
    QStringList options;
    if (!b.path.isEmpty())
        options << QStringLiteral("--path %1").arg(b.path);
    if (!b.serial.isEmpty())
        options << QStringLiteral("--serial %1").arg(cli::shown(b.serial));
    if (options.isEmpty())
        options << QStringLiteral("--serial S/N");
    // The three texts go in with a single arg() call, so a percent sign followed by a digit in a
    // device's own strings is not taken for a placeholder.
    return QStringLiteral("  %1  (%2, %3)")
        .arg(options.join(QLatin1String("  ")), cli::shown(b.product), cli::shown(b.description));
}

// Expects a target that names a serial number, a path or both: an empty path is taken to mean that
// the serial number was the one given. The result is always the failure status, not the usage one,
// as the options were well formed.
int noSuchBootloader(const DfuLink::Target &target, const QList<UsbBootloader> &present)
{
    if (present.isEmpty())
        return cli::fail(cli::Failed, QCoreApplication::translate("HIDDfu", "No DFU capable USB device available"));
    if (target.path.isEmpty())
        cli::err(
            TachraCli::tr("No bootloader has the serial number %1; connected are:").arg(cli::shown(target.serial)));
    else if (target.serial.isEmpty())
        cli::err(TachraCli::tr("No bootloader is at the USB path %1; connected are:").arg(target.path));
    else
        cli::err(TachraCli::tr("No bootloader with the serial number %1 is at the USB path %2; connected are:")
                     .arg(cli::shown(target.serial), target.path));
    for (const UsbBootloader &b : present)
        cli::err(bootloaderLine(b));
    return cli::Failed;
}

// Several bootloaders and neither --serial nor --path: which one is meant
// is the user's call.
bool pickOneBootloader(const DfuLink::Target &target, int *status)
{
    // Connected USB devices say nothing about an RS485 line, so there is nothing to choose.
    if (target.mode != hiddfu_runner::USB)
        return true;
    const QList<UsbBootloader> found = usbBootloaders();
    if (!target.serial.isEmpty() || !target.path.isEmpty()) {
        for (const UsbBootloader &b : found)
            if (isNamedBy(b, target))
                return true;
        // None present yet may still be starting (after the fan emulator's
        // hand-over): the search decides then.
        if (found.isEmpty())
            return true;
        *status = noSuchBootloader(target, found);
        return false;
    }
    // None at all passes as well: the search in connectDevice() makes several attempts and reports
    // the failure itself.
    if (found.size() <= 1)
        return true;
    cli::err(TachraCli::tr("%1 bootloaders are connected; pick one with --path or --serial:").arg(found.size()));
    for (const UsbBootloader &b : found)
        cli::err(bootloaderLine(b));
    *status = cli::Usage;
    return false;
}
