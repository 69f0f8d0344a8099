#include "serialports.h"

#include <QSerialPortInfo>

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
    for (const QString &path : extraSerialPortPaths())
        ports.append({path, QString(), path, true});
    return ports;
}

bool assignSerialPort(const QString &name, QSerialPort &port)
{
    const auto ports = availableSerialPorts();
    for (const SerialPortEntry &entry : ports) {
        if (entry.name != name)
            continue;
        // A full path reaches the device directly; this is how extra ports
        // (which QSerialPortInfo cannot describe) are opened.
        port.setPortName(entry.location);
        return true;
    }
    return false;
}

namespace serialcodes {
bool validDataBits(int v)
{
    return v >= 5 && v <= 8;
}
bool validParity(int v)
{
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

    auto value = [&](const char *suffix, int def) { return settingsMap.value(keyPrefix + QLatin1String(suffix), def); };

    const quint32 baud = value("/Baud", 115200).toUInt();
    port.setBaudRate(qint32(baud), QSerialPort::AllDirections);

    const int parity = value("/Parity", 0).toInt();
    port.setParity(serialcodes::validParity(parity) ? QSerialPort::Parity(parity) : QSerialPort::NoParity);

    const int bits = value("/Bits", 8).toInt();
    port.setDataBits(serialcodes::validDataBits(bits) ? QSerialPort::DataBits(bits) : QSerialPort::Data8);

    const int flow = value("/FlowCtrl", 0).toInt();
    port.setFlowControl(serialcodes::validFlowControl(flow) ? QSerialPort::FlowControl(flow)
                                                            : QSerialPort::NoFlowControl);

    const int stop = value("/StopBits", 1).toInt();
    port.setStopBits(serialcodes::validStopBits(stop) ? QSerialPort::StopBits(stop) : QSerialPort::OneStop);

    return port.open(QIODevice::ReadWrite);
}
