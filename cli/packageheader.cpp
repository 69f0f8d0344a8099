#include "packageheader.h"

#include "clicore.h"
#include "packagetexts.h"

#include <QFile>
#include <QFileInfo>

bool readPackageHeader(const QString &path, dfupkg::FirmwareHeader *header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cli::err(cli::shown(dfupkg::cannotReadText(path, file.errorString())));
        return false;
    }
    *header = dfupkg::parseFirmwareHeader(file);
    if (header->error == dfupkg::HeaderError::None)
        return true;
    cli::err(dfupkg::headerErrorText(header->error, cli::shown(QFileInfo(path).fileName())));
    return false;
}
