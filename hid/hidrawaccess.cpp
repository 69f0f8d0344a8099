/*
 * Walks the hidraw entries in sysfs, picks the bootloaders by the ids in their uevent files and
 * tests the rights on the matching device nodes. The ids come from sysfs because a closed node
 * cannot be asked for them. Nodes are tested without being opened, so the device is not disturbed.
 */
#include "hidrawaccess.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace hidraw {

QList<quint16> bootloaderProducts()
{
    return {0x5750, 0x5751, 0x5752};
}

// The first HID_ID line decides, and the outputs are written only when both ids are good. The bus
// field, the first of the three, is not checked.
bool parseHidId(const QByteArray &uevent, quint16 *vendor, quint16 *product)
{
    for (const QByteArray &line : uevent.split('\n')) {
        if (!line.startsWith("HID_ID="))
            continue;
        const QList<QByteArray> parts = line.mid(7).trimmed().split(':');
        if (parts.size() != 3)
            return false;
        bool okVendor = false, okProduct = false;
        const uint v = parts.at(1).toUInt(&okVendor, 16);
        const uint p = parts.at(2).toUInt(&okProduct, 16);
        // The ids are written with eight digits, so a value can exceed 16 bits: 00000483 passes as
        // 0x0483, while 00010483 is refused rather than cut down to the same id.
        if (!okVendor || !okProduct || v > 0xFFFF || p > 0xFFFF)
            return false;
        *vendor = quint16(v);
        *product = quint16(p);
        return true;
    }
    return false;
}

bool closedToUser(const QString &node)
{
    if (node.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(node);
    // A node that is not there (yet) is udev's business, not a permission
    // problem. AT_EACCESS: what open() will meet, the effective ids and rights.
    return ::access(path.constData(), F_OK) == 0 &&
           ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0;
}

QStringList lockedBootloaderNodes(const QString &root)
{
    const QDir base(root);
    const QDir classDir(base.filePath(QStringLiteral("sys/class/hidraw")));
    const QList<quint16> products = bootloaderProducts();
    QStringList locked;
    const QStringList names =
        classDir.entryList(QStringList{QStringLiteral("hidraw*")},
                           QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        QFile uevent(classDir.filePath(name + QStringLiteral("/device/uevent")));
        // An entry whose uevent cannot be read is skipped, and the search goes on with the others.
        if (!uevent.open(QIODevice::ReadOnly))
            continue;
        quint16 vendor = 0, product = 0;
        if (!parseHidId(uevent.readAll(), &vendor, &product) || vendor != BootloaderVendor ||
            !products.contains(product))
            continue;
        const QString node = base.filePath(QStringLiteral("dev/") + name);
        if (closedToUser(node))
            locked << node;
    }
    return locked;
}

} // namespace hidraw
