// ports: the serial ports the console would list, optionally asking each
// who it is.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "fanlink.h"
#include "portfilter.h"
#include "serialports.h"

#include <QJsonArray>
#include <QJsonObject>

// Ports are listed without being opened unless --probe is given. A port that does not answer is
// shown as such and does not change the exit status.
int runPorts(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("ports"),
                   TachraCli::tr("Lists the serial ports the console would offer: the system's ports made by "
                                 "Norvane or by an unknown maker, then those named in TACHRA2_EXTRA_PORTS."));
    const QCommandLineOption json = CommandLine::jsonOption();
    const QCommandLineOption probe(QStringLiteral("probe"), TachraCli::tr("Ask each port which device answers."));
    cl.add(json);
    cl.add(probe);
    int status = cli::Success;
    if (!cl.parse(arguments, 0, 0, &status))
        return status;

    const QList<SerialPortEntry> all = availableSerialPorts();
    const QStringList offered = consolePortNames(all);
    QJsonArray list;
    // Walks the full list rather than the offered names, because only the entries carry location,
    // manufacturer and the extra flag. The output thus keeps the order of availableSerialPorts().
    for (const SerialPortEntry &p : all) {
        if (!offered.contains(p.name))
            continue;
        // A port that does not answer as a fan emulator has no device text.
        QString device;
        // The FanLink ends with this block, so the ports are probed one after another and none
        // stays open while the next is tried.
        if (cl.isSet(probe)) {
            FanLink fan;
            // The second argument lets firmware too old to work with count as an answer too.
            if (fan.open(p.name, true))
                device = fan.description();
        }
        if (cl.isSet(json)) {
            QJsonObject o{{QStringLiteral("name"), p.name},
                          {QStringLiteral("location"), p.location},
                          {QStringLiteral("manufacturer"), cli::shown(p.manufacturer)},
                          {QStringLiteral("extra"), p.extra}};
            // Without --probe the key is absent; with it, null means that the port was asked and
            // gave no answer.
            if (cl.isSet(probe))
                o.insert(QStringLiteral("device"), device.isNull() ? QJsonValue() : QJsonValue(cli::shown(device)));
            list.append(o);
            continue;
        }
        QString line = cli::shown(p.name);
        if (!p.manufacturer.isEmpty())
            line += QStringLiteral("  ") + cli::shown(p.manufacturer);
        if (cl.isSet(probe))
            line += QStringLiteral("  ") + (device.isNull() ? TachraCli::tr("(no answer)") : cli::shown(device));
        cli::out(line);
    }
    // Printed once after the loop, so the output is a single array, and an empty one when no port
    // is offered.
    if (cl.isSet(json))
        cli::printJson(list);
    return cli::Success;
}
