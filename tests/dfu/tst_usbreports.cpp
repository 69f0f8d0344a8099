// Decoding the USB bootloader's status and description reports, including
// the short and oddly filled reports a device (or a fuzzer) may return.
#include "testmain.h"
#include "usbreports.h"

#include <QtEndian>

namespace {

// Lays out the 14 bytes decodeStatus() reads: flags at 0, status at 1, then address at 2, capacity
// at 6 and board at 10, four bytes each. The fields are written little-endian whatever the host,
// so capacity 0x10000 becomes the bytes 00 00 01 00.
QByteArray statusReport(quint8 flags, quint8 status, qint32 address, quint32 capacity, quint32 board)
{
    QByteArray r(14, '\0');
    r[0] = char(flags);
    r[1] = char(status);
    qToLittleEndian<qint32>(address, r.data() + 2);
    qToLittleEndian<quint32>(capacity, r.data() + 6);
    qToLittleEndian<quint32>(board, r.data() + 10);
    return r;
}

} // namespace

class TestUsbReports : public QObject
{
    Q_OBJECT
private slots:
    void status_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("address");
        QTest::addColumn<quint32>("capacity");
        QTest::addColumn<quint32>("board");
        QTest::newRow("plain") << statusReport(0, 0, 0x400, 0x10000, 0x1234) << true << 0x400 << 0x10000u << 0x1234u;
        // A capacity above 0x08000000 has that base taken off: 0x08020000 - 0x08000000 = 0x20000.
        QTest::newRow("capacity counted from the flash base")
            << statusReport(3, 0, 56, 0x08020000, 7) << true << 56 << 0x20000u << 7u;
        // Only values above the base are reduced; the base itself comes back unchanged, not as 0.
        QTest::newRow("capacity exactly the flash base")
            << statusReport(0, 0, 0, 0x08000000, 1) << true << 0 << 0x08000000u << 1u;
        QTest::newRow("negative address") << statusReport(0, 0, -1, 0, 0) << true << -1 << 0u << 0u;
        // The 50 filler bytes make 64 in all; what follows the first 14 must not change the
        // result.
        QTest::newRow("longer than the report")
            << statusReport(0, 0, 8, 16, 2) + QByteArray(50, '\x7f') << true << 8 << 16u << 2u;
        // Cutting at 13 loses only the last byte of the board number, yet the whole report is
        // rejected.
        QTest::newRow("one byte short") << statusReport(0, 0, 8, 16, 2).left(13) << false << 0 << 0u << 0u;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0u << 0u;
    }
    void status()
    {
        QFETCH(QByteArray, report);
        QFETCH(bool, ok);
        QFETCH(int, address);
        QFETCH(quint32, capacity);
        QFETCH(quint32, board);
        DFUStatus st;
        // A value that no row expects, so a failed decode that still wrote the address would show.
        st.address = 0x5555;
        QCOMPARE(usbreports::decodeStatus(report, &st), ok);
        if (!ok) {
            QCOMPARE(st.address, 0x5555); // untouched
            return;
        }
        QCOMPARE(st.address, address);
        QCOMPARE(st.capacity, capacity);
        QCOMPARE(st.board_id, board);
    }

    void info_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QString>("text");
        // The length is given because the constructor would otherwise stop at the inner zero: 16
        // characters, the zero and 4 of junk make 21.
        QTest::newRow("zero ended") << QByteArray("NV DFU Interface\0junk", 21) << "NV DFU Interface";
        QTest::newRow("no zero, cut at 32") << QByteArray(40, 'a') << QString(32, 'a');
        QTest::newRow("zero first") << QByteArray(32, '\0') << "";
        // Each byte becomes one character; read as UTF-8, these two high bytes would not be valid
        // text.
        QTest::newRow("latin-1") << QByteArray("Gr\xfc\xdf", 4) << QString::fromLatin1("Gr\xfc\xdf");
        QTest::newRow("empty") << QByteArray() << "";
    }
    void info()
    {
        QFETCH(QByteArray, report);
        QFETCH(QString, text);
        QCOMPARE(usbreports::decodeInfo(report), text);
    }
};

TACHRA2_CORE_TEST_MAIN(TestUsbReports)
#include "tst_usbreports.moc"
