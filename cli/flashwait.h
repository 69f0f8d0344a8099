#pragma once

#include <QString>

// After a launch: waits (at most flashWaitSeconds, or until Ctrl+C) for the
// fan emulator to answer again on port, and compares the version it reports
// with the one the package's description names. The bootloader has no read
// command, so this is the only check of what now runs. False, with the
// reason printed, when it does not come back or reports another version;
// *reported is the version text it gave, if any.
constexpr int flashWaitSeconds = 20;
bool waitForFirmware(const QString &port, const QString &packageDescription, QString *reported);
