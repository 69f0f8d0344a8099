/*
 * Reads two little-endian package formats, firmware and data, and writes the header of the second.
 * The parsers work on a QIODevice that can seek and report its size, with overloads that wrap
 * bytes in a QBuffer. Lengths and offsets taken from the file are compared with its size in 64
 * bits before they are relied on. Results come back as a struct whose error field tells whether
 * the rest is usable.
 */
#include "dfupackage.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

namespace dfupkg {

namespace {

// The caller must have at + 4 bytes at hand; there is no check here. The position need not be
// aligned.
quint32 word(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + at);
}

void appendWord(QByteArray &out, quint32 v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    out.append(reinterpret_cast<const char *>(b), 4);
}

// Reads exactly n bytes or reports a short read. n is always bounded by the
// caller against the file size, so a forged length never becomes a huge
// allocation.
bool readExact(QIODevice &dev, qint64 n, QByteArray *out)
{
    *out = dev.read(n);
    return out->size() == n;
}

} // namespace

// Bytes that fill n up to a multiple of 4: 5 gives 3, 8 gives 0.
int descriptionPadding(quint32 n)
{
    return (n % 4) ? int(4 - n % 4) : 0;
}

// The text ends at the first zero byte after decoding, so zero padding inside the Base64 data does
// not show up in it.
QString decodeDescription(const QByteArray &base64)
{
    QByteArray raw = QByteArray::fromBase64(base64);
    const int zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    return QString::fromLatin1(raw);
}

FirmwareHeader parseFirmwareHeader(QIODevice &dev)
{
    FirmwareHeader h;
    const qint64 size = dev.size();
    // Too short a file returns with the error the struct starts out with.
    if (size < FirmwareMinSize)
        return h;
    // The size is known from here on: a read or seek that fails is the
    // disk's fault, not the package's, and is said so.
    auto ioFailed = [&] {
        h.error = HeaderError::ReadError;
        h.ioError = dev.errorString();
        return h;
    };
    if (!dev.seek(0))
        return ioFailed();
    QByteArray head;
    if (!readExact(dev, 12, &head))
        return ioFailed();
    if (word(head, 0) != FirmwareMagic) {
        h.error = HeaderError::BadMagic;
        return h;
    }
    h.boardId = word(head, 4);
    h.descrLength = word(head, 8);

    // 64-bit arithmetic: N comes from the file and may be anything up to 2^32-1.
    const qint64 offset = 12 + qint64(h.descrLength) + descriptionPadding(h.descrLength);
    // A description of 5 bytes gets 3 of padding and puts the image at 12 + 5 + 3 = 20. An offset
    // equal to the size passes and gives an image length of 0.
    if (offset > size) {
        h.error = HeaderError::DescriptionRange;
        return h;
    }
    if (h.descrLength > 0) {
        QByteArray descr;
        if (!readExact(dev, h.descrLength, &descr))
            return ioFailed();
        h.description = decodeDescription(descr);
    }
    // Skips the padding and leaves the device at the first byte of the image.
    if (!dev.seek(offset))
        return ioFailed();
    h.imageOffset = offset;
    h.imageLength = size - offset;
    h.error = HeaderError::None;
    return h;
}

FirmwareHeader parseFirmwareHeader(const QByteArray &bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    return parseFirmwareHeader(buf);
}

