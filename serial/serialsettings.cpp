#include "serialsettings.h"

#include "serialports.h"
#include "settingskeys.h"

#include <QSerialPort>
#include <QSettings>

#include <limits>

void writeDefaultSerialSettings(QSettings &settings, const QString &group)
{
    using namespace settingskeys;
    settings.setValue(inGroup(group, line::Baud), 115200);
    settings.setValue(inGroup(group, line::Parity), 0);
    settings.setValue(inGroup(group, line::Bits), 8);
    settings.setValue(inGroup(group, line::FlowCtrl), 0);
    settings.setValue(inGroup(group, line::StopBits), 1);
}

bool openSerialPortFromSettings(const QString &portName, QSettings &settings, const QString &group, QSerialPort &port)
{
    // Look the port up on a scratch object first: an unknown name must
    // neither touch the store nor the caller's port.
    QSerialPort probe;
    if (!assignSerialPort(portName, probe))
        return false;

    // A speed that is not a positive number (a hand-edited or damaged file)
    // is no more usable than a missing one: the port could not open with
    // it, and the store would keep it for ever. Only the speed is replaced;
    // the user's other line settings stay as they are when they are good.
    const QString baudKey = settingskeys::inGroup(group, settingskeys::line::Baud);
    const QString baudText = settings.value(baudKey, QString()).toString();
    bool baudOk = false;
    const uint baud = baudText.trimmed().toUInt(&baudOk);
    if (baudText.isEmpty() || !baudOk || baud == 0 || baud > uint(std::numeric_limits<qint32>::max()))
        settings.setValue(baudKey, 115200);

    assignSerialPort(portName, port);

    port.setBaudRate(qint32(settings.value(baudKey, 115200).toUInt()), QSerialPort::Input);
    port.setBaudRate(qint32(settings.value(baudKey, 115200).toUInt()), QSerialPort::Output);

    // Each code is taken when the toolkit knows it; otherwise the default
    // goes to the port and into the store, which ends up with every key.
    auto code = [&](const QString &name, int def, bool (*valid)(int)) {
        const QString key = settingskeys::inGroup(group, name);
        bool isNumber = false;
        const int v = settings.value(key).toString().trimmed().toInt(&isNumber);
        if (settings.contains(key) && isNumber && valid(v))
            return v;
        settings.setValue(key, def);
        return def;
    };
    namespace keys = settingskeys::line;
    port.setDataBits(QSerialPort::DataBits(code(keys::Bits, 8, serialcodes::validDataBits)));
    port.setParity(QSerialPort::Parity(code(keys::Parity, 0, serialcodes::validParity)));
    port.setFlowControl(QSerialPort::FlowControl(code(keys::FlowCtrl, 0, serialcodes::validFlowControl)));
    port.setStopBits(QSerialPort::StopBits(code(keys::StopBits, 1, serialcodes::validStopBits)));

    return port.open(QIODevice::ReadWrite);
}
