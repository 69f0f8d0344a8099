/*
 * Checks the reading, writing and validity of an RS485 line kept in QSettings. Most cases start
 * from one sample line and change a single value, so that a wrong result points at that value.
 * Reading replaces an unusable value in the returned line but leaves the store as it is, and
 * validity is a separate question asked of the line itself. The store is made fresh before every
 * case.
 */
#include "rs485line.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QSettings>

// Lets validity_data() put whole lines into its table.
Q_DECLARE_METATYPE(Rs485Line)

// The RS485 line as the settings store keeps it: every value bounded on the
// way in, every key written on the way out.
class TestRs485Line : public QObject
{
    Q_OBJECT

    static Rs485Line sample()
    {
        // Each value differs from the one reading falls back to, such as 57600 against 115200 baud
        // or 7 against 8 data bits. A key lost on the way therefore shows.
        Rs485Line l;
        l.port = QStringLiteral("/dev/ttyUSB3");
        l.baud = 57600;
        l.dataBits = 7;
        l.parity = 2;
        l.flowControl = 1;
        l.stopBits = 2;
        l.address = 16;
        return l;
    }

    // Every value as text, by its key suffix.
    static QVariantMap fields(const Rs485Line &l)
    {
        // As text, the unsigned speed and the signed fields compare alike, and one comparison
        // covers the whole line.
        return {{"Port", l.port},
                {"Baud", QString::number(l.baud)},
                {"Bits", QString::number(l.dataBits)},
                {"Parity", QString::number(l.parity)},
                {"FlowCtrl", QString::number(l.flowControl)},
                {"StopBits", QString::number(l.stopBits)},
                {"Address", QString::number(l.address)}};
    }

private slots:
    // Qt Test calls this before every test function and every row, so no row sees what another
    // stored.
    void init() { tachra2test::freshSettings(); }

    void writtenLineReadsBack()
    {
        QSettings s;
        rs485::write(s, sample());
        // The round trip alone would also pass if reading and writing shared a wrong key; the
        // checks by name below rule that out.
        QVERIFY(rs485::read(s) == sample());
        // The keys the port opening reads, under their own names.
        QCOMPARE(s.value(settingskeys::rs485Key(settingskeys::line::Port)).toString(), QStringLiteral("/dev/ttyUSB3"));
        QCOMPARE(s.value(settingskeys::rs485Key(settingskeys::line::Baud)).toInt(), 57600);
        QCOMPARE(s.value(settingskeys::rs485Key(settingskeys::line::Bits)).toInt(), 7);
        QCOMPARE(s.value(settingskeys::rs485Key(settingskeys::line::Parity)).toInt(), 2);
        QCOMPARE(s.value(settingskeys::rs485Key(settingskeys::line::FlowCtrl)).toInt(), 1);
        QCOMPARE(s.value(settingskeys::rs485Key(settingskeys::line::StopBits)).toInt(), 2);
        QCOMPARE(s.value(settingskeys::rs485Key(settingskeys::line::Address)).toInt(), 16);
    }

