/*
 * Picks which ports to offer and which one to preselect. preferredConsolePort() chooses only among
 * what consolePortNames() lets through, so a stored port of another manufacturer is passed over.
 */
#include "portfilter.h"

QStringList consolePortNames(const QList<SerialPortEntry> &ports)
{
    QStringList names;
    for (const SerialPortEntry &p : ports) {
        if (p.manufacturer.isEmpty() || p.manufacturer == QLatin1String("Norvane"))
            names << p.name;
    }
    return names;
}

QString preferredConsolePort(const QList<SerialPortEntry> &ports, const QString &stored)
{
    const QStringList offered = consolePortNames(ports);
    if (offered.isEmpty())
        return QString();
    if (!stored.isEmpty() && offered.contains(stored))
        return stored;
    // Two passes over the list: an extra port wins even when a Norvane port stands before it.
    for (const bool extra : {true, false}) {
        for (const SerialPortEntry &p : ports) {
            if (!offered.contains(p.name))
                continue;
            if (extra ? p.extra : p.manufacturer == QLatin1String("Norvane"))
                return p.name;
        }
    }
    return offered.first();
}
