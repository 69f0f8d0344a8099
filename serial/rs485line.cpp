#include "rs485line.h"

#include "serialports.h"

#include <QSettings>

#include <limits>

namespace {

// Device paths are short; anything longer was not written by this program.
const int kMaxPortName = 4096;

QString key(const char *suffix)
{
    return rs485::group() + QLatin1String(suffix);
}

int code(const QSettings &settings, const char *suffix, int def, bool (*valid)(int))
{
    bool ok = false;
    const int v = settings.value(key(suffix)).toString().trimmed().toInt(&ok);
    return ok && valid(v) ? v : def;
}

} // namespace

bool Rs485Line::operator==(const Rs485Line &o) const
{
    return port == o.port && baud == o.baud && dataBits == o.dataBits && parity == o.parity &&
           flowControl == o.flowControl && stopBits == o.stopBits && address == o.address;
}

namespace rs485 {

QString group()
{
    return QStringLiteral("RS485");
}

bool validBaud(qint64 baud)
{
    return baud > 0 && baud <= std::numeric_limits<qint32>::max();
}

bool validAddress(int address)
{
    return address == Rs485Line::AnyAddress || (address >= 0 && address <= Rs485Line::MaxAddress);
}

bool isValid(const Rs485Line &line)
{
    return !line.port.trimmed().isEmpty() && line.port.size() <= kMaxPortName && validBaud(line.baud) &&
           serialcodes::validDataBits(line.dataBits) && serialcodes::validParity(line.parity) &&
           serialcodes::validFlowControl(line.flowControl) && serialcodes::validStopBits(line.stopBits) &&
           validAddress(line.address);
}

Rs485Line read(const QSettings &settings)
{
    Rs485Line line;
    const QString port = settings.value(key("/Port")).toString();
    if (port.size() <= kMaxPortName)
        line.port = port;

    bool ok = false;
    const qint64 baud = settings.value(key("/Baud")).toString().trimmed().toLongLong(&ok);
    if (ok && validBaud(baud))
        line.baud = quint32(baud);

    line.dataBits = code(settings, "/Bits", line.dataBits, serialcodes::validDataBits);
    line.parity = code(settings, "/Parity", line.parity, serialcodes::validParity);
    line.flowControl = code(settings, "/FlowCtrl", line.flowControl, serialcodes::validFlowControl);
    line.stopBits = code(settings, "/StopBits", line.stopBits, serialcodes::validStopBits);
    line.address = code(settings, "/Address", line.address, [](int v) { return validAddress(v); });
    return line;
}

void write(QSettings &settings, const Rs485Line &line)
{
    settings.setValue(key("/Port"), line.port);
    settings.setValue(key("/Baud"), line.baud);
    settings.setValue(key("/Bits"), line.dataBits);
    settings.setValue(key("/Parity"), line.parity);
    settings.setValue(key("/FlowCtrl"), line.flowControl);
    settings.setValue(key("/StopBits"), line.stopBits);
    settings.setValue(key("/Address"), line.address);
}

} // namespace rs485
