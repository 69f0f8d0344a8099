#include "portadvice.h"

#include "portaccess.h"

#include <QCoreApplication>

namespace portaccess {

QString permissionAdvice(const QString &portName, const QString &shownName)
{
    const QString owner = group(portName);
    return QCoreApplication::translate("HIDDfu", "You have no permission to open %1.")
               .arg(shownName.isEmpty() ? portName : shownName) +
           QLatin1Char('\n') +
           QCoreApplication::translate("HIDDfu",
                                       "Serial ports belong to the group \"%1\". Add yourself to it with\n%2\n"
                                       "then log out and log in again.")
               .arg(owner, QStringLiteral("sudo usermod -aG %1 $USER").arg(owner));
}

} // namespace portaccess
