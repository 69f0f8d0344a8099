#pragma once

#include <QString>

namespace portaccess {

// What to tell a user who may not open portName: which node is closed and
// the command that puts them into the owning group. Two lines, translated;
// the updater window and tachra2-cli say the same. shownName is the name as
// the caller shows it (bounded); the port name itself when empty.
QString permissionAdvice(const QString &portName, const QString &shownName = QString());

} // namespace portaccess
