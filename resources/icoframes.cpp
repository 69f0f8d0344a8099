// Decodes every frame of an .ico at build time into the frames format that
// widgets/iconframes.h reads, so that the program never decodes a PNG for
// its window icons at start-up.
//
//   tachra2-icoframes INPUT.ico OUTPUT.frames
//
// The frames are the ones QIcon takes from the same file, converted the way
// QPixmap converts them, so that the icon shows exactly the same pixels.
#include "iconframes.h"
#include "savefile.h"

#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

namespace {

// Qt keeps, among frames of one size, the one of the greatest depth the
// file stored; so does this.
int storedDepth(const QImage &frame)
{
    const QString depth = frame.text(QStringLiteral("_q_icoOrigDepth"));
    return depth.isEmpty() ? 32 : depth.toInt();
}

QList<QImage> icoFrames(const QString &path, QString &error)
{
    QImageReader reader(path);
    if (reader.format() != "ico") {
        error = QStringLiteral("not an .ico file");
        return {};
    }
    QList<QImage> frames;
    for (;;) {
        const QImage frame = reader.read();
        if (!frame.size().isValid())
            break;
        const auto same =
            std::find_if(frames.begin(), frames.end(), [&](const QImage &f) { return f.size() == frame.size(); });
        if (same == frames.end())
            frames.append(frame);
        else if (storedDepth(frame) > storedDepth(*same))
            *same = frame;
        if (!reader.jumpToNextImage())
            break;
    }
    if (frames.isEmpty())
        error = QStringLiteral("no frame could be read: %1").arg(reader.errorString());
    return frames;
}

void putU16(QByteArray &out, int value)
{
    uchar bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(reinterpret_cast<const char *>(bytes), 2);
}

QByteArray framesFile(const QList<QImage> &frames, QString &error)
{
    if (frames.size() > iconframes::kMaxFrames) {
        error = QStringLiteral("%1 frames, more than the format takes").arg(frames.size());
        return {};
    }
    QByteArray out(iconframes::kMagic, sizeof iconframes::kMagic);
    putU16(out, iconframes::kVersion);
    putU16(out, frames.size());
    for (const QImage &frame : frames) {
        if (frame.width() > iconframes::kMaxSide || frame.height() > iconframes::kMaxSide) {
            error = QStringLiteral("a frame of %1x%2 px is larger than the format takes")
                        .arg(frame.width())
                        .arg(frame.height());
            return {};
        }
        const QImage pixels = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        putU16(out, pixels.width());
        putU16(out, pixels.height());
        for (int y = 0; y < pixels.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                uchar bytes[4];
                qToLittleEndian<quint32>(line[x], bytes);
                out.append(reinterpret_cast<const char *>(bytes), 4);
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tachra2-icoframes INPUT.ico OUTPUT.frames\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    QString error;
    const QByteArray bytes = framesFile(icoFrames(input, error), error);
    if (error.isEmpty() && iconframes::read(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size()).isEmpty())
        error = QStringLiteral("the frames written would not read back");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tachra2-icoframes: %s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    if (!savefile::write(QString::fromLocal8Bit(argv[2]), bytes, &error)) {
        std::fprintf(stderr, "tachra2-icoframes: %s: %s\n", argv[2], qPrintable(error));
        return 1;
    }
    return 0;
}
