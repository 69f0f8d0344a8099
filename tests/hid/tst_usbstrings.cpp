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

    // Language 0 first; a device that stalls it or answers it empty is
    // asked again in the first language of its table.
    void readInTheDevicesLanguage_data()
    {
        QTest::addColumn<QString>("device"); // what language 0 gets: "text", "stall", "empty"
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("asked"); // index/language of each request
        const QByteArray german("\x04\x03\x07\x04", 4);
        QTest::newRow("language 0 answered") << "text" << german << true << "NV0001" << QStringList{"3/0"};
        QTest::newRow("language 0 stalled")
            << "stall" << german << true << "NV0001" << QStringList{"3/0", "0/0", "3/407"};
        QTest::newRow("language 0 empty")
            << "empty" << german << true << "NV0001" << QStringList{"3/0", "0/0", "3/407"};
        QTest::newRow("stalled, no table")
            << "stall" << QByteArray() << false << QString() << QStringList{"3/0", "0/0"};
        QTest::newRow("stalled, empty table")
            << "stall" << QByteArray("\x02\x03", 2) << false << QString() << QStringList{"3/0", "0/0"};
        QTest::newRow("empty, no table: the empty text")
            << "empty" << QByteArray() << true << QString() << QStringList{"3/0", "0/0"};
        QTest::newRow("wrong type in language 0") << "wrongtype" << german << false << QString() << QStringList{"3/0"};
        // A language table that is no string descriptor, or names language
        // 0 itself, gives no language to ask again in.
        QTest::newRow("stalled, table of the wrong type")
            << "stall" << QByteArray("\x04\x02\x07\x04", 4) << false << QString() << QStringList{"3/0", "0/0"};
        QTest::newRow("empty, table naming language 0")
            << "empty" << QByteArray("\x04\x03\x00\x00", 4) << true << QString() << QStringList{"3/0", "0/0"};
        // The second request failing leaves what the first one said.
        const QByteArray french("\x04\x03\x0c\x04", 4);
        QTest::newRow("stalled, stalled again in its language")
            << "stall" << french << false << QString() << QStringList{"3/0", "0/0", "3/40c"};
        QTest::newRow("empty, stalled in its language")
            << "empty" << french << true << QString() << QStringList{"3/0", "0/0", "3/40c"};
        // A table request answered with no bytes at all (a null table is
        // one that stalls): no language to ask in.
        QTest::newRow("stalled, table of no bytes")
            << "stall" << QByteArray("", 0) << false << QString() << QStringList{"3/0", "0/0"};
        // The answer in its language is no string descriptor: the empty
        // text of the first answer stands, and the wrong type is logged.
        const QByteArray english("\x04\x03\x09\x04", 4);
        QTest::newRow("empty, wrong type in its language")
            << "empty" << english << true << QString() << QStringList{"3/0", "0/0", "3/409"};
    }
    void readInTheDevicesLanguage()
    {
        QFETCH(QString, device);
        QFETCH(QByteArray, table);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(QStringList, asked);
        QStringList requests;
        const auto fetch = [&](int index, quint16 language, QByteArray *reply) {
            requests << QStringLiteral("%1/%2").arg(index).arg(language, 0, 16);
            if (index == 0) {
                *reply = table;
                return !table.isNull();
            }
            if (language != 0) {
                *reply = utf16("NV0001", language == 0x0409 ? 2 : 3);
                return language == 0x0407 || language == 0x0409;
            }
            if (device == "stall")
                return false;
            *reply = device == "empty" ? utf16("") : utf16("NV0001", device == "wrongtype" ? 2 : 3);
            return true;
        };
        if (device == "wrongtype" || asked.contains(QStringLiteral("3/409")))
            QTest::ignoreMessage(QtCriticalMsg, "getDescriptorString: invalid return type");
        QString got = QStringLiteral("left over");
        QCOMPARE(usbstrings::read(fetch, 3, &got), ok);
        QCOMPARE(requests, asked);
        if (ok)
            QCOMPARE(got, text);
    }

    // The language table itself is never asked for again: index 0 has no
    // second language.
    void languageTableReadOnce()
    {
        int requests = 0;
        const auto fetch = [&](int, quint16, QByteArray *reply) {
            ++requests;
            *reply = QByteArray("\x02\x03", 2);
            return true;
        };
        QString got = QStringLiteral("left over");
        QVERIFY(usbstrings::read(fetch, 0, &got));
        QCOMPARE(requests, 1);
        QVERIFY(got.isEmpty());
    }

    // A reply of an odd length: the half character at its end is no
    // character, the whole ones before it stand.
    void oddLengthReply()
    {
        QString got;
        QVERIFY(usbstrings::decode(utf16("NV", 3, 7) + 'X', &got));
        QVERIFY(got.startsWith(QLatin1String("NV")));
        QVERIFY(!got.contains(QLatin1Char('X')));
    }
};

TACHRA2_TEST_MAIN(TestUsbStrings)
#include "tst_usbstrings.moc"
