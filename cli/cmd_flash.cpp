// flash FILE: the updater's whole cycle without its window. The package is
// checked against the device before anything is erased; the new firmware
// is launched at the end unless --no-launch.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "confirm.h"
#include "dfuerrortext.h"
#include "dfutarget.h"
#include "fanlink.h"
#include "flashwait.h"
#include "packageheader.h"
#include "progress.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>

namespace {

// What a failed or interrupted flash leaves behind, so that the user knows
// whether the device still starts.
QString deviceState(bool eraseStarted)
{
    // The caller passes false for an end before the erase, or link.eraseStarted() once flash() has
    // been tried. The wording must agree with Report::state, which is set from the same condition.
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
// to fit (or for a dry run): nothing is erased, so its old firmware is
// started again.
bool relaunchOldFirmware(DfuLink &link, QString *text)
{
    // The text is filled in on both outcomes, so the caller can append it to its own message
    // whatever the result.
    if (link.launch()) {
        *text = TachraCli::tr("It has been restarted into it.");
        return true;
    }
    *text = TachraCli::tr("It could not be restarted and waits in its bootloader: run \"tachra2-cli launch\".");
    return false;
}

// Where the unit stands when the command ends; --json names it.
enum class State { OldFirmwareIntact, BootloaderIncomplete, WrittenNotLaunched, Launched };

// These strings are the values of "state" in the final JSON object, so scripts depend on them. A
// new State needs its own case here, or the object would carry an empty string.
QString stateName(State s)
{
    switch (s) {
    case State::OldFirmwareIntact:
        return QStringLiteral("old-firmware-intact");
    case State::BootloaderIncomplete:
        return QStringLiteral("bootloader-incomplete");
    case State::WrittenNotLaunched:
        return QStringLiteral("written-not-launched");
    case State::Launched:
        return QStringLiteral("launched");
    }
    return QString();
}

// Everything the final JSON object tells, filled in as the flash goes.
struct Report
{
    bool json = false;
    // Starts as the state that holds until an erase begins, so the early returns need not set it.
    // It changes only after flash() has been called.
    State state = State::OldFirmwareIntact;
    QJsonObject image;
    QJsonObject device;
    // Started right after the options have been read, so the reported seconds include the time
    // spent on questions and on finding the device.
    QElapsedTimer clock;

    // Hands the status through unchanged so that a return can be wrapped in it. The argument is
    // evaluated first: in end(cli::fail(...)) the failure is dealt with before the JSON object is
    // printed. Returns made before the Report exists, such as those for wrong options, print no
    // object.
    int end(int status) const
    {
        if (json)
            cli::printJson(QJsonObject{{QStringLiteral("state"), stateName(state)},
                                       {QStringLiteral("image"), image},
                                       {QStringLiteral("device"), device},
                                       {QStringLiteral("seconds"), double(clock.elapsed()) / 1000.0}});
        return status;
    }
};

} // namespace

// Two routes lead to the bootloader. With a USB target and --port the running fan emulator is
// asked to enter it, after the question; otherwise a bootloader that is already there is picked
// and the question follows the package checks. From then on both share the same steps: open, check
// the package, compare sizes, flash, launch, and optionally wait. Once the Report exists, each
// return goes through report.end(), so that --json ends with its object.
int runFlash(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("flash"),
                   TachraCli::tr("Writes a firmware package to a Norvane bootloader and launches the new firmware."),
                   QStringLiteral("FILE"));
    DfuTargetOptions targetOptions(cl);
    const QCommandLineOption noLaunch(QStringLiteral("no-launch"),
                                      TachraCli::tr("Leave the device in its bootloader after writing."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    TachraCli::tr("Find the device and check the package against it, then stop: "
                                                  "nothing is erased."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  TachraCli::tr("Progress as JSON Lines and a final JSON object on standard output."));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  TachraCli::tr("After the launch, wait for the fan emulator on --port and compare "
                                                "the version it reports with the package's."));
    const QCommandLineOption yes = CommandLine::yesOption();
    for (const QCommandLineOption &o : {noLaunch, dryRun, json, wait, yes})
        cl.add(o);
    int status = cli::Success;
    if (!cl.parse(arguments, 1, 1, &status))
        return status;
    DfuLink::Target target;
    if (!targetOptions.read(&target, &status))
        return status;
    // The wait needs a port on which the emulator can come back and a launch that makes it come
    // back. Without either, it would wait for something this command never starts.
    if (cl.isSet(wait) && (target.mode != hiddfu_runner::USB || target.port.isEmpty() || cl.isSet(noLaunch)))
        return cl.usageError(TachraCli::tr("--wait needs the fan emulator's --port over USB, and a launch"));

    Report report;
    report.json = cl.isSet(json);
    report.clock.start();
    // Plain lines are dropped with --json, where the progress lines and the final object tell the
    // story instead.
    const auto say = [&](const QString &line) {
        if (!report.json)
            cli::info(line);
    };

    // A file that cannot be a package is refused before any device is touched.
    const QString path = cl.positionals().first();
    dfupkg::FirmwareHeader header;
    // The object printed here still has empty "image" and "device" members, as neither has been
    // filled in yet.
    if (!readPackageHeader(path, &header))
        return report.end(cli::Usage);
    // Signed and 64 bits wide, as it is later compared with the capacity and subtracted from.
    const qint64 imageBytes = header.imageLength;
    // The board number is padded to eight hex digits: 0x1a2b is written as 0x00001a2b. JSON
    // numbers are doubles in Qt, which hold a byte count exactly up to 2^53.
    report.image =
        QJsonObject{{QStringLiteral("file"), cli::shown(QFileInfo(path).fileName())},
                    {QStringLiteral("bytes"), double(imageBytes)},
                    {QStringLiteral("board"), QStringLiteral("0x%1").arg(header.boardId, 8, 16, QLatin1Char('0'))},
                    {QStringLiteral("description"), cli::shown(header.description)}};
    // Whether the flash may go ahead is settled before any device is
    // touched: a script without --yes must leave the unit as it found it.
    const bool dry = cl.isSet(dryRun);
    // A dry run is let through without --yes because it never gets as far as the erase.
    if (!dry && !cl.isSet(yes) && !canAsk())
        return report.end(cli::fail(cli::Usage, TachraCli::tr("Not confirmed: pass --yes to flash without asking.")));
    const auto question = [](const QString &what) {
        return QCoreApplication::translate("HIDDfu", "Update firmware to %1?")
            .arg(what.isEmpty() ? QStringLiteral("<no info>") : cli::shown(what));
    };
    // A dry run counts as confirmed, so it asks nothing. It still sends a unit named by --port
    // into its bootloader, since the package can only be checked there, and must start the old
    // firmware again afterwards.
    bool confirmed = cl.isSet(yes) || dry;
    // Over USB, --port names the fan emulator that is to enter its
    // bootloader first, as the console's Firmware Upgrade does. "D" goes
    // out only once the user has said yes; the package is checked against
    // the bootloader after it, and a refusal restarts the old firmware.
    const bool throughFan = target.mode == hiddfu_runner::USB && !target.port.isEmpty();
    // The FanLink lives only inside this block, so it is gone before the bootloader is looked for.
    if (throughFan) {
        FanLink fan;
        // The second argument also admits firmware too old to work with: such a unit can still be
        // identified and sent into its bootloader.
        if (!fan.open(target.port, true))
            return report.end(cli::fail(cli::Failed, fan.error()));
        report.device.insert(QStringLiteral("port"), target.port);
        report.device.insert(QStringLiteral("application"), cli::shown(fan.description()));
        say(TachraCli::tr("Device: %1").arg(cli::shown(fan.description())));
        // At this stage only the header read from the file can name the new firmware; the
        // bootloader has not seen the package yet.
        if (!confirmed && !confirm(question(header.description)))
            return report.end(cli::fail(cli::Failed, TachraCli::tr("Not confirmed. ") + deviceState(false)));
        // Keeps the second question, after the package checks, from being asked on this route.
        confirmed = true;
        fan.enterBootloader();
    }
    if (!pickOneBootloader(target, &status))
        return report.end(status);

    DfuLink link(target);
    if (!openBootloader(link, &status))
        return report.end(status);
    QString deviceText;
    link.readDescription(&deviceText);
    report.device.insert(QStringLiteral("bootloader"), cli::shown(deviceText));
    if (!link.deviceName().isEmpty())
        report.device.insert(QStringLiteral("name"), cli::shown(link.deviceName()));
    say(TachraCli::tr("Bootloader: %1").arg(cli::shown(deviceText)));

    QString packageText;
    // Needs the opened link, and fills packageText, which the dry run and the later question show.
    if (!link.checkPackage(QFileInfo(path).absoluteFilePath(), &packageText)) {
        if (link.interrupted())
            return report.end(cli::fail(cli::Failed, TachraCli::tr("Interrupted. ") + deviceState(false)));
        cli::err(link.firstError(TachraCli::tr("The package does not fit this device.")));
        // Usage when the package itself was refused, Failed when the check could not be carried
        // out for another reason.
        const int refusal = link.packageRefused() ? cli::Usage : cli::Failed;
        QString restarted;
        // The result is not needed, as the command fails either way; only the text is used.
        // Without --port it stays empty and nothing is appended, because a unit found in its
        // bootloader is left there.
        if (throughFan)
            relaunchOldFirmware(link, &restarted);
        return report.end(
            cli::fail(refusal, deviceState(false) + (restarted.isEmpty() ? QString() : QLatin1Char(' ') + restarted)));
    }
    // The size is known now too: a package that cannot fit is refused
    // before the question, and a dry run says so.
    const qint64 capacity = link.lastStatus().capacity;
    // An image exactly as large as the capacity fits. With 130000 bytes for a capacity of 128000,
    // the message says 2000 bytes bigger.
    if (imageBytes > capacity) {
        // In the updater's words, as the flash itself would refuse it.
        cli::err(cli::shown(
            dfuErrorText(int(dfu::Error::Package),
                         QCoreApplication::translate("hiddfu_worker", "The firmware %1 is %2 bytes bigger than the "
                                                                      "maximum amount of space available.")
                             .arg(QFileInfo(path).fileName())
                             .arg(imageBytes - capacity))));
        QString restarted;
        if (throughFan)
            relaunchOldFirmware(link, &restarted);
        return report.end(cli::fail(cli::Usage, deviceState(false) +
                                                    (restarted.isEmpty() ? QString() : QLatin1Char(' ') + restarted)));
    }
    report.device.insert(QStringLiteral("capacity"), double(capacity));
    if (dry) {
        say(TachraCli::tr("Dry run: %1 (%2 bytes) fits %3; the flash would erase the old firmware, write the new "
                          "one and %4. Nothing has been changed.")
                .arg(packageText.isEmpty() ? QStringLiteral("<no info>") : cli::shown(packageText))
                .arg(imageBytes)
                .arg(cli::shown(deviceText), cl.isSet(noLaunch) ? TachraCli::tr("leave the device in its bootloader")
                                                                : TachraCli::tr("launch it")));
        if (throughFan) {
            QString restarted;
            // The package fitted, but a unit that was running before the dry run and is not
            // running now makes the command fail.
            if (!relaunchOldFirmware(link, &restarted))
                return report.end(cli::fail(cli::Failed, restarted));
            say(restarted);
        }
        return report.end(cli::Success);
    }
    // Still unconfirmed only when the bootloader was addressed directly, without --port and
    // without --yes. The question shows the text that checkPackage() gave.
    if (!confirmed && !confirm(question(packageText)))
        return report.end(cli::fail(cli::Failed, TachraCli::tr("Not confirmed. ") + deviceState(false)));

    // The order decides: --json wins over --quiet, and --quiet wins over the terminal test. Quiet
    // with --json therefore still yields JSON progress.
    FlashProgress progress(imageBytes, report.json                         ? FlashProgress::Json
                                       : cli::isQuiet()                    ? FlashProgress::Silent
                                       : FlashProgress::stderrIsTerminal() ? FlashProgress::Terminal
                                                                           : FlashProgress::Plain);
    if (!link.flash(QFileInfo(path).absoluteFilePath(), &progress)) {
        // A failure before the erase leaves the initial state standing, as the old firmware is
        // still there.
        if (link.eraseStarted())
            report.state = State::BootloaderIncomplete;
        // An erase that has begun outranks the other causes, so even an interrupted flash then
        // returns BootloaderIncomplete. Before the erase, a refused package gives Usage, and an
        // interruption or any other failure gives Failed.
        const int failure = link.eraseStarted()                            ? cli::BootloaderIncomplete
                            : link.packageRefused() && !link.interrupted() ? cli::Usage
                                                                           : cli::Failed;
        if (link.interrupted())
            return report.end(cli::fail(failure, TachraCli::tr("Interrupted. ") + deviceState(link.eraseStarted())));
        for (const QString &e : link.errors())
            cli::err(e);
        return report.end(cli::fail(failure, TachraCli::tr("Flashing failed. ") + deviceState(link.eraseStarted())));
    }
    // Set before the launch is tried, so that both --no-launch and a failed launch report it
    // without further care.
    report.state = State::WrittenNotLaunched;
    say(QCoreApplication::translate("HIDDfu", "Firmware has been written"));
    if (cl.isSet(noLaunch))
        return report.end(cli::Success);
    // The launch gets its own phase in the JSON progress: 0 before the call and 100 after success.
    // A failed launch leaves it at 0.
    if (report.json)
        FlashProgress::printPhase(QStringLiteral("launch"), 0, imageBytes);
    if (!link.launch()) {
        cli::err(link.firstError(TachraCli::tr("The new firmware could not be launched.")));
        return report.end(cli::fail(cli::Failed, notLaunchedState()));
    }
    report.state = State::Launched;
    if (report.json)
        FlashProgress::printPhase(QStringLiteral("launch"), 100, imageBytes);
    say(TachraCli::tr("The new firmware has been launched."));
    if (!cl.isSet(wait))
        return report.end(cli::Success);
    QString reported;
    // The version is compared with the description in the file's header. On failure the state
    // remains "launched" while the status is Failed, so a script has to look at both.
    if (!waitForFirmware(target.port, header.description, &reported)) {
        // JSON null means that no version was reported; a text here is what the device reported
        // although the wait did not succeed.
        report.device.insert(QStringLiteral("reported"), reported.isEmpty() ? QJsonValue() : QJsonValue(reported));
        return report.end(cli::Failed);
    }
    report.device.insert(QStringLiteral("reported"), reported);
    say(TachraCli::tr("The fan emulator is back with firmware %1.").arg(reported));
    return report.end(cli::Success);
}
