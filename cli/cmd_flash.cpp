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

QString notLaunchedState()
{
    return TachraCli::tr("The new firmware has been written but not started: the device waits in its bootloader; "
                         "run \"tachra2-cli launch\" to start it.");
}

// The unit was sent into its bootloader for a package that turned out not
// to fit: nothing is erased, so its old firmware is started again.
QString relaunchOldFirmware(DfuLink &link)
{
    if (link.launch())
        return deviceState(false) + QLatin1Char(' ') + TachraCli::tr("It has been restarted into it.");
    return deviceState(false) + QLatin1Char(' ') +
           TachraCli::tr("It could not be restarted and waits in its bootloader: run \"tachra2-cli launch\".");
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
    // Whether the flash may go ahead is settled before any device is
    // touched: a script without --yes must leave the unit as it found it.
    if (!cl.isSet(yes) && !canAsk())
        return cli::fail(cli::Usage, TachraCli::tr("Not confirmed: pass --yes to flash without asking."));
    const auto question = [](const QString &what) {
        return QCoreApplication::translate("HIDDfu", "Update firmware to %1?")
            .arg(what.isEmpty() ? QStringLiteral("<no info>") : cli::shown(what));
    };
    bool confirmed = cl.isSet(yes);
    // Over USB, --port names the fan emulator that is to enter its
    // bootloader first, as the console's Firmware Upgrade does. "D" goes
    // out only once the user has said yes; the package is checked against
    // the bootloader after it, and a refusal restarts the old firmware.
    const bool throughFan = target.mode == hiddfu_runner::USB && !target.port.isEmpty();
    if (throughFan) {
        FanLink fan;
        if (!fan.open(target.port, true))
            return cli::fail(cli::Failed, fan.error());
        cli::out(TachraCli::tr("Device: %1").arg(cli::shown(fan.description())));
        if (!confirmed && !confirm(question(header.description)))
            return cli::fail(cli::Failed, TachraCli::tr("Not confirmed. ") + deviceState(false));
        confirmed = true;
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
        const int refusal = link.packageRefused() ? cli::Usage : cli::Failed;
        if (throughFan)
            return cli::fail(refusal, relaunchOldFirmware(link));
        return cli::fail(refusal, deviceState(false));
    }
    if (!confirmed && !confirm(question(packageText)))
        return cli::fail(cli::Failed, TachraCli::tr("Not confirmed. ") + deviceState(false));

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
    if (!link.launch()) {
        cli::err(link.firstError(TachraCli::tr("The new firmware could not be launched.")));
        return cli::fail(cli::Failed, notLaunchedState());
    }
    cli::out(TachraCli::tr("The new firmware has been launched."));
    return cli::Success;
}
