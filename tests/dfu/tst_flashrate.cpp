/*
 * Compares the strings made by the flashrate functions with fixed expectations, most of them
 * listed in tables. QtTest fills a table from the slot ending in _data and then runs the slot of
 * the same name once per row. The rate and duration tests cover the two parts, and the format test
 * covers the line that joins them. Numbers are written in the C locale except where a Russian one
 * checks the decimal comma.
 */
#include "flashrate.h"
#include "testmain.h"

// Speed and time-left text of the flash progress bar.
class TestFlashRate : public QObject
{
    Q_OBJECT
    const QLocale c = QLocale::c();

private slots:
    void rate_data()
    {
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0 B/s";
        QTest::newRow("bytes rounded") << 511.6 << "512 B/s";
        QTest::newRow("last bytes") << 999.4 << "999 B/s";
        // The unit changes on the rounded number: 999.6 would print as 1000, so it is shown as
        // 999.6 / 1024 = 0.98, which rounds to 1.0 KiB.
        QTest::newRow("would round to 1000 bytes") << 999.6 << "1.0 KiB/s";
        QTest::newRow("one KiB") << 1024.0 << "1.0 KiB/s";
        QTest::newRow("tenths of KiB") << 12.34 * 1024 << "12.3 KiB/s";
        QTest::newRow("last KiB") << 999.9 * 1024 << "999.9 KiB/s";
        // Same rule one unit up: 1004.7 KiB is below 1 MiB, yet it prints as 0.98 MiB rounded to
        // 1.0.
        QTest::newRow("no four-digit KiB") << 1004.7 * 1024 << "1.0 MiB/s";
        QTest::newRow("MiB") << 1.5 * 1024 * 1024 << "1.5 MiB/s";
        // MiB is not followed by a larger unit, so four digits are allowed here.
        QTest::newRow("no group separator") << 1234.5 * 1024 * 1024 << "1234.5 MiB/s";
    }

    void rate()
    {
        QFETCH(double, bytesPerSecond);
        QFETCH(QString, text);
        QCOMPARE(flashrate::formatRate(bytesPerSecond, c), text);
    }

    void rateFollowsTheLocale()
    {
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        QCOMPARE(flashrate::formatRate(12.5 * 1024, ru), QStringLiteral("12,5 KiB/s"));
        // Russian number formatting groups thousands by default; the expected text has none.
        QCOMPARE(flashrate::formatRate(1234.5 * 1024 * 1024, ru), QStringLiteral("1234,5 MiB/s"));
    }

    void duration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "0:00";
        QTest::newRow("seconds") << qint64(7) << "0:07";
        QTest::newRow("a minute") << qint64(60) << "1:00";
        QTest::newRow("minutes") << qint64(750) << "12:30";
        QTest::newRow("just below an hour") << qint64(3599) << "59:59";
        QTest::newRow("an hour") << qint64(3600) << "1:00:00";
        // 3723 = 3600 + 2 * 60 + 3; once hours are shown, the minutes are padded to two digits.
        QTest::newRow("hours") << qint64(3723) << "1:02:03";
    }

    void duration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(flashrate::formatDuration(seconds), text);
    }

    void format_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("format");
        // 25 % of 40960 bytes in 2 s: 5 KiB/s, 6 s to go.
        QTest::newRow("quarter") << 25 << qint64(40960) << qint64(2000)
                                 << QString::fromUtf8("%p% — 5.0 KiB/s, 0:06 left");
        // 1 % of 100 KiB in 1.5 s; 148.5 s left, rounded up.
        QTest::newRow("early") << 1 << qint64(102400) << qint64(1500) << QString::fromUtf8("%p% — 683 B/s, 2:29 left");
        // Partial seconds never show as nothing left.
        QTest::newRow("nearly done") << 99 << qint64(10240) << qint64(990)
                                     << QString::fromUtf8("%p% — 10.0 KiB/s, 0:01 left");
        // From here on no rate can be worked out, so the plain percentage format is expected.
        QTest::newRow("not started") << 0 << qint64(40960) << qint64(2000) << "%p%";
        QTest::newRow("finished") << 100 << qint64(40960) << qint64(2000) << "%p%";
        QTest::newRow("no time yet") << 10 << qint64(40960) << qint64(0) << "%p%";
        QTest::newRow("unknown size") << 10 << qint64(0) << qint64(2000) << "%p%";
        QTest::newRow("out of range") << 140 << qint64(40960) << qint64(2000) << "%p%";
    }

    void format()
    {
        QFETCH(int, percent);
        QFETCH(qint64, total);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, format);
        QCOMPARE(flashrate::progressFormat(percent, total, elapsedMs, c), format);
    }
};

TACHRA2_CORE_TEST_MAIN(TestFlashRate)
#include "tst_flashrate.moc"
