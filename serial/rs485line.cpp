/*
 * Loads, checks and stores the RS485 line settings. read() starts from the defaults in Rs485Line
 * and replaces a field only when the stored value passes its check, so a bad entry costs that one
 * field alone. isValid() applies the range checks to a whole line and also demands a port name,
 * which read() may leave empty. write() checks nothing itself, so validation has to come before
 * it.
 */
#include "rs485line.h"

#include "serialports.h"
#include "settingskeys.h"

#include <QSettings>

#include <limits>

namespace {

// Device paths are short; anything longer was not written by this program.
const int kMaxPortName = 4096;

using settingskeys::rs485Key;
namespace keys = settingskeys::line;

// Goes through text, so a number stored as a string with blanks around it still parses. A stored
// parity of 1 parses but fails validParity(), and def comes back.
int code(const QSettings &settings, const QString &name, int def, bool (*valid)(int))
{
    bool ok = false;
    const int v = settings.value(rs485Key(name)).toString().trimmed().toInt(&ok);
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
    return settingskeys::Rs485Group;
}

bool validBaud(qint64 baud)
{
    // The port takes its speed as a signed 32-bit number, hence the ceiling of 2147483647.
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
    const QString port = settings.value(rs485Key(keys::Port)).toString();
    if (port.size() <= kMaxPortName)
        line.port = port;

    bool ok = false;
    // Read as 64 bits, so that 3000000000 arrives whole and validBaud() turns it down before the
    // cast to quint32.
    const qint64 baud = settings.value(rs485Key(keys::Baud)).toString().trimmed().toLongLong(&ok);
    if (ok && validBaud(baud))
        line.baud = quint32(baud);

    // Each call passes the field's current value, still the struct's default, as the fallback.
    line.dataBits = code(settings, keys::Bits, line.dataBits, serialcodes::validDataBits);
    line.parity = code(settings, keys::Parity, line.parity, serialcodes::validParity);
    line.flowControl = code(settings, keys::FlowCtrl, line.flowControl, serialcodes::validFlowControl);
    line.stopBits = code(settings, keys::StopBits, line.stopBits, serialcodes::validStopBits);
    line.address = code(settings, keys::Address, line.address, [](int v) { return validAddress(v); });
    return line;
}

void write(QSettings &settings, const Rs485Line &line)
{
    settings.setValue(rs485Key(keys::Port), line.port);
    settings.setValue(rs485Key(keys::Baud), line.baud);
    settings.setValue(rs485Key(keys::Bits), line.dataBits);
    settings.setValue(rs485Key(keys::Parity), line.parity);
    settings.setValue(rs485Key(keys::FlowCtrl), line.flowControl);
    settings.setValue(rs485Key(keys::StopBits), line.stopBits);
    settings.setValue(rs485Key(keys::Address), line.address);
}

} // namespace rs485
