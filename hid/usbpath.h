#pragma once

#include <QString>

// Where a device sits on the USB tree, as Linux names it in sysfs: the bus
// number, a dash and the port numbers from the root hub down, joined by
// dots ("1-1.2"). It stays the same while the device stays in its socket,
// so it tells apart bootloaders that have no serial number.
namespace usbpath {

// BUS-PORT[.PORT...], with at most seven ports, each number 1-255.
bool isValid(const QString &path);

// From libusb's bus and port numbers; empty for a root hub (no ports).
QString fromPorts(int bus, const quint8 *ports, int count);

// The USB device behind a hidapi device path: a hidraw node ("/dev/hidraw3",
// traced through <sysfs>/class/hidraw/hidraw3/device/../..) or the libusb
// backend's "1-1.2:1.0". Empty when the device is not on USB or cannot be
// traced.
QString ofHidPath(const QString &hidPath, const QString &sysfs = QStringLiteral("/sys"));

} // namespace usbpath
