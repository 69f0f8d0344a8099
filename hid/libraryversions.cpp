#include "libraryversions.h"

#include <hidapi.h>
#include <libusb.h>

namespace usblibs {

QString hidapiVersion()
{
#if defined(HID_API_VERSION) && HID_API_VERSION >= HID_API_MAKE_VERSION(0, 10, 0)
    const char *text = hid_version_str();
    return text ? QString::fromLatin1(text) : QString();
#else
    return QStringLiteral("older than 0.10");
#endif
}

QString libusbVersion()
{
    const libusb_version *v = libusb_get_version();
    if (!v)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(v->major).arg(v->minor).arg(v->micro).arg(v->nano);
}

} // namespace usblibs
