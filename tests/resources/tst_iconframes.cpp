/*
 * Checks iconframes::read against byte arrays built here. framesFile writes a header and numbered
 * pixels for a list of sizes, readBytes hands the bytes to the reader, and checkPixels recomputes
 * each pixel from its frame, column and row. Good input must come back exactly, sharing the
 * input's memory where alignment permits; each malformed variant must give an empty list. Images
 * that share memory are valid only as long as the byte array, so the tests keep it alive while
 * they look at pixels.
 */
#include "iconframes.h"

#include "testmain.h"
#include <QtEndian>

#include <QtTest>

namespace {

// Holds only the dimensions, as the pixels follow from the frame's place in the list. The fields
// are plain ints so that a test can ask for zero or for one more than the limit.
struct Frame
{
    int width;
    int height;
};

void putU16(QByteArray &out, int value)
{
    uchar bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(reinterpret_cast<const char *>(bytes), 2);
}

// A pixel that tells frame, column and row apart, with a valid
// premultiplied alpha.
quint32 pixelAt(int frame, int x, int y)
{
    // Frame 1, column 2, row 3 gives 0xFF010203. A coordinate keeps its low eight bits, so the
    // pattern repeats every 256 columns or rows.
    return 0xFF000000u | quint32(frame) << 16 | quint32(x & 0xFF) << 8 | quint32(y & 0xFF);
}

// Written by hand rather than by the build's converter, so that a mistake
// shared by both cannot hide.
QByteArray framesFile(const QList<Frame> &frames, const QByteArray &magic = "T2IF", int version = 1)
{
    // Layout: magic in bytes 0 to 3, version at 4, frame count at 6, then from byte 8 each frame
    // as width, height and rows of four-byte pixels. The offsets patched and cut in the malformed
    // cases rely on this.
    QByteArray out = magic;
    putU16(out, version);
    putU16(out, frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        putU16(out, frames[i].width);
        putU16(out, frames[i].height);
        for (int y = 0; y < frames[i].height; ++y)
            for (int x = 0; x < frames[i].width; ++x) {
                uchar bytes[4];
                qToLittleEndian<quint32>(pixelAt(i, x, y), bytes);
                out.append(reinterpret_cast<const char *>(bytes), 4);
            }
    }
    return out;
}

QList<QImage> readBytes(const QByteArray &bytes)
{
    return iconframes::read(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

void checkPixels(const QList<QImage> &images, const QList<Frame> &frames)
{
    QCOMPARE(images.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        const QImage &image = images[i];
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.size(), QSize(frames[i].width, frames[i].height));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(reinterpret_cast<const quint32 *>(image.constScanLine(y))[x], pixelAt(i, x, y));
    }
}

} // namespace

class TestIconFrames : public QObject
{
    Q_OBJECT
private slots:
    void wellFormed()
    {
        // No two frames share a size, and two are not square, so swapped dimensions or a wrong
        // step to the next frame would show.
        const QList<Frame> frames{{2, 3}, {16, 16}, {1, 5}};
        const QByteArray bytes = framesFile(frames);
        const QList<QImage> images = readBytes(bytes);
        checkPixels(images, frames);
        // Aligned pixels are the file's own bytes, not a copy.
        QCOMPARE(reinterpret_cast<const char *>(images[0].constBits()), bytes.constData() + 12);
        // The third frame's pixels start at 12 + 24 + 4 + 1024 + 4 = 1068: the file header and
        // first frame header, 2x3 pixels, a frame header, 16x16 pixels and one more frame header.
        QCOMPARE(reinterpret_cast<const char *>(images[2].constBits()),
                 bytes.constData() + 12 + 2 * 3 * 4 + 4 + 16 * 16 * 4 + 4);
    }

    void misalignedBytesAreCopied()
    {
        const QList<Frame> frames{{3, 2}, {5, 4}};
        // The leading byte moves the first pixel from offset 12 to 13 of the buffer, off the
        // four-byte boundary.
        const QByteArray padded = QByteArray(1, '\0') + framesFile(frames);
        const auto *data = reinterpret_cast<const uchar *>(padded.constData()) + 1;
        const QList<QImage> images = iconframes::read(data, padded.size() - 1);
        checkPixels(images, frames);
        // Pixels lying outside the input buffer prove that the reader made its own copy.
        for (const QImage &image : images)
            QVERIFY(image.constBits() < data || image.constBits() >= data + padded.size());
    }

    void largestTaken()
    {
        QList<Frame> frames;
        for (int i = 0; i < iconframes::kMaxFrames - 1; ++i)
            frames.append({1, 1});
        // This brings the count to exactly kMaxFrames and one width to exactly kMaxSide, so both
        // limits are tested as inclusive.
        frames.append({iconframes::kMaxSide, 2});
        // The temporary byte array lives until the end of this full expression, so the images can
        // still point into it while checkPixels runs.
        checkPixels(readBytes(framesFile(frames)), frames);
    }

    void malformedRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = framesFile({{2, 2}, {4, 4}});
        QByteArray hugeCount = framesFile({{1, 1}});
        // The count is at byte 6, after four bytes of magic and two of version. Only one frame
        // follows, whatever the count says.
        qToLittleEndian<quint16>(quint16(iconframes::kMaxFrames + 1), hugeCount.data() + 6);
        QByteArray countBeyondFrames = good;
        // Claims three frames where two are present. data() detaches the copy, so good stays
        // intact for the rows below.
        qToLittleEndian<quint16>(quint16(3), countBeyondFrames.data() + 6);
        QByteArray allOnes = good.left(8);
        qToLittleEndian<quint16>(quint16(0xFFFF), allOnes.data() + 6);
        // Magic and version stay valid, so the reader gets as far as the sizes. A frame of 65535
        // by 65535 needs 17179344900 bytes, which would wrap in 32-bit arithmetic.
        allOnes.append(QByteArray(64, '\xFF'));

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("wrong magic") << framesFile({{2, 2}}, "T2IG");
        QTest::newRow("png bytes") << QByteArray("\x89PNG\r\n\x1a\n", 8) + good.mid(8);
        QTest::newRow("other version") << framesFile({{2, 2}}, "T2IF", 2);
        QTest::newRow("header cut short") << good.left(7);
        QTest::newRow("header only") << good.left(8);
        QTest::newRow("frame header cut short") << good.left(10);
        QTest::newRow("pixels cut short") << good.left(good.size() - 1);
        // Byte 28 is the exact end of the first frame, so the cut falls between frames and only
        // the count of two reveals it.
        QTest::newRow("second frame missing") << good.left(12 + 2 * 2 * 4);
        QTest::newRow("bytes past the last frame") << good + QByteArray(1, '\0');
        QTest::newRow("no frames") << framesFile({});
        QTest::newRow("zero width") << framesFile({{2, 2}, {0, 4}});
        QTest::newRow("zero height") << framesFile({{2, 0}});
        QTest::newRow("huge width") << framesFile({{iconframes::kMaxSide + 1, 1}});
        QTest::newRow("huge height") << framesFile({{1, iconframes::kMaxSide + 1}});
        QTest::newRow("every bit set") << allOnes;
        QTest::newRow("huge count") << hugeCount;
        QTest::newRow("count beyond the frames") << countBeyondFrames;
    }

    void malformedRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(readBytes(bytes).isEmpty());
    }

    // The length is not zero, so the pointer itself has to be checked.
    void nullDataRefused() { QVERIFY(iconframes::read(nullptr, 64).isEmpty()); }
};

TACHRA2_CORE_TEST_MAIN(TestIconFrames)
#include "tst_iconframes.moc"
