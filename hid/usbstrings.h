#pragma once

#include <QByteArray>
#include <QString>

// USB string descriptors as a device returns them to GET_DESCRIPTOR.
namespace usbstrings {

// The text of a string descriptor reply (the bytes received: length, type,
// then the characters). A reply without a whole character is the empty
// text; one of another descriptor type is refused (false). Devices
// that answer with 8-bit text instead of UTF-16LE are read as Latin-1.
bool decode(const QByteArray &reply, QString *text);

} // namespace usbstrings
