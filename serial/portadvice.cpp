/*
 * Builds the messages for a serial port that does not open. openFailureText() first asks whether
 * the name reaches a device at all, then lets classify() sort the port's error; a port closed to
 * the user goes on to permissionAdvice(), which puts one sentence in front of accessAdvice().
 * Messages about the port show shownName when it is given, while the lookups go by portName.
 */
#include "portadvice.h"

#include "portaccess.h"
#include "serialports.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace portaccess {

QString accessAdvice(const QString &portName)
{
    // group() answers dialout when the node has no group or its group is root, so the usermod line
    // below never tells the user to join root.
    const QString owner = group(portName);
    return QCoreApplication::translate("PortAdvice",
                                       "A Norvane fan emulator's port is opened to you by the udev rules %1 (the "
                                       "tachra2 package installs them). Install them, run\n%2\n"
                                       "then unplug the device and plug it in again.")
               .arg(QStringLiteral("/usr/lib/udev/rules.d/70-norvane-dfu.rules"),
                    QStringLiteral("sudo udevadm control --reload-rules && "
                                   "sudo udevadm trigger --subsystem-match=tty")) +
           QLatin1Char('\n') +
           QCoreApplication::translate("PortAdvice",
                                       "Other serial ports belong to the group \"%1\". Add yourself to it with\n%2\n"
                                       "then log out and log in again.")
               .arg(owner, QStringLiteral("sudo usermod -aG %1 $USER").arg(owner));
}

QString openFailureText(const QString &portName, QSerialPort::SerialPortError error, const QString &errorString,
                        const QString &shownName)
{
    const QString name = shownName.isEmpty() ? portName : shownName;
    // Comes before the error code, since a name that resolves to no device needs a plainer answer.
    // If something does exist there, a regular file or a folder for instance, the user is told
    // that it is not a serial port.
    if (resolveSerialPort(portName).isEmpty()) {
        if (QFileInfo::exists(node(portName)))
            return QCoreApplication::translate("PortAccess", "%1 is not a serial port.").arg(name);
        return QCoreApplication::translate("PortAccess",
                                           "Serial port %1 not found: it is not listed and no such device exists.")
            .arg(name);
    }
    switch (classify(error, portName)) {
    case Fault::PermissionDenied:
        return permissionAdvice(portName, shownName);
    case Fault::InUse:
        return QCoreApplication::translate(
                   "PortAccess",
                   "Serial port %1 is in use by another program (a console or another tachra2-cli holds it).")
            .arg(name);
    case Fault::Gone:
        // classify() puts several errors under Gone. A missing device gets its own text; a read or
        // timeout error, for instance, leaves the switch for the general text with errorString.
        if (error == QSerialPort::DeviceNotFoundError)
            return QCoreApplication::translate("PortAccess",
                                               "Serial port %1 not found: it is not listed and no such device exists.")
                .arg(name);
        break;
    case Fault::None:
    case Fault::Other:
        break;
    }
    return QCoreApplication::translate("PortAccess", "Serial port %1 did not open: %2").arg(name, errorString);
}

QString permissionAdvice(const QString &portName, const QString &shownName)
{
    return QCoreApplication::translate("HIDDfu", "You have no permission to open %1.")
               .arg(shownName.isEmpty() ? portName : shownName) +
           QLatin1Char('\n') + accessAdvice(portName);
}

} // namespace portaccess
