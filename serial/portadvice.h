#pragma once

#include <QString>

namespace portaccess {

// What to tell a user who may not open portName: which node is closed and
// the command that puts them into the owning group. Two lines, translated;
// the updater window and tachra2-cli say the same.
QString permissionAdvice(const QString &portName);

} // namespace portaccess
