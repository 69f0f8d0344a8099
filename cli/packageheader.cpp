/*
 * Opens a package, parses its header and prints the reason when the file is unreadable, the header
 * invalid or the image empty.
 */
#include "packageheader.h"

#include "clicore.h"
#include "packagetexts.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

bool readPackageHeader(const QString &path, dfupkg::FirmwareHeader *header)
{
    QFile file(path);
    QString why;
    if (!regularfile::openForReading(file, &why)) {
        cli::err(cli::shown(dfupkg::cannotReadText(path, why)));
        return false;
    }
    *header = dfupkg::parseFirmwareHeader(file);
    const QString name = cli::shown(QFileInfo(path).fileName());
    // *header has been overwritten by now, whatever the checks say, so callers may use it only
    // after true.
    if (header->error != dfupkg::HeaderError::None) {
        cli::err(dfupkg::headerErrorText(header->error, name));
        return false;
    }
    // Flashing no image bytes would erase the firmware for nothing.
    if (header->imageLength == 0) {
        cli::err(dfupkg::invalidPackageText(name));
        return false;
    }
    return true;
}
