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

Fault classify(QSerialPort::SerialPortError error, const QString &portName)
{
    switch (error) {
    case QSerialPort::NoError:
        return Fault::None;
    case QSerialPort::PermissionError:
        // The toolkit also calls a port in use by another program a
        // permission error; only a node closed to this user is one.
        return closedToUser(portName) ? Fault::PermissionDenied : Fault::InUse;
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::WriteError:
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
        return Fault::Gone;
    default:
        return Fault::Other;
    }
}

} // namespace portaccess
