// flash FILE: the updater's whole cycle without its window. The package is
// checked against the device before anything is erased; the new firmware
// is launched at the end unless --no-launch.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "confirm.h"
#include "dfutarget.h"
#include "fanlink.h"
#include "packageheader.h"
#include "progress.h"

#include <QFileInfo>

namespace {

// What a failed or interrupted flash leaves behind, so that the user knows
// whether the device still starts.
QString deviceState(bool eraseStarted)
{
    return eraseStarted ? TachraCli::tr("The old firmware has been erased and the new one is incomplete: the device "
                                        "stays in its bootloader; flash it again.")
                        : TachraCli::tr("Nothing has been erased: the device still holds its old firmware.");
}

} // namespace

int runFlash(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("flash"),
                   TachraCli::tr("Writes a firmware package to a Norvane bootloader and launches the new firmware."),
                   QStringLiteral("FILE"));
    DfuTargetOptions targetOptions(cl);
    const QCommandLineOption noLaunch(QStringLiteral("no-launch"),
                                      TachraCli::tr("Leave the device in its bootloader after writing."));
    const QCommandLineOption yes = CommandLine::yesOption();
    cl.add(noLaunch);
    cl.add(yes);
    int status = cli::Success;
    if (!cl.parse(arguments, 1, 1, &status))
        return status;
    DfuLink::Target target;
    if (!targetOptions.read(&target, &status))
        return status;

    // A file that cannot be a package is refused before any device is touched.
    const QString path = cl.positionals().first();
    dfupkg::FirmwareHeader header;
    if (!readPackageHeader(path, &header))
        return cli::Usage;
    const qint64 imageBytes = header.imageLength;
    // Over USB, --port names the fan emulator that is to enter its
    // bootloader first, as the console's Firmware Upgrade does.
    if (target.mode == hiddfu_runner::USB && !target.port.isEmpty()) {
        FanLink fan;
        if (!fan.open(target.port, true))
            return cli::fail(cli::Failed, fan.error());
        cli::out(TachraCli::tr("Device: %1").arg(cli::shown(fan.description())));
        fan.enterBootloader();
    }
    if (!pickOneBootloader(target, &status))
        return status;

    DfuLink link(target);
    if (!openBootloader(link, &status))
        return status;
    QString deviceText;
    link.readDescription(&deviceText);
    cli::out(TachraCli::tr("Bootloader: %1").arg(cli::shown(deviceText)));

    QString packageText;
    if (!link.checkPackage(QFileInfo(path).absoluteFilePath(), &packageText)) {
        if (link.interrupted())
            return cli::fail(cli::Failed, TachraCli::tr("Interrupted. ") + deviceState(false));
        cli::err(link.firstError(TachraCli::tr("The package does not fit this device.")));
        return cli::fail(link.packageRefused() ? cli::Usage : cli::Failed, deviceState(false));
    }
    const QString what = packageText.isEmpty() ? QStringLiteral("<no info>") : cli::shown(packageText);
    if (!cl.isSet(yes) && !confirm(QCoreApplication::translate("HIDDfu", "Update firmware to %1?").arg(what))) {
        if (!canAsk())
            return cli::fail(cli::Usage, TachraCli::tr("Not confirmed: pass --yes to flash without asking."));
        return cli::fail(cli::Failed, TachraCli::tr("Not confirmed. ") + deviceState(false));
    }

    FlashProgress progress(imageBytes, FlashProgress::stderrIsTerminal());
    if (!link.flash(QFileInfo(path).absoluteFilePath(), &progress)) {
        if (link.interrupted())
            return cli::fail(cli::Failed, TachraCli::tr("Interrupted. ") + deviceState(link.eraseStarted()));
        for (const QString &e : link.errors())
            cli::err(e);
        const int failure = link.packageRefused() && !link.eraseStarted() ? cli::Usage : cli::Failed;
        return cli::fail(failure, TachraCli::tr("Flashing failed. ") + deviceState(link.eraseStarted()));
    }
    cli::out(QCoreApplication::translate("HIDDfu", "Firmware has been written"));
    if (cl.isSet(noLaunch))
        return cli::Success;
    if (!link.launch())
        return cli::fail(cli::Failed, link.firstError(TachraCli::tr("The new firmware could not be launched.")));
    cli::out(TachraCli::tr("The new firmware has been launched."));
    return cli::Success;
}
