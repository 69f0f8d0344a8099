#include "tracelog.h"

// Info and above stay on; debug, where the trace lines are, starts off.
Q_LOGGING_CATEGORY(lcSerial, "tachra2.serial", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUsb, "tachra2.usb", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFlash, "tachra2.flash", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "tachra2.settings", QtInfoMsg)

namespace tracelog {

void enableAll()
{
    QLoggingCategory::setFilterRules(QStringLiteral("tachra2.*.debug=true"));
}

} // namespace tracelog
