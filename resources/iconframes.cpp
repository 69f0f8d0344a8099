/*
 * Turns a block of packed bytes into a list of images. read() checks the file header, then walks
 * the frames with a single offset and hands each pixel run to frameImage(), which wraps or copies
 * it. A failed check anywhere gives an empty list, so a caller never sees part of a set.
 */
#include "iconframes.h"

#include <QtEndian>

#include <cstring>

namespace iconframes {

namespace {

quint16 u16At(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

QImage frameImage(const uchar *pixels, int width, int height)
{
    const bool aligned = reinterpret_cast<quintptr>(pixels) % alignof(quint32) == 0;
    // Wrapping needs both an address divisible by 4 and a host whose byte order matches the data.
    // Otherwise each pixel is decoded into an image that owns its memory.
    if (aligned && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return QImage(pixels, width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
    QImage copy(width, height, QImage::Format_ARGB32_Premultiplied);
    if (copy.isNull())
        return copy;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(copy.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qFromLittleEndian<quint32>(pixels + (qint64(y) * width + x) * 4);
    }
    return copy;
}

} // namespace

QList<QImage> read(const uchar *data, qint64 size)
{
    if (!data || size < kFileHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0 || u16At(data + 4) != kVersion)
        return {};
    const int count = u16At(data + 6);
    if (count < 1 || count > kMaxFrames)
        return {};
    QList<QImage> frames;
    qint64 at = kFileHeaderSize;
    for (int i = 0; i < count; ++i) {
        if (size - at < kFrameHeaderSize)
            return {};
        const int width = u16At(data + at);
        const int height = u16At(data + at + 2);
        at += kFrameHeaderSize;
        if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
            return {};
        // A 16 by 16 frame takes 1024 bytes: with its header at 8, the pixels start at 12 and the
        // next header at 1036.
        const qint64 bytes = qint64(width) * height * 4;
        if (size - at < bytes)
            return {};
        QImage frame = frameImage(data + at, width, height);
        if (frame.isNull())
            return {};
        frames.append(frame);
        at += bytes;
    }
    // Bytes past the last frame mean the writer and this reader disagree.
    if (at != size)
        return {};
    return frames;
}

} // namespace iconframes
