/*
 * Checks the framing functions on plain byte arrays, with no port or event loop. build() makes one
 * frame from an address and a payload; extract() takes the finished frames off the front of a
 * buffer, returns their messages and leaves an unfinished tail in place for the next call. The
 * extract rows get most of their input from build(), so a failure there can show up in both tests.
 */
#include "testmain.h"
#include "uartframe.h"

using Chunks = QList<QByteArray>;
struct Msg
{
    int addr;
    QByteArray payload;
};
Q_DECLARE_METATYPE(QList<Msg>)

class tst_UartFrame : public QObject
{
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void oversizedPayloadHasNoFrame();
    void extract_data();
    void extract();
    void everyPayloadLengthRoundTrips();
};

void tst_UartFrame::build_data()
{
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("empty to 5") << 5 << QByteArray() << QByteArray::fromHex("7E000583");
    QTest::newRow("status to 16") << 16 << QByteArray::fromHex("03") << QByteArray::fromHex("7E01100392");
    QTest::newRow("identify broadcast") << 255 << QByteArray::fromHex("06") << QByteArray::fromHex("7E01FF0684");
    // A start byte in the payload is sent as it is, without escaping; the length field alone marks
    // the end. The sum is 17D, cut to 7D.
    QTest::newRow("start byte inside") << 1 << QByteArray::fromHex("7E7E") << QByteArray::fromHex("7E02017E7E7D");
}

void tst_UartFrame::build()
{
    QFETCH(int, addr);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QCOMPARE(uartframe::build(quint8(addr), payload), frame);
}

void tst_UartFrame::oversizedPayloadHasNoFrame()
{
    QCOMPARE(uartframe::build(1, QByteArray(255, 'a')).size(), 259);
    // An empty array is the refusal. It cannot be mistaken for a frame, since even an empty
    // payload gives four bytes.
    QVERIFY(uartframe::build(1, QByteArray(256, 'a')).isEmpty());
}

void tst_UartFrame::extract_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<Msg>>("messages");
    QTest::addColumn<int>("left"); // bytes kept for later
    const QByteArray a = uartframe::build(5, QByteArray());
    const QByteArray b = uartframe::build(16, "\x01\x02\x03");
    QByteArray bad = b;
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
    QTest::newRow("one") << a << QList<Msg>{{5, {}}} << 0;
    QTest::newRow("two back to back") << a + b << QList<Msg>{{5, {}}, {16, "\x01\x02\x03"}} << 0;
    // The length is passed because the first byte is zero and would otherwise end the string at
    // once.
    QTest::newRow("junk before") << QByteArray("\x00\x55\x13", 3) + b << QList<Msg>{{16, "\x01\x02\x03"}} << 0;
    // Without a 7E no frame can start here, so nothing is worth keeping.
    QTest::newRow("junk only") << QByteArray("\x01\x02\x03\x04\x05") << QList<Msg>() << 0;
    QTest::newRow("bad sum dropped whole, next kept") << bad + a << QList<Msg>{{5, {}}} << 0;
    // The bad frame's payload holds what looks like a frame; it must not be found.
    const QByteArray hidden = uartframe::build(9, a);
    QByteArray hiddenBad = hidden;
    // XOR with a nonzero value is sure to change the sum: 91 becomes C4.
    hiddenBad[hiddenBad.size() - 1] = char(hiddenBad.at(hiddenBad.size() - 1) ^ 0x55);
    QTest::newRow("no frame searched inside a bad one") << hiddenBad << QList<Msg>() << 0;
    QTest::newRow("incomplete kept") << a + b.left(4) << QList<Msg>{{5, {}}} << 4;
    QTest::newRow("three bytes kept") << QByteArray::fromHex("7E0005") << QList<Msg>() << 3;
    // These 258 bytes are one short of the 259 that length FF demands, so all of them stay.
    QTest::newRow("7E FF waits for 259") << QByteArray::fromHex("7EFF") + QByteArray(256, 'x') << QList<Msg>() << 258;
}

void tst_UartFrame::extract()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<Msg>, messages);
    QFETCH(int, left);
    QByteArray buffer = input;
    const QList<UARTMessage> got = uartframe::extract(buffer);
    QCOMPARE(got.size(), messages.size());
    // A size mismatch has already ended the test, so the index fits both lists.
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(int(got.at(i).addr), messages.at(i).addr);
        QCOMPARE(got.at(i).payload, messages.at(i).payload);
    }
    QCOMPARE(buffer.size(), left);
    // The kept bytes must be the unchanged end of the input, not merely the right number of them.
    QCOMPARE(buffer, input.right(left));
}

void tst_UartFrame::everyPayloadLengthRoundTrips()
{
    // n serves as address and length together, so all 256 addresses are covered as well. The step
    // of 31 varies the bytes: n = 2 gives 02 21.
    for (int n = 0; n <= 255; ++n) {
        QByteArray payload(n, '\0');
        for (int i = 0; i < n; ++i)
            payload[i] = char((i * 31 + n) & 0xFF);
        QByteArray stream = uartframe::build(quint8(n), payload);
        QCOMPARE(stream.size(), n + 4);
        const QList<UARTMessage> got = uartframe::extract(stream);
        QCOMPARE(got.size(), 1);
        QCOMPARE(int(got.first().addr), n);
        QCOMPARE(got.first().payload, payload);
        // extract() works on the caller's buffer, so a consumed frame has to be gone from it.
        QVERIFY(stream.isEmpty());
    }
}

TACHRA2_CORE_TEST_MAIN(tst_UartFrame)
#include "tst_uartframe.moc"
