#pragma once

#include <QList>
#include <QString>

// The Norvane USB bootloaders present, as the updater's search finds them,
// with what each tells about itself.
struct UsbBootloader
{
    int vendorId = 0;
    int productId = 0;
    QString serial;
    QString product;
    QString description; // the device's info report; empty when unreadable
};

QList<UsbBootloader> usbBootloaders();
