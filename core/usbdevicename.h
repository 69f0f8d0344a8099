#pragma once

#include <QString>

// The names by which a USB bootloader is opened, listed and reported:
// "vvvv:pppp:serial" (vendor and product as four hexadecimal digits, then the
// serial number) or "vvvv:pppp@path" (its place on the USB tree, "1-1.2"),
// which tells apart bootloaders without a serial number.
namespace usbname {

// Four lower-case hexadecimal digits, as lsusb writes an id.
QString hexId(int id);

QString bySerial(int vendorId, int productId, const QString &serial);
QString byPath(int vendorId, int productId, const QString &usbPath);

struct Parts
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serial; // set for the serial form
    QString path;   // set for the path form, as written: its check is the opener's
};

// Either form, the hexadecimal digits in either case; false for any other
// text, and for a form whose last part is empty.
bool parse(const QString &name, Parts *parts);

} // namespace usbname
