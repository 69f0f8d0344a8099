#pragma once

#include "bootloaderproducts.h"

#include <QList>
#include <QString>
#include <QStringList>

// The Norvane USB bootloaders present, as the updater's search finds them,
// with what each tells about itself. Each is opened in turn and closed
// again to read its info and status reports.
struct UsbBootloader
{
    int vendorId = 0;
    int productId = 0;
    QString serial;
    QString path;    // where it sits on the USB tree ("1-1.2"); empty when unknown
    int release = 0; // bcdDevice, the release its bootloader reports
    QString product;
    QString description;       // the device's info report; empty when unreadable
    bool opened = true;        // false: the device is there but did not open
    bool noPermission = false; // ... because its node is closed to this user
    bool hasStatus = false;    // the status report below was read
    quint32 boardId = 0;
    quint32 capacity = 0; // bytes the firmware image may take
};

// Those whose product string is one of products, in that order.
QList<UsbBootloader> usbBootloaders(const QStringList &products = bootloaderProductNames());

// The release of bcdDevice as lsusb writes it: 0x0213 is "2.13".
QString releaseText(int bcd);

// What a listing shows for a device that did not open, translated; empty
// for one that did.
QString accessProblem(const UsbBootloader &b);
