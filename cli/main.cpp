// tachra2-cli: the console's and the updater's device work without a display,
// for scripts and test benches.
#include "clicore.h"
#include "commands.h"
#include "globaloptions.h"
#include "interrupt.h"
#include "settingsstore.h"
#include "tachra2version.h"
#include "translators.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// One row of the command table: the word the user types, the two help texts and the function
// main() calls.
struct Command
{
    const char *name;
    const char *synopsis;
    // Only marked for translation here, and translated when printed, because the table exists
    // before main() has loaded a translator.
    const char *summary;
    // Receives the arguments after the command's name. Shared options written there, as in "status
    // --quiet", are still among them, so the command's parser has to accept them. The result
    // becomes the exit status unless standard output could not be written.
    int (*run)(const QStringList &);
};

// printHelp() lists the rows in this order and main() looks them up by exact name, so a new
// command needs only a row here. Names have to be unique: the lookup does not stop at a match, and
// the last one would win.
const Command kCommands[] = {
    {"ports", "[--probe] [--json]", QT_TRANSLATE_NOOP("TachraCli", "List the serial ports the console would offer."),
     runPorts},
    {"status", "--port P [--json]",
     QT_TRANSLATE_NOOP("TachraCli", "Identify the fan emulator and read its status once."), runStatus},
    {"monitor", "--port P [--interval S] [--count N] [--format text|csv|json]",
     QT_TRANSLATE_NOOP("TachraCli", "Print the fan emulator's status once per poll."), runMonitor},
    {"curve", "get|set ...", QT_TRANSLATE_NOOP("TachraCli", "Read or write the curve and the flags."), runCurve},
    {"factory-reset", "--port P --yes", QT_TRANSLATE_NOOP("TachraCli", "Restore the device's factory curve."),
     runFactoryReset},
    {"dfu", "list [--transport usb|rs485] [--port P] [--serial S] [--path BUS-PORT] [--json]",
     QT_TRANSLATE_NOOP("TachraCli", "List the bootloaders that can be reached."), runDfu},
    {"package", "info FILE [--json]", QT_TRANSLATE_NOOP("TachraCli", "Show what a firmware package holds."),
     runPackage},
    {"flash",
     "FILE [--transport usb|rs485] [--port P] [--serial S] [--path BUS-PORT] [--address A] [--no-launch] "
     "[--dry-run] [--json] [--wait] [--yes]",
     QT_TRANSLATE_NOOP("TachraCli", "Write a firmware package to a bootloader."), runFlash},
    {"launch", "[--transport usb|rs485] [--port P] [--serial S] [--path BUS-PORT] [--address A]",
     QT_TRANSLATE_NOOP("TachraCli", "Start the firmware of a unit waiting in its bootloader."), runLaunch},
    {"eeprom-erase", "--yes [--transport usb|rs485] [--port P] [--serial S] [--path BUS-PORT]",
     QT_TRANSLATE_NOOP("TachraCli", "Erase the bootloader's configuration storage."), runEepromErase},
};

// Help goes to standard output like any result, so a failed write of it also ends in a failure
// status.
void printHelp()
{
    cli::out(TachraCli::tr("Usage: tachra2-cli <command> [options]"));
    cli::out(QString());
    cli::out(TachraCli::tr("Norvane fan emulator console and firmware updater for the command line."));
    cli::out(QString());
    cli::out(TachraCli::tr("Commands:"));
    for (const Command &c : kCommands) {
        cli::out(QStringLiteral("  %1 %2").arg(QLatin1String(c.name), QLatin1String(c.synopsis)));
        // The lookup by variable works because the table marks its texts in the same "TachraCli"
        // context.
        cli::out(QStringLiteral("      ") + TachraCli::tr(c.summary));
    }
    cli::out(QString());
    cli::out(TachraCli::tr("\"tachra2-cli <command> --help\" shows the options of one command."));
    cli::out(TachraCli::tr("Exit status: 0 success, 1 the device or the operation failed, 2 bad usage or a bad file."));
    cli::out(TachraCli::tr("flash exits with 3 when the old firmware is erased and the new one is incomplete: the "
                           "device stays in its bootloader and needs a new flash."));
    cli::out(QString());
    cli::out(TachraCli::tr("Every command also takes --verbose (a trace of every serial line and USB request on "
                           "standard error), --quiet (nothing but errors) and --lang CODE."));
}

} // namespace

