#pragma once

#include "hidproxy.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hidraw {

// The Norvane bootloaders of these product names that hidapi lists but whose
// hidraw node is closed to this user: they are there, yet cannot be opened.
QList<HIDDeviceInfo> closedBootloaders(const QStringList &products);

// How a listing marks such a device: "PX DFU NV0001: no permission".
// Translated; the serial number is given as shown (bounded) by the caller.
QString noPermissionMark(const QString &product, const QString &serial);

} // namespace hidraw
