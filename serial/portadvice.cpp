#include "portadvice.h"

#include "portaccess.h"

#include <QCoreApplication>

namespace portaccess {

QString accessAdvice(const QString &portName)
{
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

QString permissionAdvice(const QString &portName, const QString &shownName)
{
    return QCoreApplication::translate("HIDDfu", "You have no permission to open %1.")
               .arg(shownName.isEmpty() ? portName : shownName) +
           QLatin1Char('\n') + accessAdvice(portName);
}

} // namespace portaccess
