// String descriptor replies decoded as the desktop backend reads them.
#include "testmain.h"
#include "usbstrings.h"

class TestUsbStrings : public QObject
{
    Q_OBJECT

    static QByteArray utf16(const QString &text, quint8 type = 3, int length = -1)
    {
        QByteArray chars;
        for (QChar c : text) {
            chars.append(char(c.unicode() & 0xFF));
            chars.append(char(c.unicode() >> 8));
        }
        return QByteArray(1, char(length < 0 ? chars.size() + 2 : length)) + char(type) + chars;
    }

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-16") << utf16("NV0001") << true << "NV0001";
        QTest::newRow("one character") << utf16("N") << true << "N";
        QTest::newRow("8-bit text") << QByteArray("\x08\x03NV0001", 8) << true << "NV0001";
        QTest::newRow("wrong type") << utf16("NV0001", 2) << false << QString();
        QTest::newRow("no character") << utf16("") << true << QString();
        QTest::newRow("half a character") << QByteArray("\x03\x03N", 3) << true << QString();
        QTest::newRow("nothing") << QByteArray() << true << QString();
        // The length byte is trusted only as far as the reply goes.
        QTest::newRow("length past the reply") << utf16("NV", 3, 255) << true << "NV";
        QTest::newRow("length inside the reply") << utf16("NV0001", 3, 6) << true << "NV";
    }
    void decode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QString got = QStringLiteral("left over");
        QCOMPARE(usbstrings::decode(reply, &got), ok);
        QCOMPARE(got, text);
    }
};

TACHRA2_TEST_MAIN(TestUsbStrings)
#include "tst_usbstrings.moc"
