#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// USB string descriptors as a device returns them to GET_DESCRIPTOR.
namespace usbstrings {

// The text of a string descriptor reply (the bytes received: length, type,
// then the characters). A reply without a whole character is the empty
// text; one of another descriptor type is refused (false). Devices
// that answer with 8-bit text instead of UTF-16LE are read as Latin-1.
bool decode(const QByteArray &reply, QString *text);

// The first language ID of a device's language table (string descriptor 0);
// false when the reply holds none.
bool firstLanguage(const QByteArray &reply, quint16 *languageId);

// Asks the device for string descriptor index in a language: the reply's
// bytes, or false when the request failed (a stall, a time-out).
using Fetch = std::function<bool(int index, quint16 languageId, QByteArray *reply)>;

// The text of string descriptor index. Language ID 0 is asked first, which
// most devices answer; devices that keep to the USB rules strictly (Linux
// gadgets among them) stall that or answer empty, so then the string is asked
// again in the first language of the device's table.
bool read(const Fetch &fetch, int index, QString *text);

} // namespace usbstrings
