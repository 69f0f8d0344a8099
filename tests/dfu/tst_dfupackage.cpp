/*
 * Tests the parsers for firmware and data packages, and the writer of data package headers,
 * against files made by the separate mkdfu builders. The table rows carry whole files, many of
 * them a good package with one field changed, along with the expected error and contents. The test
 * bodies parse such a file and compare only what the error leaves meaningful. The writer is held
 * against the builder byte for byte and then read back, so a mistake shared by writer and parser
 * still shows. Rows are independent of each other.
 */
#include "dfupackage.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QBuffer>
#include <QtEndian>

// Needed so that these types can be columns of a test table and be fetched by QFETCH.
Q_DECLARE_METATYPE(dfupkg::HeaderError)
Q_DECLARE_METATYPE(dfupkg::DataError)
Q_DECLARE_METATYPE(mkdfu::DataBlock)

namespace {

// The bytes depend only on their index: pattern(4) is 03 0A 11 18. A shorter pattern is therefore
// the beginning of a longer one, and two blocks made this way differ by their length and not by
// their first bytes.
QByteArray pattern(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    return b;
}

// Overwrites four bytes at the offset in little-endian order. The array comes in by value, so
// data() detaches it and the caller's package stays as it was. The offset must leave room for four
// bytes, which is not checked here.
QByteArray patched(QByteArray bytes, int at, quint32 value)
{
    qToLittleEndian(value, reinterpret_cast<uchar *>(bytes.data()) + at);
    return bytes;
}

// Options for a package that is good unless the caller changes a field afterwards; what is not set
// here keeps the builder's default.
mkdfu::FirmwareOptions board(quint32 id, const QString &descr = QString())
{
    mkdfu::FirmwareOptions o;
    o.boardId = id;
    o.description = descr;
    return o;
}

} // namespace

class tst_DfuPackage : public QObject
{
    Q_OBJECT
private slots:
    void firmwareHeader_data();
    void firmwareHeader();
    void hugeDescriptionLengthIsRefusedWithoutReading();
    void dataPackage_data();
    void dataPackage();
    void writerMatchesIndependentBuilder_data();
    void writerMatchesIndependentBuilder();
};

