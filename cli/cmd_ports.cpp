// ports: the serial ports the console would list, optionally asking each
// who it is.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "portfilter.h"
#include "serialports.h"

#include <QJsonArray>
#include <QJsonObject>

int runPorts(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("ports"),
                   TachraCli::tr("Lists the serial ports the console would offer: the system's ports made by "
                                 "Norvane or by an unknown maker, then those named in TACHRA2_EXTRA_PORTS."));
    const QCommandLineOption json = CommandLine::jsonOption();
    cl.add(json);
    int status = cli::Success;
    if (!cl.parse(arguments, 0, 0, &status))
        return status;

    const QList<SerialPortEntry> all = availableSerialPorts();
    const QStringList offered = consolePortNames(all);
    QJsonArray list;
    for (const SerialPortEntry &p : all) {
        if (!offered.contains(p.name))
            continue;
        if (cl.isSet(json)) {
            QJsonObject o{{QStringLiteral("name"), p.name},
                          {QStringLiteral("location"), p.location},
                          {QStringLiteral("manufacturer"), p.manufacturer},
                          {QStringLiteral("extra"), p.extra}};
            list.append(o);
            continue;
        }
        QString line = cli::shown(p.name);
        if (!p.manufacturer.isEmpty())
            line += QStringLiteral("  ") + cli::shown(p.manufacturer);
        cli::out(line);
    }
    if (cl.isSet(json))
        cli::printJson(list);
    return cli::Success;
}
