#pragma once

#include "hidproxy.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hidraw {

// The Norvane bootloaders of these product names that hidapi lists but whose
// hidraw node is closed to this user: they are there, yet cannot be opened.
QList<HIDDeviceInfo> closedBootloaders(const QStringList &products);

// Whether a listed device that did not open was kept out for want of rights:
// its node is closed to this user, the open was refused (openErrno EACCES,
// which hidapi passes on), or a bootloader node is closed to this user.
bool refusedForRights(const HIDDeviceInfo &info, int openErrno);

// How a listing marks such a device: "PX DFU NV0001: no permission".
// Translated; the serial number is given as shown (bounded) by the caller.
QString noPermissionMark(const QString &product, const QString &serial);

} // namespace hidraw
