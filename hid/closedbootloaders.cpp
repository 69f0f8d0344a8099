/*
 * Picks out the listed bootloaders whose device node is closed to this user, and words that
 * refusal for a listing.
 */
#include "closedbootloaders.h"

#include "hidproxydesktop.h"
#include "hidrawaccess.h"

#include <QCoreApplication>

#include <cerrno>

namespace hidraw {

QList<HIDDeviceInfo> closedBootloaders(const QStringList &products)
{
    QList<HIDDeviceInfo> closed;
    HIDProxyDesktop proxy;
    for (const QString &product : products)
        for (const HIDDeviceInfo &info : proxy.deviceInfos(-1, -1, product))
            if (info.noPermission && info.manufacturer == QLatin1String("Norvane"))
                closed << info;
    return closed;
}

bool refusedForRights(const HIDDeviceInfo &info, int openErrno)
{
    // openErrno has to be the errno of the failed open itself. The node search runs only when the
    // first two tests settle nothing, and it is not tied to info.
    return info.noPermission || openErrno == EACCES || !lockedBootloaderNodes().isEmpty();
}

QString noPermissionMark(const QString &product, const QString &serial)
{
    const QString device = serial.isEmpty() ? product : product + QLatin1Char(' ') + serial;
    return QCoreApplication::translate("HidrawListing", "%1: no permission").arg(device);
}

} // namespace hidraw