    void storedValuesAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("baud text") << "Baud" << QVariant("fast") << QVariant(115200u);
        QTest::newRow("baud zero") << "Baud" << QVariant(0) << QVariant(115200u);
        QTest::newRow("baud negative") << "Baud" << QVariant(-9600) << QVariant(115200u);
        // The low 32 bits of this number are all zero, and it must end as the default speed like
        // the other unusable ones.
        QTest::newRow("baud beyond 32 bits") << "Baud" << QVariant(qint64(1) << 40) << QVariant(115200u);
        // A number stored as text is as good as a number, as settings files hand their values back
        // as text.
        QTest::newRow("baud 9600") << "Baud" << QVariant("9600") << QVariant(9600u);
        QTest::newRow("bits 9") << "Bits" << QVariant(9) << QVariant(8);
        QTest::newRow("bits 5") << "Bits" << QVariant(5) << QVariant(5);
        // QSerialPort's parity values are 0, 2, 3, 4 and 5. The 1 lies inside the range but names
        // nothing, so a check of the two ends would let it through.
        QTest::newRow("parity 1") << "Parity" << QVariant(1) << QVariant(0);
        QTest::newRow("parity mark") << "Parity" << QVariant(5) << QVariant(5);
        QTest::newRow("flow 3") << "FlowCtrl" << QVariant(3) << QVariant(0);
        QTest::newRow("stop 0") << "StopBits" << QVariant(0) << QVariant(1);
        QTest::newRow("stop text") << "StopBits" << QVariant("two") << QVariant(1);
        // An unusable address falls back to -1, which counts as a valid "any address" in
        // validity_data().
        QTest::newRow("address 255") << "Address" << QVariant(255) << QVariant(-1);
        QTest::newRow("address -2") << "Address" << QVariant(-2) << QVariant(-1);
        // Zero is an address of its own and must not be taken for a missing value.
        QTest::newRow("address 0") << "Address" << QVariant(0) << QVariant(0);
        // An overlong path is dropped whole rather than cut short, since a cut path would name
        // some other node.
        QTest::newRow("port far too long") << "Port" << QVariant(QString(5000, 'x')) << QVariant(QString());
        QTest::newRow("port") << "Port" << QVariant("/tmp/ttyV0") << QVariant("/tmp/ttyV0");
    }

    void storedValuesAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, read);
        QSettings s;
        // A complete good line goes in first, so that exactly one key is bad when it is read.
        rs485::write(s, sample());
        s.setValue(settingskeys::rs485Key(key), stored);

        QVariantMap expected = fields(sample());
        // Only the tested field may differ from the sample; this also catches a bad value that
        // upsets its neighbours.
        expected.insert(key, read.toString());
        QCOMPARE(fields(rs485::read(s)), expected);
        // Reading repairs nothing: that is the port opening's business.
        QCOMPARE(s.value(settingskeys::rs485Key(key)), stored);
    }

    void emptyStoreReadsAsDefaultsWithoutPort()
    {
        QSettings s;
        const Rs485Line l = rs485::read(s);
        QVERIFY(l == Rs485Line());
        QVERIFY(l.port.isEmpty());
        QVERIFY(!rs485::isValid(l));
        // Reading must not write the defaults into the store as a side effect.
        QVERIFY(s.allKeys().isEmpty());
    }

    void validity_data()
    {
        QTest::addColumn<Rs485Line>("line");
        QTest::addColumn<bool>("valid");
        // Hands back a fresh sample with one edit made to it, so a row marked false is down to
        // that edit alone.
        auto change = [](auto f) {
            Rs485Line l = sample();
            f(l);
            return l;
        };
        QTest::newRow("sample") << sample() << true;
        QTest::newRow("any address") << change([](Rs485Line &l) { l.address = -1; }) << true;
        QTest::newRow("no port") << change([](Rs485Line &l) { l.port.clear(); }) << false;
        // A name of nothing but spaces counts as no port, although the string is not empty.
        QTest::newRow("blank port") << change([](Rs485Line &l) { l.port = "  "; }) << false;
        QTest::newRow("baud 0") << change([](Rs485Line &l) { l.baud = 0; }) << false;
        // 0x80000000 is 2147483648, one more than a signed 32-bit integer holds, and QSerialPort
        // takes its speed as one.
        QTest::newRow("baud above 32-bit signed") << change([](Rs485Line &l) { l.baud = 0x80000000u; }) << false;
        QTest::newRow("bits 4") << change([](Rs485Line &l) { l.dataBits = 4; }) << false;
        QTest::newRow("parity 1") << change([](Rs485Line &l) { l.parity = 1; }) << false;
        QTest::newRow("flow -1") << change([](Rs485Line &l) { l.flowControl = -1; }) << false;
        // QSerialPort's stop bit values end at 3, so 4 is the first one past them.
        QTest::newRow("stop 4") << change([](Rs485Line &l) { l.stopBits = 4; }) << false;
        QTest::newRow("address 255") << change([](Rs485Line &l) { l.address = 255; }) << false;
    }

    void validity()
    {
        QFETCH(Rs485Line, line);
        QFETCH(bool, valid);
        QCOMPARE(rs485::isValid(line), valid);
    }
};

TACHRA2_CORE_TEST_MAIN(TestRs485Line)
#include "tst_rs485line.moc"
