#pragma once

#include <QString>

// The versions of the USB libraries this process runs with (not the ones it
// was built against), for a support report.
namespace usblibs {

QString hidapiVersion();
QString libusbVersion();

} // namespace usblibs
