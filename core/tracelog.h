#pragma once

#include <QLoggingCategory>

// The trace for support: every line on a serial port, every USB request and
// every flash step. Each category logs at debug level only, which is off
// unless --verbose or QT_LOGGING_RULES turns it on, so a normal run pays one
// branch per traced event.
Q_DECLARE_LOGGING_CATEGORY(lcSerial)
Q_DECLARE_LOGGING_CATEGORY(lcUsb)
Q_DECLARE_LOGGING_CATEGORY(lcFlash)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace tracelog {

// Turns the debug level of all four categories on (for --verbose).
void enableAll();

} // namespace tracelog
