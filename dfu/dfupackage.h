#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class QIODevice;

// One index entry of a data package: where a keyed block lies in the file.
struct PackageEntry
{
    quint32 key = 0;
    quint32 offset = 0;
    quint32 length = 0;
};

// Firmware (.dfu) and data package layouts, as pure functions over bytes.
// They never report through signals and never touch a device; the workers
// turn their error kinds into messages.
namespace dfupkg {

constexpr quint32 FirmwareMagic = 0x424210F0u;
constexpr quint32 DataMagic = 0xFEAD7373u;
constexpr quint32 DataSingleType = 0x69DDCE3Au;
constexpr quint32 DataIndexedType = 0x69DDCE4Fu;
constexpr int FirmwareMinSize = 16;

enum class HeaderError {
    None,
    TooShort,         // not even a header
    BadMagic,         // not a firmware package at all
    DescriptionRange, // the description (and its padding) runs past the end
    ReadError,        // the file could not be read or positioned (ioError says why)
};

struct FirmwareHeader
{
    HeaderError error = HeaderError::TooShort;
    QString ioError;         // the system's words for a ReadError
    quint32 boardId = 0;     // valid unless TooShort / BadMagic
    quint32 descrLength = 0; // N as stored
    QString description;     // valid when error is None
    qint64 imageOffset = 0;  // valid when error is None
    qint64 imageLength = 0;  // valid when error is None; never negative
};

// Bytes of padding that follow a description of n bytes.
int descriptionPadding(quint32 n);

// Base64 description text: Latin-1, cut at the first zero byte.
QString decodeDescription(const QByteArray &base64);

// Reads the header from the start of dev. On None, dev is left at the first
// image byte. The board id is filled in as soon as the magic matched, so
// that a caller can check the board before it complains about the rest.
FirmwareHeader parseFirmwareHeader(QIODevice &dev);
FirmwareHeader parseFirmwareHeader(const QByteArray &bytes);

enum class DataError {
    None,
    TooShort,         // 19 bytes or less
    ReadError,        // a short read
    NotDataPackage,   // wrong magic or unknown type
    NoBlockData,      // single-block form whose data offset is at/after the end
    NoEntries,        // indexed form with C = 0
    IndexMissing,     // file too short for the index it announces
    EntryDataMissing, // an entry's data runs past the end of the file
};

struct DataPackage
{
    DataError error = DataError::TooShort;
    bool hasText = false; // a text field was present (T > 0)
    QString text;
    QList<PackageEntry> entries;
};

DataPackage parseDataPackage(QIODevice &dev);
DataPackage parseDataPackage(const QByteArray &bytes);

// Header, index and text of the indexed form; the caller appends the blocks
// in the same order. Only key and length of each entry are used.
QByteArray dataPackageHeader(const QString &text, const QList<PackageEntry> &entries);

} // namespace dfupkg
