/*
 * Finds serial ports by name and opens them with given line settings. availableSerialPorts() joins
 * the system's list with the paths from the environment; resolveSerialPort() searches that list,
 * then the file system, for the device behind a name; assignSerialPort() puts the result on a port
 * object, and openSerialPort() adds the line settings and opens it. The list is built anew on each
 * lookup, so a port plugged in meanwhile can be found.
 */
#include "serialports.h"

#include "settingskeys.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <sys/stat.h>

QStringList extraSerialPortPaths()
{
    const QString value = qEnvironmentVariable("TACHRA2_EXTRA_PORTS");
    return value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QList<SerialPortEntry> availableSerialPorts()
{
    QList<SerialPortEntry> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.manufacturer(), info.systemLocation(), false});
    // Name and location are the same path here, so a stored name leads straight back to the
    // device.
    for (const QString &path : extraSerialPortPaths())
        ports.append({path, QString(), path, true});
    return ports;
}

namespace {

// Only a terminal can be a serial port: a file, folder or FIFO named by
// mistake would block or be written to.
bool isCharacterDevice(const QString &path)
{
    // stat() follows symlinks, so a link counts as what it points to; a failed call counts as no
    // device.
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

QString resolveSerialPort(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // The first entry wins when two share a name, and system ports come before extra ones.
    const auto ports = availableSerialPorts();
    for (const SerialPortEntry &entry : ports) {
        // A full path reaches the device directly; this is how extra ports
        // (which QSerialPortInfo cannot describe) are opened.
        if (entry.name == name)
            return entry.location;
    }
    // ttyUSB0 becomes /dev/ttyUSB0, while a name with a slash in it is taken as a path as it
    // stands.
    const QString path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    // The node itself, not the link: the toolkit's lock file and the
    // listing both go by the device's own name.
    const QString target = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a missing file or a dangling link.
    return !target.isEmpty() && isCharacterDevice(target) ? target : QString();
}

bool assignSerialPort(const QString &name, QSerialPort &port)
{
    const QString device = resolveSerialPort(name);
    if (device.isEmpty())
        return false;
    port.setPortName(device);
    return true;
}

namespace serialcodes {
bool validDataBits(int v)
{
    return v >= 5 && v <= 8;
}
bool validParity(int v)
{
    // The toolkit has no parity code 1: 0 is none, 2 even, 3 odd, 4 space and 5 mark.
    return v == 0 || (v >= 2 && v <= 5);
}
bool validFlowControl(int v)
{
    return v >= 0 && v <= 2;
}
bool validStopBits(int v)
{
    return v >= 1 && v <= 3;
}
} // namespace serialcodes

bool openSerialPort(const QString &portName, const QVariantHash &settingsMap, const QString &keyPrefix,
                    QSerialPort &port)
{
    if (!assignSerialPort(portName, port))
        return false;

    auto value = [&](const QString &name, int def) {
        return settingsMap.value(settingskeys::inGroup(keyPrefix, name), def);
    };
    namespace keys = settingskeys::line;

    const quint32 baud = value(keys::Baud, 115200).toUInt();
    port.setBaudRate(qint32(baud), QSerialPort::AllDirections);

    const int parity = value(keys::Parity, 0).toInt();
    // Checked before the cast, which by itself would pass an unknown number on as an enum value: a
    // stored 1 becomes NoParity here.
    port.setParity(serialcodes::validParity(parity) ? QSerialPort::Parity(parity) : QSerialPort::NoParity);

    const int bits = value(keys::Bits, 8).toInt();
    port.setDataBits(serialcodes::validDataBits(bits) ? QSerialPort::DataBits(bits) : QSerialPort::Data8);

    const int flow = value(keys::FlowCtrl, 0).toInt();
    port.setFlowControl(serialcodes::validFlowControl(flow) ? QSerialPort::FlowControl(flow)
                                                            : QSerialPort::NoFlowControl);

    const int stop = value(keys::StopBits, 1).toInt();
    port.setStopBits(serialcodes::validStopBits(stop) ? QSerialPort::StopBits(stop) : QSerialPort::OneStop);

    return port.open(QIODevice::ReadWrite);
}
