/*
 * Checks that outsideText turns text into a single line of bounded length: control characters and
 * line separators become spaces, and longer text is cut and ends in an ellipsis.
 */
#include "outsidetext.h"

#include "testmain.h"

#include <QtTest>

class TestOutsideText : public QObject
{
    Q_OBJECT
private slots:
    void shown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("expected");
        const QString ell(QChar(0x2026));
        QTest::newRow("short stays") << "Fan emulator 3.2" << 200 << "Fan emulator 3.2";
        QTest::newRow("exactly max") << "abcde" << 5 << "abcde";
        // The ellipsis counts towards the maximum: four letters and the ellipsis make five.
        QTest::newRow("one over") << "abcdef" << 5 << QString("abcd" + ell);
        // Each character is replaced on its own, so \r\n becomes two spaces.
        QTest::newRow("line breaks flattened") << "a\nb\r\nc\td" << 200 << "a b  c d";
        QTest::newRow("escape and C1 controls") << QString("x\x1b[2Jy") + QChar(0x85) + "z" << 200 << "x [2Jy z";
        QTest::newRow("unicode line separators") << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) << 200 << "a b ";
        QTest::newRow("markup untouched") << "<b>x</b>" << 200 << "<b>x</b>";
        // The emoji takes two UTF-16 units, the third and fourth. A maximum of 4 leaves three
        // units before the ellipsis, which would split the pair, so it is dropped whole.
        QTest::newRow("surrogate pair not split")
            << QString("ab") + QString::fromUcs4(U"\U0001F600") + "cd" << 4 << QString("ab" + ell);
        QTest::newRow("max below one") << "abc" << 0 << ell;
    }
    void shown()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, expected);
        QCOMPARE(outsideText(text, max), expected);
    }

    void bytesAreBoundedBeforeDecoding()
    {
        const QByteArray huge(8 * 1024 * 1024, 'x');
        const QString shown = outsideText(huge, 300);
        // 299 letters and the ellipsis.
        QCOMPARE(shown.size(), 300);
        QVERIFY(shown.endsWith(QChar(0x2026)));
    }

    void invalidUtf8IsReplaced()
    {
        const QString shown = outsideText(QByteArray("ok\xff\xfe"), 200);
        QVERIFY(shown.startsWith(QLatin1String("ok")));
        QVERIFY(shown.contains(QChar(0xfffd)));
    }
};

TACHRA2_CORE_TEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
