// dfu list: the bootloaders that can be reached, over USB or on a line.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "dfutarget.h"
#include "hidrawaccess.h"
#include "hidrawadvice.h"
#include "usbbootloaders.h"
#include "usbdevicename.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Lists the bootloaders that match the target and decides the exit status only afterwards, so a
// device that cannot be used still appears in the list.
int listUsb(bool json, const DfuLink::Target &target)
{
    QJsonArray list;
    const QList<UsbBootloader> present = usbBootloaders();
    QList<UsbBootloader> found;
    for (const UsbBootloader &b : present)
        if (isNamedBy(b, target))
            found << b;
    bool closed = false;
    bool noPermission = false;
    for (const UsbBootloader &b : found) {
        // Both flags gather over the whole loop. If the second of three bootloaders could not be
        // opened, closed stays true after the third and the command ends as Failed, although all
        // three are listed.
        closed |= !b.opened;
        noPermission |= b.noPermission;
        if (json) {
            QJsonObject o{{QStringLiteral("vendor"), usbname::hexId(b.vendorId)},
                          {QStringLiteral("product"), usbname::hexId(b.productId)},
                          {QStringLiteral("serial"), cli::shown(b.serial)},
                          {QStringLiteral("path"), b.path.isEmpty() ? QJsonValue() : QJsonValue(b.path)},
                          {QStringLiteral("version"), releaseText(b.release)},
                          {QStringLiteral("productString"), cli::shown(b.product)},
                          {QStringLiteral("description"), cli::shown(b.description)}};
            if (!b.opened)
                o.insert(QStringLiteral("problem"), accessProblem(b));
            // Without a status the two keys are left out rather than written as zero, so a reader
            // must test for them. The board is padded to eight hex digits: 0x1a2b becomes
            // "0x00001a2b".
            if (b.hasStatus) {
                o.insert(QStringLiteral("board"), QStringLiteral("0x%1").arg(b.boardId, 8, 16, QLatin1Char('0')));
                o.insert(QStringLiteral("capacity"), double(b.capacity));
            }
            list.append(o);
            continue;
        }
        // The path first: it is what tells apart bootloaders without a serial.
        QString line =
            QStringLiteral("%1  %2:%3  %4  %5  %6  ")
                .arg(b.path.isEmpty() ? QStringLiteral("-") : b.path, usbname::hexId(b.vendorId),
                     usbname::hexId(b.productId), b.serial.isEmpty() ? QStringLiteral("-") : cli::shown(b.serial),
                     cli::shown(b.product), b.opened ? cli::shown(b.description) : accessProblem(b));
        line += TachraCli::tr("version %1").arg(releaseText(b.release));
        if (b.hasStatus)
            line += QLatin1String(", ") +
                    TachraCli::tr("board 0x%1, %2 bytes free").arg(b.boardId, 8, 16, QLatin1Char('0')).arg(b.capacity);
        cli::out(line);
    }
    // Printed ahead of the failure checks, so standard output holds a JSON array even when nothing
    // matched; it is then "[]". The cli::err() messages below go to standard error and do not mix
    // with it.
    if (json)
        cli::printJson(list);
    // A device listed that cannot be used is a failure, with the fix the
    // flash gives.
    if (closed) {
        // One entry refused for lack of permission is enough to choose this advice for the whole
        // list. If no locked node can be named, the word "hidraw" takes its place.
        if (noPermission) {
            const QStringList locked = hidraw::lockedBootloaderNodes();
            cli::err(hidraw::permissionAdvice(locked.isEmpty() ? QStringList{QStringLiteral("hidraw")} : locked));
        } else {
            cli::err(TachraCli::tr("A bootloader listed could not be opened."));
        }
        return cli::Failed;
    }
    // present holds every bootloader seen and found only those that match, which separates
    // "nothing connected" from "connected, but not the one named".
    if (found.isEmpty())
        return present.isEmpty() ? noBootloaderFound(target) : noSuchBootloader(target, present);
    return cli::Success;
}

int listLine(bool json, const DfuLink::Target &target)
{
    DfuLink link(target);
    int status = cli::Success;
    // openBootloader() sets status when it fails. The empty array keeps the JSON output readable
    // in that case as well.
    if (!openBootloader(link, &status)) {
        if (json)
            cli::printJson(QJsonArray());
        return status;
    }
    QString description;
    // Nothing is checked after this call: the listing goes on and succeeds whatever it leaves in
    // description.
    link.readDescription(&description);
    // The device name reads "0x10:name": the address first.
    const QString name = link.deviceName();
    if (json) {
        // Only the first colon divides the name. "0x10:a:b" gives the address "0x10" and the name
        // "a:b", because the second section() runs to the end.
        cli::printJson(QJsonArray{QJsonObject{{QStringLiteral("port"), target.port},
                                              {QStringLiteral("address"), name.section(QLatin1Char(':'), 0, 0)},
                                              {QStringLiteral("name"), cli::shown(name.section(QLatin1Char(':'), 1))},
                                              {QStringLiteral("description"), cli::shown(description)}}});
        return cli::Success;
    }
    // One arg() call fills the three places in a single pass, so a "%2" inside a device's name
    // stays as text. Chained calls would replace it.
    cli::out(QStringLiteral("%1  %2  %3").arg(cli::shown(target.port), cli::shown(name), cli::shown(description)));
    return cli::Success;
}

} // namespace

int runDfu(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("dfu"),
                   TachraCli::tr("Lists the Norvane bootloaders: over USB (USB path, vendor, product, serial number, "
                                 "product string, description, version, board and free space), or on an RS485 line."),
                   QStringLiteral("list"));
    const QCommandLineOption json = CommandLine::jsonOption();
    cl.add(json);
    // Made from cl before parse() and read only after it; the order matters, since the target
    // comes from the parsed arguments.
    DfuTargetOptions targetOptions(cl);
    int status = cli::Success;
    if (!cl.parse(arguments, 1, 1, &status))
        return status;
    // first() needs a list that is not empty, which the 1, 1 bounds given to parse() ensure.
    if (cl.positionals().first() != QLatin1String("list"))
        return cl.usageError(TachraCli::tr("dfu: unknown subcommand %1").arg(cli::shown(cl.positionals().first())));
    DfuLink::Target target;
    if (!targetOptions.read(&target, &status))
        return status;
    // Every mode other than USB is handled as a line.
    return target.mode == hiddfu_runner::USB ? listUsb(cl.isSet(json), target) : listLine(cl.isSet(json), target);
}
