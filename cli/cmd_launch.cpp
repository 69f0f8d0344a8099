// launch: a unit waiting in its bootloader (after --no-launch, a failed
// launch, or found so) starts its firmware.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "dfutarget.h"

// Takes no file and asks no question, as it only starts what the device already holds.
int runLaunch(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("launch"),
                   TachraCli::tr("Restarts a Norvane bootloader into the firmware it holds."));
    DfuTargetOptions targetOptions(cl);
    int status = cli::Success;
    if (!cl.parse(arguments, 0, 0, &status))
        return status;
    // A null pointer means that no bootloader was opened; the status has then been set for the
    // return.
    const std::unique_ptr<DfuLink> link = openNamedBootloader(targetOptions, &status);
    if (!link)
        return status;
    if (!link->launch()) {
        // An interruption leaves open whether the restart took place, hence the more careful
        // wording than for a plain failure.
        if (link->interrupted())
            return cli::fail(cli::Failed, TachraCli::tr("Interrupted: the device may still wait in its bootloader."));
        cli::err(link->firstError(TachraCli::tr("The firmware could not be launched.")));
        return cli::fail(cli::Failed, TachraCli::tr("The device stays in its bootloader."));
    }
    cli::info(TachraCli::tr("The firmware has been launched."));
    return cli::Success;
}
