/*
 * Builds the translated sentences for packages that cannot be used. The header overload adds the
 * system's reason for a read error and leaves other cases to the enum overload. Lookups use the
 * hiddfu_worker context, the one tr() uses in that class; under another name these texts would
 * lose their translations.
 */
#include "packagetexts.h"

#include <QCoreApplication>

namespace dfupkg {

QString headerErrorText(HeaderError error, const QString &name)
{
    switch (error) {
    case HeaderError::None:
        return QString();
    case HeaderError::BadMagic:
        return QCoreApplication::translate("hiddfu_worker", "%1 is not a firmware package").arg(name);
    case HeaderError::ReadError:
        return cannotReadText(name, QCoreApplication::translate("hiddfu_worker", "read error"));
    case HeaderError::TooShort:
    case HeaderError::DescriptionRange:
        // Both layout errors share the general text below.
        break;
    }
    return invalidPackageText(name);
}

QString headerErrorText(const FirmwareHeader &header, const QString &name)
{
    // Without a system reason, the general "read error" wording is used.
    if (header.error == HeaderError::ReadError && !header.ioError.isEmpty())
        return cannotReadText(name, header.ioError);
    return headerErrorText(header.error, name);
}

QString invalidPackageText(const QString &name)
{
    return QCoreApplication::translate("hiddfu_worker", "Firmware package %1 is invalid").arg(name);
}

QString wrongBoardText(const QString &name)
{
    return QCoreApplication::translate("hiddfu_worker",
                                       "Incompatible hardware detected.\n%1 firmware package is designed for a "
                                       "different board")
        .arg(name);
}

QString cannotReadText(const QString &path, const QString &reason)
{
    // Both places are filled in one pass, so a %2 within the path stays as it is.
    return QCoreApplication::translate("hiddfu_worker", "Cannot read from %1: %2").arg(path, reason);
}

} // namespace dfupkg
