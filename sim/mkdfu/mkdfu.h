#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Builds firmware and data packages from their parts, so that nobody has to
// edit package bytes by hand. Kept independent of the program's own reader
// so that each checks the other.
namespace mkdfu {

struct FirmwareOptions
{
    quint32 boardId = 0;
    QString description;         // stored as Base64 of its Latin-1 bytes
    quint32 magic = 0x424210F0u; // another value makes a non-package
    qint64 lengthOverride = -1;  // >= 0: store this N instead of the real one
    bool padding = true;         // false: omit the bytes that align the image
    QByteArray rawDescription;   // non-empty: stored verbatim as the field
};

QByteArray buildFirmwarePackage(const QByteArray &image, const FirmwareOptions &options);
QByteArray buildFirmwarePackage(const QByteArray &image, quint32 boardId, const QString &description);

struct DataBlock
{
    quint32 key = 0;
    QByteArray data;
};

// The indexed form: header, index, Base64 text without padding, then the
// blocks back to back.
QByteArray buildDataPackage(const QString &text, const QList<DataBlock> &blocks);

// The single-block form: the block's data runs to the end of the file.
QByteArray buildSingleDataPackage(const QString &text, const DataBlock &block);

// Command line front end; returns the process exit status. Messages go to
// the standard streams.
int run(const QStringList &args);

} // namespace mkdfu
