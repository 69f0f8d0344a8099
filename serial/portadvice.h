#pragma once

#include <QSerialPort>
#include <QString>

namespace portaccess {

// How a user who may not open portName gets access: the udev rules that open
// a Norvane fan emulator's port to the user at the seat first, then the group
// that owns serial ports, for every other port. Translated.
QString accessAdvice(const QString &portName);

// What to tell a user who may not open portName: which node is closed, then
// accessAdvice. Translated; the updater window and tachra2-cli say the same.
// shownName is the name as the caller shows it (bounded); the port name
// itself when empty.
QString permissionAdvice(const QString &portName, const QString &shownName = QString());

// Why portName did not open, told apart for the user: no such port (neither
// listed nor a device), not a serial port at all, in use by another program
// (its lock file, or a console holding it), closed to this user (with the
// advice above), or the toolkit's own words. error is the port's error after
// the failed open; shownName as above.
QString openFailureText(const QString &portName, QSerialPort::SerialPortError error, const QString &errorString,
                        const QString &shownName = QString());

} // namespace portaccess
