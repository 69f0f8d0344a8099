// The UART bootloader's requests as bytes on the line, and its replies read
// back, without a line.
#include "testmain.h"
#include "uartbootproto.h"

class TestUartBootProto : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a built request with its payload only; address, length and checksum of the
    // frame are not part of it.
    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("status") << uartproto::statusRequest() << QByteArray::fromHex("03");
        QTest::newRow("info") << uartproto::infoRequest() << QByteArray::fromHex("04");
        QTest::newRow("identify") << uartproto::identifyRequest() << QByteArray::fromHex("06");
        QTest::newRow("erase") << uartproto::eraseRequest() << QByteArray::fromHex("0102");
        QTest::newRow("set address 248") << uartproto::setAddressRequest(248) << QByteArray::fromHex("0101F8000000");
        // Four different bytes show the order: the offset goes out lowest byte first, so
        // 0x12345678 becomes 78 56 34 12.
        QTest::newRow("set address, all bytes")
            << uartproto::setAddressRequest(0x12345678) << QByteArray::fromHex("010178563412");
        // A write request is 02 and the raw data. It carries no offset, so the address has to be
        // set by a request of its own beforehand.
        QTest::newRow("write") << uartproto::writeRequest("ab") << QByteArray::fromHex("026162");
        QTest::newRow("config erase") << uartproto::configEraseRequest(uartproto::ConfigStorage)
                                      << QByteArray::fromHex("0810");
        QTest::newRow("launch") << uartproto::restartRequest(5) << QByteArray::fromHex("0105");
        // Kind 0 is sent as a lone 01, without a second byte.
        QTest::newRow("restart kind 0") << uartproto::restartRequest(0) << QByteArray::fromHex("01");
    }
    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, bytes);
        // Compared as hex text so that a failure prints readable bytes.
        QCOMPARE(request.toHex(), bytes.toHex());
    }

    void status_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("ok");
        // The 15 bytes are the echoed request 03, flags, status, then address, capacity and board
        // as 32-bit numbers, lowest byte first: F8000000 is 248 and 00000100 is 0x10000.
        const QByteArray good = QByteArray::fromHex("03"
                                                    "02"
                                                    "07"
                                                    "F8000000"
                                                    "00000100"
                                                    "34120000");
        QTest::newRow("whole") << good << true;
        // Only the exact length is accepted; a longer reply is refused just like a shorter one.
        QTest::newRow("one byte short") << good.left(14) << false;
        QTest::newRow("one byte more") << good + '\0' << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void status()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, ok);
        DFUStatus st;
        QCOMPARE(uartproto::decodeStatus(payload, &st), ok);
        // After a refused reply the fields of st are not looked at.
        if (!ok)
            return;
        QCOMPARE(int(st.flags), 2);
        QCOMPARE(int(st.status), 7);
        QCOMPARE(st.address, 248);
        QCOMPARE(st.capacity, 0x10000u);
        QCOMPARE(st.board_id, 0x1234u);
    }

    void texts()
    {
        // The length 17 is given because the text holds a zero byte: 1 for the echoed request, 11
        // for the text, 1 for the zero and 4 for the rest, which must be dropped.
        QCOMPARE(uartproto::decodeInfo(QByteArray("\x04NV Boot 1.3\0junk", 17)), QStringLiteral("NV Boot 1.3"));
        QCOMPARE(uartproto::decodeInfo(QByteArray()), QString());
        // An identify reply is 24 bytes, the name padded with zeros and with no echoed request in
        // front; 23 bytes do not count as whole.
        const QByteArray name = QByteArray("NV-FAN-EMU").leftJustified(24, '\0');
        QVERIFY(uartproto::isWholeIdentify(name));
        QVERIFY(!uartproto::isWholeIdentify(name.left(23)));
        QCOMPARE(uartproto::decodeIdentify(name), QStringLiteral("NV-FAN-EMU"));
    }
};

TACHRA2_CORE_TEST_MAIN(TestUartBootProto)
#include "tst_uartbootproto.moc"
