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
