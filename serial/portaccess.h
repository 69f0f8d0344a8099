#pragma once

#include <QSerialPort>
#include <QString>

// Whether a serial port is closed to this user, and which group would open
// it. The toolkit reports a port held by another program and a port the
// user may not open alike, as a permission error; only the second is fixed
// by joining a group.
namespace portaccess {

// The device node behind a port name, as the serial port itself finds it:
// a path stays a path (virtual ports), a bare name lives in /dev.
QString node(const QString &portName);

// True when the node exists and its mode keeps this user from opening it
// for reading and writing.
bool closedToUser(const QString &portName);

// The group that owns the node ("dialout" on Debian, "uucp" elsewhere);
// "dialout" when the node has none worth naming.
QString group(const QString &portName);

// What a serial port error means for the one who opened the port, or tried
// to. The console's fan session and the updater's RS485 link both act on it.
enum class Fault {
    None,             // no error, or one the link lives through
    PermissionDenied, // the node is closed to this user: a group fixes it
    InUse,            // another program holds the port
    Gone,             // the port is unplugged, unreadable or no longer open
    Other             // any other: the link lives on, an open fails unexplained
};

Fault classify(QSerialPort::SerialPortError error, const QString &portName);

} // namespace portaccess
