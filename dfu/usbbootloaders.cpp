/*
 * Lists attached bootloaders by enumerating each product name, keeping the entries of one
 * manufacturer and opening each in turn through one shared HIDProxyDesktop to read its feature
 * reports. A device that cannot be opened or read still gets an entry, with flags that
 * accessProblem turns into text.
 */
#include "usbbootloaders.h"

#include "closedbootloaders.h"
#include "hidproxydesktop.h"
#include "usbreports.h"

#include <QCoreApplication>

#include <cerrno>

QList<UsbBootloader> usbBootloaders(const QStringList &products)
{
    QList<UsbBootloader> found;
    HIDProxyDesktop proxy;
    for (const QString &product : products) {
        // -1 lets any vendor and product id through. The product name is taken as a regular
        // expression that must match the whole product string.
        for (const HIDDeviceInfo &info : proxy.deviceInfos(-1, -1, product)) {
            if (info.manufacturer != QLatin1String("Norvane"))
                continue;
            UsbBootloader b;
            b.vendorId = info.vendorId;
            b.productId = info.productId;
            b.serial = info.serial;
            b.path = info.path;
            b.release = info.release;
            b.product = info.product;
            // By its place on the bus when it is known: two of the same serial
            // number (or of none) are each asked themselves.
            const QString name = info.path.isEmpty()
                                     ? HIDProxyDesktop::listedName(info)
                                     : HIDProxyDesktop::pathName(info.vendorId, info.productId, info.path);
            QByteArray report;
            // refusedForRights reads errno after a failure, and setDevice can fail without setting
            // it, so no value from earlier calls may remain.
            errno = 0;
            if (!proxy.setDevice(name)) {
                b.opened = false;
                b.noPermission = hidraw::refusedForRights(info, errno);
            } else {
                if (proxy.getFeature(usbreports::InfoReportSize, report, usbreports::InfoReportId))
                    b.description = usbreports::decodeInfo(report);
                DFUStatus st;
                // getFeature also succeeds on a short answer, so decodeStatus has to accept the
                // length before hasStatus is set.
                if (proxy.getFeature(usbreports::StatusReportSize, report, usbreports::StatusReportId) &&
                    usbreports::decodeStatus(report, &st)) {
                    b.hasStatus = true;
                    b.boardId = st.board_id;
                    b.capacity = st.capacity;
                }
            }
            proxy.close();
            found << b;
        }
    }
    return found;
}

QString releaseText(int bcd)
{
    // Both bytes are printed in hex, the low one padded to two digits: 0x0105 gives "1.05", not
    // "1.5".
    return QStringLiteral("%1.%2").arg((bcd >> 8) & 0xFF, 0, 16).arg(bcd & 0xFF, 2, 16, QLatin1Char('0'));
}

QString accessProblem(const UsbBootloader &b)
{
    if (b.opened)
        return QString();
    return b.noPermission ? QCoreApplication::translate("UsbBootloaders", "no permission")
                          : QCoreApplication::translate("UsbBootloaders", "cannot be opened");
}
