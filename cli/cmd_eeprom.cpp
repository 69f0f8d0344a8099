// eeprom-erase: erases the configuration storage of a bootloader that has one.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "confirm.h"
#include "dfutarget.h"

// Opens the bootloader, checks its family, asks, and only then erases. Each step returns on
// failure, so a refusal at any of them comes before the erase is requested.
int runEepromErase(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("eeprom-erase"),
                   TachraCli::tr("Erases the configuration storage of a Norvane bootloader."));
    DfuTargetOptions targetOptions(cl);
    const QCommandLineOption yes = CommandLine::yesOption();
    cl.add(yes);
    int status = cli::Success;
    if (!cl.parse(arguments, 0, 0, &status))
        return status;
    const std::unique_ptr<DfuLink> link = openNamedBootloader(targetOptions, &status);
    // A null link means that the target was not opened, and status already holds the exit status.
    if (!link)
        return status;
    QString description;
    // An empty description fails the suffix test below, so the command then stops without erasing.
    // The space counts: "X S" passes, "XS" does not.
    link->readDescription(&description);
    // Only the bootloaders of the " S" family keep a configuration storage.
    if (!description.endsWith(QLatin1String(" S")))
        return cli::fail(cli::Failed,
                         TachraCli::tr("%1 has no configuration storage to erase.").arg(cli::shown(description)));
    // With --yes, confirm() is not called at all.
    if (!cl.isSet(yes) && !confirm(QCoreApplication::translate("HIDDfu", "Erase EEPROM?"))) {
        // Tells a question that could not be put, which is a usage error, from one answered with
        // no, which is Failed.
        if (!canAsk())
            return cli::fail(cli::Usage, TachraCli::tr("Not confirmed: pass --yes to erase without asking."));
        return cli::fail(cli::Failed, TachraCli::tr("Not confirmed; nothing has been erased."));
    }
    if (!link->eraseConfigStorage()) {
        // Asked before the general error, because an interrupted erase may have removed part of
        // the storage and the user has to be told so.
        if (link->interrupted())
            return cli::fail(cli::Failed,
                             TachraCli::tr("Interrupted: the configuration storage may be partly erased."));
        return cli::fail(cli::Failed, link->firstError(TachraCli::tr("The configuration storage was not erased.")));
    }
    cli::info(QCoreApplication::translate("HIDDfu", "The device configuration storage has been erased."));
    return cli::Success;
}
