/*
 * Asks the loaded hidapi and libusb for their version numbers and formats them as text.
 */
#include "libraryversions.h"

#include <hidapi.h>
#include <libusb.h>

namespace usblibs {

QString hidapiVersion()
{
#if defined(HID_API_VERSION) && HID_API_VERSION >= HID_API_MAKE_VERSION(0, 10, 0)
    return QString::fromLatin1(hid_version_str());
#else
    // Older headers do not declare hid_version_str().
    return QStringLiteral("older than 0.10");
#endif
}

QString libusbVersion()
{
    const libusb_version *v = libusb_get_version();
    return QStringLiteral("%1.%2.%3.%4").arg(v->major).arg(v->minor).arg(v->micro).arg(v->nano);
}

} // namespace usblibs
