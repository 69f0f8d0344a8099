#pragma once

#include <QString>
#include <QStringList>

namespace hidraw {

// What to tell a user whose bootloader nodes (from lockedBootloaderNodes)
// are closed: install the udev rule, reload it, replug. Translated; the
// updater window and tachra2-cli say the same.
QString permissionAdvice(const QStringList &lockedNodes);

} // namespace hidraw
