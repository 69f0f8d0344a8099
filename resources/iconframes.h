#pragma once

#include <QImage>
#include <QList>
#include <QtGlobal>

// Window icons decoded at build time, so that start-up shows them without
// inflating or decoding a single PNG. The layout, all numbers little-endian:
//
//   "T2IF"  u16 version  u16 count
//   count times:  u16 width  u16 height  width * height u32 pixels
//
// Pixels are QImage::Format_ARGB32_Premultiplied values, what the raster
// pixmaps hold, so that a frame becomes a pixmap by one copy. Every header
// is a multiple of four bytes long: a file that starts aligned keeps every
// frame's pixels aligned for QImage.
namespace iconframes {

constexpr char kMagic[4] = {'T', '2', 'I', 'F'};
constexpr quint16 kVersion = 1;
constexpr int kFileHeaderSize = 8;
constexpr int kFrameHeaderSize = 4;
// An .ico holds seven sizes; a format that takes more is a wrong file.
constexpr int kMaxFrames = 16;
// Icon sizes stop at 256; a larger frame is a wrong file too.
constexpr int kMaxSide = 1024;

// The frames in data, in file order, or nothing when any part of it is
// malformed. Frames whose pixels lie 4-byte aligned wrap the bytes without
// copying (the bytes must then outlive them), the others are copies.
QList<QImage> read(const uchar *data, qint64 size);

} // namespace iconframes
