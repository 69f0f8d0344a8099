// The bytes the bootloader gadget hands to FunctionFS and answers on ep0:
// what the kernel's usbhid and the program's HID backend read from them.
#include "ffsdescriptors.h"
#include "testmain.h"

#include <QtEndian>

// Takes the ffsdesc byte arrays apart field by field, so a wrong length, count or order shows up
// here without a kernel or a USB device.
class TestGadgetDescriptors : public QObject
{
    Q_OBJECT

    static quint32 le32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

    // The descriptors of one speed, each as its bytes, starting at offset.
    static QList<QByteArray> split(const QByteArray &blob, int *offset, int count)
    {
        QList<QByteArray> out;
        // The offset belongs to the caller and moves along, so a second call continues with the
        // next speed. At most count descriptors are taken, which keeps the two speeds apart.
        for (int i = 0; i < count && *offset < blob.size(); ++i) {
            const int length = quint8(blob.at(*offset));
            // A descriptor starts with its own length. Zero would leave the offset where it is, so
            // the walk stops and the caller's count check fails.
            if (length == 0)
                break;
            out << blob.mid(*offset, length);
            *offset += length;
        }
        return out;
    }

private slots:
    void blob_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<int>("count");
        // Four are the HID interface, its class descriptor and two endpoints; the vendor interface
        // adds itself and two bulk endpoints.
        QTest::newRow("reports only") << false << 4;
        QTest::newRow("with the vendor interface") << true << 7;
    }
    void blob()
    {
        QFETCH(bool, fast);
        QFETCH(int, count);
        const QByteArray blob = ffsdesc::descriptors(fast, 0xFF);
        QCOMPARE(le32(blob, 0), 3u); // FUNCTIONFS_DESCRIPTORS_MAGIC_V2
        QCOMPARE(int(le32(blob, 4)), blob.size());
        QCOMPARE(le32(blob, 8), 3u); // full and high speed
        QCOMPARE(int(le32(blob, 12)), count);
        QCOMPARE(int(le32(blob, 16)), count);
        // The header is five 32-bit words: magic, total length, flags and one descriptor count for
        // each speed.
        int offset = 20;
        // Full speed comes first in the blob, with bulk packets of 64 bytes; high speed uses 512.
        for (int bulkPacket : {64, 512}) {
            const QList<QByteArray> d = split(blob, &offset, count);
            QCOMPARE(d.size(), count);
            // HID interface, its class descriptor, interrupt IN and OUT of 64 bytes.
            QCOMPARE(d[0], QByteArray::fromHex("090400000203000000"));
            QCOMPARE(d[1], ffsdesc::hidDescriptor());
            // Endpoint 81 is number 1 towards the host, type 3 is interrupt, and 4000 is 64 with
            // the low byte first. The last byte, the polling interval, is not compared.
            QCOMPARE(d[2].left(6).toHex(), QByteArray("070581034000"));
            QCOMPARE(d[3].left(6).toHex(), QByteArray("070502034000"));
            if (!fast)
                continue;
            QCOMPARE(d[4], QByteArray::fromHex("0904010002ff000000"));
            QCOMPARE(d[5].left(4).toHex(), QByteArray("07050302"));
            QCOMPARE(qFromLittleEndian<quint16>(d[5].constData() + 4), quint16(bulkPacket));
            QCOMPARE(d[6].left(4).toHex(), QByteArray("07058402"));
        }
        // Nothing may follow the second speed's descriptors.
        QCOMPARE(offset, blob.size());
    }

    void hidDescriptorNamesTheReportDescriptor()
    {
        const QByteArray d = ffsdesc::hidDescriptor();
        QCOMPARE(d.size(), 9);
        QCOMPARE(d.left(2).toHex(), QByteArray("0921"));
        QCOMPARE(quint8(d.at(6)), quint8(0x22));
        // The host learns from this field how long the report descriptor is, so it has to change
        // whenever that descriptor does.
        QCOMPARE(int(qFromLittleEndian<quint16>(d.constData() + 7)), ffsdesc::reportDescriptor().size());
    }

    // Walks the short items: every report ID with its kind and byte count,
    // as the kernel's HID parser sees them.
    void reportDescriptorDeclaresTheBootloaderReports()
    {
        const QByteArray r = ffsdesc::reportDescriptor();
        QStringList reports;
        int id = 0, count = 0, size = 0, depth = 0;
        for (int i = 0; i < r.size();) {
            const quint8 prefix = quint8(r.at(i));
            // The low two bits give the data size, where 3 stands for four bytes. The other six
            // bits name the item, hence the mask FC below.
            const int n = (prefix & 3) == 3 ? 4 : (prefix & 3);
            // Checked before the data is read, so a cut-off item fails the test instead of reading
            // past the end.
            QVERIFY(i + 1 + n <= r.size());
            quint32 value = 0;
            for (int k = 0; k < n; ++k)
                value |= quint32(quint8(r.at(i + 1 + k))) << (8 * k);
            switch (prefix & 0xFC) {
            // Report ID, count and size stay in force until changed, so an output, feature or
            // input item uses the values seen last.
            case 0x84:
                id = int(value);
                break;
            case 0x94:
                count = int(value);
                break;
            case 0x74:
                size = int(value);
                break;
            case 0xA0:
                ++depth;
                break;
            case 0xC0:
                --depth;
                break;
            case 0x90:
                // Count times size is in bits. The result leaves out the ID byte, so 63 here means
                // 64 bytes with the ID.
                reports << QStringLiteral("%1 out %2").arg(id).arg(count * size / 8);
                break;
            case 0xB0:
                reports << QStringLiteral("%1 feature %2").arg(id).arg(count * size / 8);
                break;
            case 0x80:
                reports << QStringLiteral("%1 in %2").arg(id).arg(count * size / 8);
                break;
            // Other items do not affect the sizes and are stepped over by their length.
            default:
                break;
            }
            i += 1 + n;
        }
        // Every opened collection must have been closed again.
        QCOMPARE(depth, 0);
        QCOMPARE(reports, (QStringList{"1 out 63", "2 out 63", "3 feature 14", "4 feature 32"}));
    }
};

TACHRA2_TEST_MAIN(TestGadgetDescriptors)
#include "tst_gadgetdescriptors.moc"