DataPackage parseDataPackage(QIODevice &dev)
{
    DataPackage p;
    const qint64 size = dev.size();
    // Both kinds of package need the 20 bytes read below as their first five words.
    if (size <= 19)
        return p;
    if (!dev.seek(0)) {
        p.error = DataError::ReadError;
        return p;
    }
    QByteArray head;
    if (!readExact(dev, 20, &head)) {
        p.error = DataError::ReadError;
        return p;
    }
    if (word(head, 0) != DataMagic) {
        p.error = DataError::NotDataPackage;
        return p;
    }
    quint32 textLength = 0;
    const quint32 type = word(head, 4);
    if (type == DataSingleType) {
        const quint32 offset = word(head, 12);
        // At least one byte must follow the offset; the single entry runs from there to the end of
        // the file.
        if (size <= qint64(offset)) {
            p.error = DataError::NoBlockData;
            return p;
        }
        p.entries.append({word(head, 8), offset, quint32(size - offset)});
        textLength = word(head, 16);
    } else if (type == DataIndexedType) {
        const quint32 count = word(head, 8);
        if (count == 0) {
            p.error = DataError::NoEntries;
            return p;
        }
        // Bounds the count by the file size before the loop below trusts it. In 32 bits the
        // product could wrap for a large count.
        if (size < 12 * qint64(count) + 8) {
            p.error = DataError::IndexMissing;
            return p;
        }
        QByteArray rest;
        if (!readExact(dev, 4, &rest)) {
            p.error = DataError::ReadError;
            return p;
        }
        // The first entry straddles two reads: its key and offset are the last words of the 20
        // byte head, its length the next 4 bytes.
        p.entries.append({word(head, 12), word(head, 16), word(rest, 0)});
        for (quint32 i = 1; i < count; ++i) {
            QByteArray e;
            if (!readExact(dev, 12, &e)) {
                p.entries.clear();
                p.error = DataError::ReadError;
                return p;
            }
            p.entries.append({word(e, 0), word(e, 4), word(e, 8)});
        }
        QByteArray t;
        if (!readExact(dev, 4, &t)) {
            p.entries.clear();
            p.error = DataError::ReadError;
            return p;
        }
        // The text length follows the last index entry, so it can only be read once the loop is
        // through.
        textLength = word(t, 0);
    } else {
        p.error = DataError::NotDataPackage;
        return p;
    }

    if (textLength > 0) {
        // Never ask for more than the file still holds.
        const qint64 available = qMax<qint64>(0, size - dev.pos());
        // The device now stands right behind the text length in both formats. A text cut short by
        // the end of the file is decoded as far as it goes and is not an error.
        QByteArray raw = QByteArray::fromBase64(dev.read(qMin<qint64>(textLength, available)));
        const int zero = raw.indexOf('\0');
        if (zero >= 0)
            raw.truncate(zero);
        p.text = QString::fromUtf8(raw);
        p.hasText = true;
    }

    for (const PackageEntry &e : qAsConst(p.entries)) {
        // An entry may end exactly at the end of the file. The sum is taken in 64 bits, since
        // 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass.
        if (qint64(e.offset) + qint64(e.length) > size) {
            // One bad entry voids the package, the text already decoded included.
            p.entries.clear();
            p.hasText = false;
            p.text.clear();
            p.error = DataError::EntryDataMissing;
            return p;
        }
    }
    p.error = DataError::None;
    return p;
}

DataPackage parseDataPackage(const QByteArray &bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    return parseDataPackage(buf);
}

// Writes the indexed form even for one entry. Only the header is returned: the caller has to
// append the data of the entries in list order and without gaps, because the offsets are counted
// that way. The offsets in entries are ignored. An empty list gives a header that
// parseDataPackage() refuses.
QByteArray dataPackageHeader(const QString &text, const QList<PackageEntry> &entries)
{
    const QByteArray b64 = text.isEmpty() ? QByteArray() : text.toUtf8().toBase64(QByteArray::OmitTrailingEquals);
    QByteArray out;
    appendWord(out, DataMagic);
    appendWord(out, DataIndexedType);
    appendWord(out, quint32(entries.size()));
    // The 16 bytes are three leading words and the text length. Two entries and 8 bytes of Base64
    // put the first data at 16 + 24 + 8 = 48; if it is 100 long, the second starts at 148.
    quint32 offset = quint32(16 + 12 * entries.size() + b64.size());
    for (const PackageEntry &e : entries) {
        appendWord(out, e.key);
        appendWord(out, offset);
        appendWord(out, e.length);
        offset += e.length;
    }
    appendWord(out, quint32(b64.size()));
    out.append(b64);
    return out;
}

} // namespace dfupkg
