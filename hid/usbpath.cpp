#include "usbpath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace usbpath {

bool isValid(const QString &path)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{1,3})-([0-9]{1,3}(\\.[0-9]{1,3}){0,6})")));
    const QRegularExpressionMatch m = pattern.match(path);
    if (!m.hasMatch())
        return false;
    QStringList numbers = m.captured(2).split(QLatin1Char('.'));
    numbers.prepend(m.captured(1));
    for (const QString &n : numbers) {
        // Linux writes them without leading zeros; "01-1" is no name it gives.
        const int value = n.toInt();
        if (value < 1 || value > 255 || n.startsWith(QLatin1Char('0')))
            return false;
    }
    return true;
}

QString fromPorts(int bus, const quint8 *ports, int count)
{
    if (count <= 0 || !ports)
        return QString();
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QString::number(ports[i]);
    const QString path = QStringLiteral("%1-%2").arg(bus).arg(numbers.join(QLatin1Char('.')));
    return isValid(path) ? path : QString();
}

QString ofHidPath(const QString &hidPath, const QString &sysfs)
{
    static const QRegularExpression hidraw(QRegularExpression::anchoredPattern(QStringLiteral("/dev/(hidraw[0-9]+)")));
    const QRegularExpressionMatch node = hidraw.match(hidPath);
    if (node.hasMatch()) {
        // The hidraw device's parent is the HID device, whose parent is the
        // USB interface ("1-1.2:1.0"); above that is the USB device itself.
        const QString hidDevice =
            QFileInfo(QStringLiteral("%1/class/hidraw/%2/device").arg(sysfs, node.captured(1))).canonicalFilePath();
        if (hidDevice.isEmpty())
            return QString();
        const QString usbDevice = QFileInfo(QDir::cleanPath(hidDevice + QStringLiteral("/../.."))).fileName();
        return isValid(usbDevice) ? usbDevice : QString();
    }
    // hidapi's libusb backend names the interface: "1-1.2:1.0".
    const QString device = hidPath.section(QLatin1Char(':'), 0, 0);
    return hidPath.contains(QLatin1Char(':')) && isValid(device) ? device : QString();
}

} // namespace usbpath
