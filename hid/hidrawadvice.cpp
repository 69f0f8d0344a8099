/*
 * Builds the message that names the closed nodes and says how to gain access to them.
 */
#include "hidrawadvice.h"

#include <QCoreApplication>

namespace hidraw {

QString permissionAdvice(const QStringList &lockedNodes)
{
    // The nodes are filled in after translation, so each translation must keep the %1 marker.
    return QCoreApplication::translate(
               "HIDDfu",
               "A Norvane bootloader is connected, but you have no permission to open %1.\n"
               "Install the udev rules /usr/lib/udev/rules.d/70-norvane-dfu.rules (the tachra2 package does), "
               "run \"sudo udevadm control --reload-rules && "
               "sudo udevadm trigger --subsystem-match=hidraw --subsystem-match=usb\", "
               "then unplug the device and plug it in again.")
        .arg(lockedNodes.join(QStringLiteral(", ")));
}

} // namespace hidraw
