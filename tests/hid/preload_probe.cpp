// Linked against the real hidapi and libusb only. Run with the fake
// preloaded, it shows that the fake takes their place and what the device
// described by TACHRA2_FAKEUSB looks like through the backend.
#include "hidproxydesktop.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    HIDProxyDesktop proxy;
    const QStringList names = proxy.devices(QStringLiteral("Norvane"), QString());
    out << "devices " << names.join(' ') << '\n';
    for (const QString &name : names) {
        if (!proxy.setDevice(name)) {
            out << name << " cannot be opened\n";
            continue;
        }
        QByteArray status, info;
        proxy.getFeature(14, status, 3);
        proxy.getFeature(32, info, 4);
        const int end = info.indexOf('\0');
        out << name << " status " << status.toHex() << " info " << QString::fromLatin1(info.left(end)) << " interfaces "
            << proxy.interfaceCount() << " bulk " << proxy.bulkWrite(1, QByteArray(100, 'x'), 1000) << '\n';
    }
    return 0;
}