void tst_DfuPackage::firmwareHeader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<dfupkg::HeaderError>("error");
    QTest::addColumn<quint32>("boardId");
    QTest::addColumn<QString>("descr");
    QTest::addColumn<QByteArray>("image");

    const QByteArray img = pattern(300);
    // The package that several rows below cut or reuse. Its 300-byte image is long enough that a
    // wrong offset shows in the comparison of contents.
    const QByteArray pkg = mkdfu::buildFirmwarePackage(img, 0xB0A2D001u, QStringLiteral("Fan emulator 2.4"));
    // One byte below the shortest accepted file, which the next row supplies: 12 header bytes and
    // a 4-byte image.
    QTest::newRow("15 bytes") << pkg.left(15) << dfupkg::HeaderError::TooShort << 0u << QString() << QByteArray();
    QTest::newRow("16 bytes, N = 0") << mkdfu::buildFirmwarePackage(pattern(4), board(7)) << dfupkg::HeaderError::None
                                     << 7u << QString() << pattern(4);
    QTest::newRow("with description") << pkg << dfupkg::HeaderError::None << 0xB0A2D001u
                                      << QStringLiteral("Fan emulator 2.4") << img;

    mkdfu::FirmwareOptions five = board(9);
    five.rawDescription = "YWJj="; // "abc", five bytes long: three padding bytes follow
    QByteArray fivePkg = mkdfu::buildFirmwarePackage(img, five);
    // Checks the builder before the row relies on it: 12 header bytes and 5 of description make
    // 17, and padding to a multiple of four brings the image to offset 20.
    QCOMPARE(fivePkg.size(), 20 + img.size());
    QTest::newRow("N = 5, image at 20") << fivePkg << dfupkg::HeaderError::None << 9u << QStringLiteral("abc") << img;

    // The zero byte ends only the text that is shown. The image offset still follows from the full
    // encoded length, so the image must come out whole.
    QTest::newRow("zero byte cuts description")
        << mkdfu::buildFirmwarePackage(img, board(1, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")))
        << dfupkg::HeaderError::None << 1u << QStringLiteral("ab") << img;

    mkdfu::FirmwareOptions bad = board(1);
    bad.magic = 0x424210F1u;
    QTest::newRow("wrong magic") << mkdfu::buildFirmwarePackage(img, bad) << dfupkg::HeaderError::BadMagic << 0u
                                 << QString() << QByteArray();

    mkdfu::FirmwareOptions past = board(3);
    // Without a description the file has 12 + 300 = 312 bytes. A length of 301 would end at 313,
    // one byte too far.
    past.lengthOverride = img.size() + 1;
    QTest::newRow("N one past the end") << mkdfu::buildFirmwarePackage(img, past)
                                        << dfupkg::HeaderError::DescriptionRange << 3u << QString() << QByteArray();
    mkdfu::FirmwareOptions exact = board(3);
    // 12 + 4 = 16 bytes also meets the minimum size. An empty image is no error to the parser;
    // refusing it is left to whoever wants to flash.
    exact.rawDescription = "QUJD"; // "ABC" fills the file: the image is empty
    QTest::newRow("N exactly to the end") << mkdfu::buildFirmwarePackage(QByteArray(), exact)
                                          << dfupkg::HeaderError::None << 3u << QStringLiteral("ABC") << QByteArray();

    // The description itself fits, but its padding does not.
    mkdfu::FirmwareOptions nopad = board(4);
    // The file ends at 12 + 5 = 17, while the image would have to start at 20. A check of the
    // unpadded length alone would accept this and give an image length of -3.
    nopad.rawDescription = "YWJj=";
    nopad.padding = false;
    QTest::newRow("padding past the end") << mkdfu::buildFirmwarePackage(QByteArray(), nopad)
                                          << dfupkg::HeaderError::DescriptionRange << 4u << QString() << QByteArray();
}

void tst_DfuPackage::firmwareHeader()
{
    QFETCH(QByteArray, file);
    QFETCH(dfupkg::HeaderError, error);
    QFETCH(quint32, boardId);
    QFETCH(QString, descr);
    QFETCH(QByteArray, image);

    QBuffer buf(&file);
    QVERIFY(buf.open(QIODevice::ReadOnly));
    const dfupkg::FirmwareHeader h = dfupkg::parseFirmwareHeader(buf);
    QCOMPARE(h.error, error);
    // With these two errors the remaining fields carry no promise, so nothing more is compared.
    if (error == dfupkg::HeaderError::TooShort || error == dfupkg::HeaderError::BadMagic)
        return;
    // The board id is expected even when the description runs past the end, because it lies in the
    // fixed part of the header.
    QCOMPARE(h.boardId, boardId);
    if (error != dfupkg::HeaderError::None)
        return;
    QCOMPARE(h.description, descr);
    QCOMPARE(h.imageLength, qint64(image.size()));
    // The image is the tail of the file, so its offset follows from the sizes: 320 - 300 = 20 in
    // the row with N = 5.
    QCOMPARE(h.imageOffset, qint64(file.size() - image.size()));
    // The parser has to leave the device at the first image byte. This comes before readAll(),
    // which moves the position and counts on starting there.
    QCOMPARE(buf.pos(), h.imageOffset);
    QCOMPARE(buf.readAll(), image);
    // The byte form gives the same answer.
    QCOMPARE(dfupkg::parseFirmwareHeader(file).imageOffset, h.imageOffset);
}

void tst_DfuPackage::hugeDescriptionLengthIsRefusedWithoutReading()
{
    // A forged N near 2^32 must neither be read nor make the image length
    // negative.
    for (quint32 n : {0xFFFFFFFFu, 0xFFFFFFFCu, 0x80000000u, 0x7FFFFFFFu}) {
        // Each value breaks 32-bit arithmetic in its own way. 0xFFFFFFFF rounded up to four
        // becomes 0, 0xFFFFFFFC plus the 12 header bytes becomes 8, 0x80000000 is negative as a
        // signed number, and 0x7FFFFFFF becomes so once it is rounded up.
        mkdfu::FirmwareOptions o = board(5);
        o.lengthOverride = n;
        QByteArray file = mkdfu::buildFirmwarePackage(pattern(64), o);
        QBuffer buf(&file);
        QVERIFY(buf.open(QIODevice::ReadOnly));
        const dfupkg::FirmwareHeader h = dfupkg::parseFirmwareHeader(buf);
        QCOMPARE(h.error, dfupkg::HeaderError::DescriptionRange);
        // Position 12 is just behind the fixed header, which shows that no byte of the claimed
        // description was read.
        QCOMPARE(buf.pos(), qint64(12));
    }
}

void tst_DfuPackage::dataPackage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<dfupkg::DataError>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<mkdfu::DataBlock>>("blocks");

    // The lengths 10, 1 and 33 are no multiples of four, so an offset rounded up between blocks
    // would miss the data.
    const QList<mkdfu::DataBlock> three{{0x11, pattern(10)}, {0x22, pattern(1)}, {0xABCDEF01u, pattern(33)}};
    // Cyrillic letters take two bytes each in UTF-8, so a length counted in characters would be
    // wrong.
    const QString text = QStringLiteral("Калибровка 7");
    const QByteArray indexed = mkdfu::buildDataPackage(text, three);
    QTest::newRow("indexed, three blocks") << indexed << dfupkg::DataError::None << text << three;
    QTest::newRow("indexed, no text") << mkdfu::buildDataPackage(QString(), three.mid(0, 1)) << dfupkg::DataError::None
                                      << QString() << three.mid(0, 1);
    const mkdfu::DataBlock one{0x5150, pattern(40)};
    QTest::newRow("single block") << mkdfu::buildSingleDataPackage(QStringLiteral("one"), one)
                                  << dfupkg::DataError::None << QStringLiteral("one") << QList<mkdfu::DataBlock>{one};

    const QList<mkdfu::DataBlock> none;
    // The magic and type are still right in these 19 bytes; the size alone has to refuse them.
    QTest::newRow("19 bytes") << indexed.left(19) << dfupkg::DataError::TooShort << QString() << none;
    QTest::newRow("wrong magic") << patched(indexed, 0, 0xFEAD7374u) << dfupkg::DataError::NotDataPackage << QString()
                                 << none;
    QTest::newRow("unknown type") << patched(indexed, 4, 0x69DDCE3Bu) << dfupkg::DataError::NotDataPackage << QString()
                                  << none;
    const QByteArray single = mkdfu::buildSingleDataPackage(QString(), one);
    // An offset equal to the file size points just behind the last byte and leaves nothing to
    // read, so it must count as outside.
    QTest::newRow("single, offset at end")
        << patched(single, 12, quint32(single.size())) << dfupkg::DataError::NoBlockData << QString() << none;
    // The count of entries lies at offset 8. From offset 12 follow the entries of 12 bytes each:
    // key, data offset and length, which is where the patches below aim.
    QTest::newRow("C = 0") << patched(indexed, 8, 0) << dfupkg::DataError::NoEntries << QString() << none;
    QTest::newRow("C beyond the file") << patched(indexed, 8, 1000) << dfupkg::DataError::IndexMissing << QString()
                                       << none;
    // 12 * C wraps to 8 in 32 bits; only a 64-bit check sees the lie.
    QTest::newRow("C wrapping 32 bits") << patched(indexed, 8, 0x15555556u) << dfupkg::DataError::IndexMissing
                                        << QString() << none;
    // Long enough for the index-size check (12 * C + 8) but not for the index.
    QTest::newRow("index cut short") << patched(indexed, 8, 5).left(12 * 5 + 8) << dfupkg::DataError::ReadError
                                     << QString() << none;
    // Entry 2: length grown by one byte past the end of the file.
    QTest::newRow("entry one byte past the end")
        << patched(indexed, 12 + 24 + 8, 34) << dfupkg::DataError::EntryDataMissing << QString() << none;
    // offset + length = 2^32 + small: a 32-bit sum would wrap and pass.
    QTest::newRow("entry wrapping 32 bits") << patched(patched(indexed, 12 + 4, 0xFFFFFFF0u), 12 + 8, 0x20u)
                                            << dfupkg::DataError::EntryDataMissing << QString() << none;
}

