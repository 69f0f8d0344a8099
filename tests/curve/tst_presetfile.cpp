/*
 * Tests the text form of a fan curve in both directions. parse turns bytes into points or names
 * the line it cannot read, serialize writes a dated header and one line per point, and the round
 * trip must return the same points. Range, order and repeated duties are left to other code, so
 * parse keeps such rows as they stand. The last test covers the file name's suffix.
 */
#include "presetfile.h"
#include "testmain.h"

using Points = QList<CurvePoint>;
// Lets the expected points travel through the data tables as a column.
Q_DECLARE_METATYPE(Points)

class TestPresetFile : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Points>("points");
        QTest::addColumn<QString>("invalidLine");

        QTest::newRow("template") << QByteArray("# Default preset\n10,1274\n13,1380\n25,1720\n50,6000\n") << true
                                  << Points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}} << QString();
        QTest::newRow("semicolon") << QByteArray("10;1274") << true << Points{{10, 1274}} << QString();
        // White space separates as a run of any length, while a comma or semicolon must stand
        // alone, as the refused rows below show.
        QTest::newRow("space") << QByteArray("10 1274") << true << Points{{10, 1274}} << QString();
        QTest::newRow("two tabs") << QByteArray("10\t\t1274") << true << Points{{10, 1274}} << QString();
        QTest::newRow("mixed white space") << QByteArray("10 \t 1274") << true << Points{{10, 1274}} << QString();
        QTest::newRow("file order kept, no checks")
            << QByteArray("50,6000\n10,1\n10,2\n") << true << Points{{50, 6000}, {10, 1}, {10, 2}} << QString();
        // Comment lines may be indented and blank lines may hold white space. A file with nothing
        // else is valid and gives no points.
        QTest::newRow("only comments and blanks")
            << QByteArray("# a\n\n   \n  # indented\n\t\n") << true << Points{} << QString();
        QTest::newRow("empty file") << QByteArray() << true << Points{} << QString();
        QTest::newRow("out of range kept for the model to refuse")
            << QByteArray("150,1000\n") << true << Points{{150, 1000}} << QString();
        // 99999999999 does not fit 32 bits and is held at 4294967295, which stays far outside the
        // valid range, so the model can still refuse it.
        QTest::newRow("too large for any point reads as the largest number")
            << QByteArray("99999999999,10\n10,99999999999\n") << true << Points{{4294967295u, 10}, {10, 4294967295u}}
            << QString();
        QTest::newRow("largest number read as it stands")
            << QByteArray("4294967295,4294967294\n") << true << Points{{4294967295u, 4294967294u}} << QString();
        // Both lengths are given because a plain literal would end at its first NUL. Reading stops
        // there, otherwise the rest would count as an invalid line.
        QTest::newRow("cut at NUL") << QByteArray("10,1\n", 5) + QByteArray("\0garbage\n", 9) << true << Points{{10, 1}}
                                    << QString();

        // The good first line is dropped as well: one bad line refuses the whole file, and only
        // that line is reported.
        QTest::newRow("double comma") << QByteArray("10,1\n10,,1274\n") << false << Points{} << "10,,1274";
        QTest::newRow("comma and space") << QByteArray("10, 1274") << false << Points{} << "10, 1274";
        // Unlike a comment, a data line may not be indented.
        QTest::newRow("leading space") << QByteArray(" 10,1274") << false << Points{} << " 10,1274";
        QTest::newRow("trailing space") << QByteArray("10,1274 ") << false << Points{} << "10,1274 ";
        // Only the line feed ends a line, so the carriage return stays in it and makes it invalid.
        // This is why serialize is checked for writing none.
        QTest::newRow("carriage return") << QByteArray("10,1274\r\n") << false << Points{} << "10,1274\r";
        QTest::newRow("negative") << QByteArray("-10,1274") << false << Points{} << "-10,1274";
        QTest::newRow("three fields") << QByteArray("10,1274,5") << false << Points{} << "10,1274,5";
        QTest::newRow("trailing comment") << QByteArray("10,1274 # x") << false << Points{} << "10,1274 # x";
        QTest::newRow("utf-8 kept in the message")
            << QByteArray("10,12\xc2\xb0") << false << Points{} << QString::fromUtf8("10,12\xc2\xb0");
    }
    void parse()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, ok);
        QFETCH(Points, points);
        QFETCH(QString, invalidLine);
        const PresetFile::ReadResult r = PresetFile::parse(contents);
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.points, points);
        QCOMPARE(r.invalidLine, invalidLine);
    }

    void serializeReadsBack_data()
    {
        QTest::addColumn<Points>("points");
        QTest::newRow("one row") << Points{{0, 0}};
        QTest::newRow("repeated duties") << Points{{10, 1}, {10, 1}, {100, 100000}};
        Points many;
        // 30 rows, over the 27 the device holds: a file may store more than can be written to it.
        for (quint32 i = 0; i < 30; ++i)
            many << CurvePoint{i * 3, i * 1000 + 7};
        QTest::newRow("more than the device takes") << many;
        QTest::newRow("none") << Points{};
    }
    void serializeReadsBack()
    {
        QFETCH(Points, points);
        // The 59 seconds show that the header cuts the time to the minute and does not round it to
        // 05:07.
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 59));
        const QByteArray text = PresetFile::serialize(points, when);
        QVERIFY(text.startsWith("# Fan Preset (2026.03.04 05:06)\n"));
        QVERIFY(text.endsWith('\n'));
        QVERIFY(!text.contains('\r'));
        // One line for the header and one per point, so an empty table still gives a single line.
        QCOMPARE(text.count('\n'), points.size() + 1);
        // The header starts with a hash sign and is therefore skipped as a comment, so only the
        // points come back.
        const PresetFile::ReadResult r = PresetFile::parse(text);
        QVERIFY(r.ok);
        QCOMPARE(r.points, points);
    }

    void suffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare") << "/tmp/curve"
                              << "/tmp/curve.fancfg";
        QTest::newRow("already") << "/tmp/curve.fancfg"
                                 << "/tmp/curve.fancfg";
        // The suffix is recognised in either case and the name is left as typed, so no second
        // suffix is added.
        QTest::newRow("upper case") << "/tmp/curve.FANCFG"
                                    << "/tmp/curve.FANCFG";
        QTest::newRow("other extension") << "/tmp/curve.txt"
                                         << "/tmp/curve.txt.fancfg";
        // Without the dot the letters are part of the name, so the suffix is still due.
        QTest::newRow("suffix without dot") << "/tmp/curvefancfg"
                                            << "/tmp/curvefancfg.fancfg";
    }
    void suffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(PresetFile::withPresetSuffix(name), expected);
    }
};

TACHRA2_CORE_TEST_MAIN(TestPresetFile)
#include "tst_presetfile.moc"
