#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Finds the hidraw nodes of Norvane bootloaders that this user may not open.
// hidapi reports such a device as simply absent, so without this check the
// user only learns that no device was found, not that the udev rule is
// missing.
namespace hidraw {

constexpr quint16 BootloaderVendor = 0x0483;
QList<quint16> bootloaderProducts();

// Parses the HID_ID line of a HID device's sysfs uevent
// ("HID_ID=0003:00000483:00005750"). False when the line is absent or
// malformed.
bool parseHidId(const QByteArray &uevent, quint16 *vendor, quint16 *product);

// True when the node exists but this user may not open it for reading and
// writing (the rights open() will meet: effective ids and capabilities).
bool closedToUser(const QString &node);

// Device paths (root + "dev/hidrawN") of bootloader nodes that exist but
// cannot be opened for reading and writing. root is "/" on a live system;
// tests point it at a scratch tree holding sys/class/hidraw/*/device/uevent
// and dev/hidraw*.
QStringList lockedBootloaderNodes(const QString &root = QStringLiteral("/"));

} // namespace hidraw