void tst_DfuPackage::dataPackage()
{
    QFETCH(QByteArray, file);
    QFETCH(dfupkg::DataError, error);
    QFETCH(QString, text);
    QFETCH(QList<mkdfu::DataBlock>, blocks);

    const dfupkg::DataPackage p = dfupkg::parseDataPackage(file);
    QCOMPARE(p.error, error);
    if (error != dfupkg::DataError::None) {
        // A refused package hands out no entries, not even those that were read before the bad
        // one, so a caller cannot work with half an index.
        QVERIFY(p.entries.isEmpty());
        return;
    }
    QCOMPARE(p.text, text);
    QCOMPARE(p.hasText, !text.isEmpty());
    QCOMPARE(p.entries.size(), blocks.size());
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(p.entries.at(i).key, blocks.at(i).key);
        // Entry offsets count from the start of the file, not from the end of the index.
        QCOMPARE(file.mid(int(p.entries.at(i).offset), int(p.entries.at(i).length)), blocks.at(i).data);
    }
}

void tst_DfuPackage::writerMatchesIndependentBuilder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<mkdfu::DataBlock>>("blocks");
    QTest::newRow("one block, no text") << QString() << QList<mkdfu::DataBlock>{{1, pattern(5)}};
    // The second block is empty: it still needs an entry of its own, although it adds no data.
    QTest::newRow("text needing padding")
        << QStringLiteral("ab") << QList<mkdfu::DataBlock>{{1, pattern(5)}, {2, QByteArray()}};
    // The keys fall from 9 to 7, so a writer that sorted its entries would not match the builder.
    QTest::newRow("utf-8 text") << QStringLiteral("Ω-тест")
                                << QList<mkdfu::DataBlock>{{9, pattern(100)}, {8, pattern(3)}, {7, pattern(1)}};
}

void tst_DfuPackage::writerMatchesIndependentBuilder()
{
    QFETCH(QString, text);
    QFETCH(QList<mkdfu::DataBlock>, blocks);
    QList<PackageEntry> entries;
    QByteArray data;
    for (const auto &b : blocks) {
        entries.append({b.key, 0xDEAD, quint32(b.data.size())}); // the writer lays out the offsets itself
        data += b.data;
    }
    // The data has to follow in the order of the entries, because the writer derives each offset
    // from the lengths before it.
    const QByteArray written = dfupkg::dataPackageHeader(text, entries) + data;
    QCOMPARE(written, mkdfu::buildDataPackage(text, blocks));
    const dfupkg::DataPackage back = dfupkg::parseDataPackage(written);
    QCOMPARE(back.error, dfupkg::DataError::None);
    QCOMPARE(back.text, text);
}

TACHRA2_CORE_TEST_MAIN(tst_DfuPackage)
#include "tst_dfupackage.moc"