// The start has a fixed order: the application's names locate the settings, the settings may
// supply the language, and the language selects the translators that the help and the commands
// speak through.
int main(int argc, char *argv[])
{
    // Has to exist before Interrupt::instance(), whose socket notifier needs the event dispatcher
    // this object brings.
    QCoreApplication app(argc, argv);
    // The GUI's identity: the same settings file, language and device constants.
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane"));
    // A QSettings built without arguments finds its storage by the organization and this name;
    // with another name the stored language would not be found.
    QCoreApplication::setApplicationName(QStringLiteral("Tachra2"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TACHRA2_VERSION));
    // A damaged settings file is put back from its copy before the language is read.
    settingsstore::restoreAtStart();
    QStringList arguments = app.arguments().mid(1);
    // Reads the whole list but removes nothing from it, which is why the loop below strips the
    // leading options.
    const GlobalOptions global = GlobalOptions::read(arguments);
    QList<QTranslator *> translators = loadTranslatorsFor(cliLanguage(global.language));
    cli::setQuiet(global.quiet);
    if (global.verbose)
        enableTrace();
    // From here on Ctrl+C is an event that every wait of every command
    // looks at, so that no device is left in the middle of an exchange.
    Interrupt::instance();

    // The options of every command may also stand before its name.
    while (!arguments.isEmpty() &&
           (arguments.first() == QLatin1String("--verbose") || arguments.first() == QLatin1String("--quiet") ||
            arguments.first().startsWith(QLatin1String("--lang")))) {
        // A bare --lang also takes the next argument with it, while --lang=de carries its value
        // inside. From "--quiet --lang de status" only "status" is left.
        if (arguments.takeFirst() == QLatin1String("--lang") && !arguments.isEmpty())
            arguments.removeFirst();
    }
    // Stays in force for a faulty shared option and for a missing or unknown command; the other
    // branches replace it.
    int status = cli::Usage;
    const QString name = arguments.isEmpty() ? QString() : arguments.takeFirst();
    // Tested before the name, so "--help --verbose --quiet" prints the error and not the help.
    if (!global.error.isEmpty()) {
        cli::err(global.error);
        cli::err(TachraCli::tr("Try \"tachra2-cli --help\"."));
    } else if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help") ||
               name == QLatin1String("--help-all")) {
        printHelp();
        status = cli::Success;
    } else if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
        cli::out(QStringLiteral("tachra2-cli ") + QCoreApplication::applicationVersion());
        status = cli::Success;
    } else {
        const Command *found = nullptr;
        for (const Command &c : kCommands)
            if (name == QLatin1String(c.name))
                found = &c;
        if (found) {
            // There is no app.exec(): a command that has to wait runs a local event loop, as
            // waitForFirmware() does, and returns when it is done.
            status = found->run(arguments);
        } else {
            // An empty name means that nothing was left after the shared options, as with
            // "tachra2-cli --quiet" alone.
            cli::err(name.isEmpty() ? TachraCli::tr("no command given")
                                    : TachraCli::tr("unknown command %1").arg(cli::shown(name)));
            cli::err(TachraCli::tr("Try \"tachra2-cli --help\"."));
        }
    }
    // What a script reads must have reached it: a full disk or /dev/full
    // behind standard output is a failure, whatever the command thought.
    QString why;
    if (!cli::outputWritten(&why)) {
        cli::err(TachraCli::tr("Cannot write to standard output: %1").arg(why));
        // Only a success is turned into a failure. A more telling status, such as the 3 of an
        // incomplete flash, has to reach the script unchanged.
        if (status == cli::Success)
            status = cli::Failed;
    }
    // The translators are taken out while app still exists; it is destroyed when main() returns.
    removeTranslators(translators);
    return status;
}
