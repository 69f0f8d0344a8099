// status --port P: identify and one poll.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "fanlink.h"
#include "fanstatusjson.h"

// There are three ends: a firmware too old to use, which with --json is still described; a device
// that could not be opened or polled; and a full reading as text or JSON. The first two return
// Failed.
int runStatus(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("status"),
                   TachraCli::tr("Identifies the fan emulator and reads its status once: device text, firmware, "
                                 "temperature, supply voltage, maximum and current rpm."));
    const QCommandLineOption port = cl.requirePort();
    const QCommandLineOption json = CommandLine::jsonOption();
    cl.add(json);
    int status = cli::Success;
    if (!cl.parse(arguments, 0, 0, &status))
        return status;

    FanLink fan;
    // A firmware too old to work with still identifies itself: a script
    // sees what it is (and the exit status says it cannot be used).
    const bool opened = fan.open(cl.value(port), cl.isSet(json));
    // The firmware is looked at only after a successful open.
    const bool tooOld = opened && fan.firmware().versionClass == FanProtocol::FirmwareInfo::TooOld;
    if (tooOld) {
        // Identity only: no poll has been made, so the object has no readings. A script can tell
        // it from a full status by "firmwareClass".
        cli::printJson(QJsonObject{{QStringLiteral("port"), cl.value(port)},
                                   {QStringLiteral("device"), cli::shown(fan.description())},
                                   {QStringLiteral("firmware"), cli::shown(fan.firmware().text)},
                                   {QStringLiteral("firmwareClass"), firmwareClassName(fan.firmware())}});
        return cli::fail(cli::Failed, FanLink::tooOldText(fan.firmware()));
    }
    // The order matters, as poll() runs only on an opened link. Either failure leaves its reason
    // in fan.error().
    if (!opened || !fan.poll())
        return cli::fail(cli::Failed, fan.error());
    const FanStatus st = fan.status();
    // Both forms below use the one poll made above, so their values belong to the same moment.
    if (cl.isSet(json)) {
        QJsonObject o = fanStatusJson(st);
        o.insert(QStringLiteral("port"), cl.value(port));
        o.insert(QStringLiteral("device"), cli::shown(fan.description()));
        // A device that reported no firmware text gives null here, where the plain output says
        // "unknown".
        o.insert(QStringLiteral("firmware"),
                 fan.firmware().text.isEmpty() ? QJsonValue() : QJsonValue(cli::shown(fan.firmware().text)));
        o.insert(QStringLiteral("firmwareClass"), firmwareClassName(fan.firmware()));
        cli::printJson(o);
        return cli::Success;
    }
    cli::out(TachraCli::tr("Device: %1").arg(cli::shown(fan.description())));
    cli::out(TachraCli::tr("Firmware: %1")
                 .arg(fan.firmware().text.isEmpty() ? TachraCli::tr("unknown") : cli::shown(fan.firmware().text)));
    cli::out(TachraCli::tr("Temperature: %1 °C").arg(st.temperature));
    // The reading is held in millivolts and turned into volts only for display; the JSON object is
    // built from the reading itself.
    cli::out(TachraCli::tr("Supply voltage: %1 V").arg(FanProtocol::formatVoltage(st.millivolts)));
    cli::out(TachraCli::tr("Maximum rpm: %1").arg(st.maxRpm));
    cli::out(TachraCli::tr("Current rpm: %1").arg(st.currentRpm));
    return cli::Success;
}
