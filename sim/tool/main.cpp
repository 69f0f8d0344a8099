// tachra2-sim <device> [options]: simulated devices for trying the program
// without hardware. Each device has one entry function; add new ones to the table.
#include "fansim_main.h"
#include "uartbootsim.h"

#include <QCoreApplication>
#include <QTextStream>

#include <functional>
#include <map>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The program's own identity, so device constants kept in its settings match.
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tachra2"));
    const std::map<QString, std::function<int(const QStringList &)>> devices = {
        {QStringLiteral("fan"), runFanSim},
        {QStringLiteral("uart-boot"), runUartBootSim},
    };
    QStringList args = app.arguments().mid(1);
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    const auto it = devices.find(name);
    if (it == devices.end()) {
        QTextStream err(stderr);
        err << "usage: tachra2-sim <device> [options]\ndevices:";
        for (const auto &d : devices)
            err << ' ' << d.first;
        err << '\n';
        return 2;
    }
    return it->second(args);
}
