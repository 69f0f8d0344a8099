#include "portaccess.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace portaccess {

QString node(const QString &portName)
{
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

bool closedToUser(const QString &portName)
{
    const QByteArray path = QFile::encodeName(node(portName));
    // AT_EACCESS: the effective ids and rights, which open() will meet.
    return ::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

QString group(const QString &portName)
{
    const QString owner = QFileInfo(node(portName)).group();
    return owner.isEmpty() || owner == QLatin1String("root") ? QStringLiteral("dialout") : owner;
}

} // namespace portaccess
