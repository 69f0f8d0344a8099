// factory-reset --port P: the device's factory curve back, confirmed by its echo.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "confirm.h"
#include "fanlink.h"

// Opening the device, checking its firmware class and getting the confirmation all come before
// factoryReset(), and each of them returns on failure. A refused or failed run up to that point
// has therefore not asked for the reset. Exactly zero positional arguments are accepted.
int runFactoryReset(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("factory-reset"),
                   TachraCli::tr("Restores the fan emulator's factory configuration (firmware 3.2 and later), with "
                                 "the confirmation number from the settings ([Device] FactoryResetCode)."));
    const QCommandLineOption port = cl.requirePort();
    const QCommandLineOption yes = CommandLine::yesOption();
    cl.add(yes);
    int status = cli::Success;
    // False does not always mean an error: after --help the status handed on here is Success.
    if (!cl.parse(arguments, 0, 0, &status))
        return status;

    FanLink fan;
    if (!fan.open(cl.value(port)))
        return cli::fail(cli::Failed, fan.error());
    // The console offers the reset only to firmware that has it.
    if (fan.firmware().versionClass != FanProtocol::FirmwareInfo::Full)
        return cli::fail(cli::Failed, TachraCli::tr("%1 has no factory reset (it needs firmware 3.2 or later).")
                                          .arg(cli::shown(fan.description())));
    // With --yes the left side is false, so confirm() is not called and no question appears.
    if (!cl.isSet(yes) &&
        !confirm(QCoreApplication::translate("NVTachRA", "Perform a factory reset?\nThis will erase all the device "
                                                         "configuration and restore the factory defaults."))) {
        // confirm() also comes back false when there is nobody to ask. canAsk() separates the two
        // cases: a run that cannot ask ends with Usage, a user who declined with Failed.
        if (!canAsk())
            return cli::fail(cli::Usage, TachraCli::tr("Not confirmed: pass --yes to reset without asking."));
        return cli::fail(cli::Failed, TachraCli::tr("Not confirmed; nothing has been reset."));
    }
    if (!fan.factoryReset())
        return cli::fail(cli::Failed, QCoreApplication::translate("NVTachRA", "Factory reset failed") +
                                          QStringLiteral(": ") + fan.error());
    cli::info(QCoreApplication::translate("NVTachRA", "Factory reset has been performed."));
    return cli::Success;
}
