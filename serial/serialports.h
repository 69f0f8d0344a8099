#pragma once

#include <QList>
#include <QSerialPort>
#include <QString>
#include <QVariantHash>

// One serial port as the program sees it: the ports the system reports,
// followed by the extra device paths named in TACHRA2_EXTRA_PORTS
// (pseudo-terminals, socat bridges and ser2net links, which the system's
// own list never shows).
struct SerialPortEntry
{
    QString name;         // what the user picks and what the settings store
    QString manufacturer; // USB manufacturer string; empty for extra ports
    QString location;     // device path
    bool extra = false;   // from TACHRA2_EXTRA_PORTS
};

// The serial ports that the system reports, in the system's order, then the
// extra ports in the order of the environment variable.
QList<SerialPortEntry> availableSerialPorts();

// Device paths listed in TACHRA2_EXTRA_PORTS (colon-separated; empty parts dropped).
QStringList extraSerialPortPaths();

// The device node a port name stands for: a listed name (ttyACM0, or an
// extra port's path) gives its listed device; any other name that reaches a
// character device, as a path (/dev/ttyACM0), a symlink to one
// (/dev/serial/by-id/..., a socat link) or a short name under /dev, gives
// that node with every symlink resolved. Empty when name reaches none.
QString resolveSerialPort(const QString &name);

// Gives the port the device resolveSerialPort() finds for name. False when
// there is none; the port is then left untouched.
bool assignSerialPort(const QString &name, QSerialPort &port);

// Opens a listed serial port with line settings read from settingsMap under
// keyPrefix + "/Baud", "/Bits", "/Parity", "/FlowCtrl", "/StopBits"; missing
// or invalid values fall back to 115200 8N1 without flow control.
bool openSerialPort(const QString &portName, const QVariantHash &settingsMap, const QString &keyPrefix,
                    QSerialPort &port);

namespace serialcodes {
// Validity of the toolkit's serial-port codes as stored in settings.
bool validDataBits(int v);
bool validParity(int v);
bool validFlowControl(int v);
bool validStopBits(int v);
} // namespace serialcodes
