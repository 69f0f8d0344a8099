/*
 * Saves curves into temporary folders and checks what CurveBackups writes, lists, prunes and reads
 * back. save() names a file after the time and the device, parseName() takes such a name apart
 * again, and list() returns the entries newest first, so the tests feed the result of one call
 * into the next. A separate part calls firstCurveDifference with a curve as sent and as read back.
 * Qt Test pairs a _data function with the test of the same name and runs that test once per row.
 */
#include "curvebackups.h"
#include "curvecompare.h"
#include "presetfile.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using Points = QList<CurvePoint>;
using Segments = QList<SplineSegment>;
// The data tables carry these lists as QVariant columns, which is why they are declared as
// metatypes.
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(Segments)

// The backup folder, and the comparison of a curve read back with the one sent.
class TestCurveBackups : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and before each data row, so the settings are
    // set up anew for every run.
    void init() { tachra2test::freshSettings(); }

    void saveAndList()
    {
        QTemporaryDir dir;
        // The subfolder does not exist yet, so the saves below also need the class to create it.
        CurveBackups backups(dir.filePath("backups"));
        // Fixed times make the file names and the order predictable; the second backup is one
        // minute younger.
        const QDateTime t1(QDate(2026, 12, 18), QTime(21, 0, 0));
        const QDateTime t2 = t1.addSecs(60);
        const QString first = backups.save({{10, 1000}, {50, 3000}}, "Norvane Tachra2 fan emulator 3.2Z", t1);
        const QString second = backups.save({{20, 1200}, {100, 4800}}, "other", t2);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const QList<CurveBackups::Entry> list = backups.list();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).path, second); // newest first
        QCOMPARE(list.at(0).when, t2);
        // namedAfter is the cleaned form found in the file name, with underscores for spaces,
        // while deviceOf takes the path and has to give the spaces back.
        QCOMPARE(list.at(1).namedAfter, QString("Norvane_Tachra2_fan_emulator_3.2Z"));
        QCOMPARE(CurveBackups::deviceOf(list.at(1).path), QString("Norvane Tachra2 fan emulator 3.2Z"));
        // The name starts with date, time and milliseconds, so 21:00:00 on 18 December 2026
        // becomes 20261218-210000-000, then an underscore and the device part.
        QVERIFY(QFileInfo(first).fileName().startsWith("20261218-210000-000_Norvane_Tachra2_fan_emulator"));
        // A backup is a preset: it loads as one.
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const PresetFile::ReadResult read = PresetFile::parse(f.readAll());
        QVERIFY(read.ok);
        QCOMPARE(read.points, (Points{{10, 1000}, {50, 3000}}));
        // The user's data folder by default.
        QVERIFY(CurveBackups().folder().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    }

    void keepsTheNewestFifty()
    {
        QTemporaryDir dir;
        CurveBackups backups(dir.path());
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        // Five more than the limit, one second apart. With a limit of 50 the times run from second
        // 0 to 54, and seconds 5 to 54 must be left.
        for (int i = 0; i < CurveBackups::kept + 5; ++i)
            QVERIFY(!backups.save({{10, quint32(i)}, {20, 0}}, "dev", start.addSecs(i)).isEmpty());
        const QList<CurveBackups::Entry> list = backups.list();
        QCOMPARE(list.size(), CurveBackups::kept);
        QCOMPARE(list.first().when, start.addSecs(CurveBackups::kept + 4));
        QCOMPARE(list.last().when, start.addSecs(5));
        // Counting the files themselves shows that pruning deletes them and does not merely leave
        // them out of list().
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), CurveBackups::kept);
    }

    // A clock that ran ahead once left backups named in the future: the one
    // written now is kept all the same, the others are pruned by the time
    // their names record, and files the program did not name so are neither
    // counted nor touched.
    void pruneKeepsTheNewBackup()
    {
        QTemporaryDir dir;
        CurveBackups backups(dir.path());
        // The case depends on the real clock reading earlier than this, because the later saves
        // pass no time and are stamped by the program.
        const QDateTime future(QDate(2031, 5, 1), QTime(8, 0));
        for (int i = 0; i < CurveBackups::kept; ++i)
            QVERIFY(!backups.save({{10, quint32(i)}, {20, 0}}, "dev", future.addSecs(i)).isEmpty());
        // Near misses of the program's own pattern: no stamp at all, a stamp without a device,
        // text before the stamp, month 13 with day 99, and an all-zero date. They share the suffix
        // of real backups, so the suffix alone must not decide what is pruned.
        const QStringList foreign{"notes.fancfg", "20310501-080000-000.fancfg", "my_20310501-080000-000_x.fancfg",
                                  "20311399-080000-000_dev.fancfg", "00000000-000000-000_old.fancfg"};
        for (const QString &name : foreign) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("10,100\n20,200\n");
        }
        // The folder is already full, so one backup has to go. By the time in its name today's is
        // the oldest, and pruning by that alone would delete the file just written.
        const QString today = backups.save({{30, 3000}, {60, 6000}}, "dev");
        QVERIFY(QFileInfo::exists(today));
        QList<CurveBackups::Entry> list = backups.list();
        QCOMPARE(list.size(), CurveBackups::kept);
        // The oldest of the future ones went.
        QVERIFY(std::none_of(list.begin(), list.end(), [&](const CurveBackups::Entry &e) { return e.when == future; }));
        for (const QString &name : foreign)
            QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
        // Those written since the clock went back are the newest: the next
        // backup keeps today's and prunes another from the future.
        const QString next = backups.save({{30, 3100}, {60, 6100}}, "dev");
        QVERIFY(QFileInfo::exists(next));
        QVERIFY(QFileInfo::exists(today));
        list = backups.list();
        QCOMPARE(list.size(), CurveBackups::kept);
        QVERIFY(std::none_of(list.begin(), list.end(),
                             [&](const CurveBackups::Entry &e) { return e.when == future.addSecs(1); }));
        // Own backups stay at the limit and the foreign files come on top, which shows that they
        // take up none of the places.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), CurveBackups::kept + foreign.size());
    }

    // The names the program gives, and only those, are its own.
    void parseName_data()
    {
        // The device column is compared only where own is true; the refused names leave it empty.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("device");
        QTest::newRow("plain") << "20261218-210000-000_Fan_3.2Z.fancfg" << true << "Fan_3.2Z";
        // A counter that keeps two names apart stays part of namedAfter, so Fan-2 comes back
        // whole.
        QTest::newRow("second in a millisecond") << "20261218-210000-000_Fan-2.fancfg" << true << "Fan-2";
        QTest::newRow("no device") << "20261218-210000-000.fancfg" << false << "";
        QTest::newRow("no such day") << "20261232-210000-000_Fan.fancfg" << false << "";
        QTest::newRow("prefix") << "x20261218-210000-000_Fan.fancfg" << false << "";
        QTest::newRow("other suffix") << "20261218-210000-000_Fan.fancfg.bak" << false << "";
        QTest::newRow("not a year") << "2o261218-210000-000_Fan.fancfg" << false << "";
        QTest::newRow("no such hour") << "20261218-250000-000_Fan.fancfg" << false << "";
        // A space never survives fileNamePart, so a name that contains one cannot have come from
        // save().
        QTest::newRow("specials") << "20261218-210000-000_a b.fancfg" << false << "";
    }
    void parseName()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        QFETCH(QString, device);
        const CurveBackups::Entry e = CurveBackups::parseName(name);
        // There is no separate success flag: an invalid time in the entry is how parseName refuses
        // a name.
        QCOMPARE(e.when.isValid(), own);
        if (own)
            QCOMPARE(e.namedAfter, device);
    }

    // Device text in a file name: no separators, no specials, bounded.
    void fileNamePart_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << "Fan 3.2Z"
                               << "Fan_3.2Z";
        // The leading dots are dropped and each slash becomes an underscore. Dots further in stay,
        // since without a separator they cannot lead out of the folder.
        QTest::newRow("separators") << "../../etc/passwd"
                                    << "_.._etc_passwd";
        // Once the leading dots are dropped nothing is left, so the fallback word is used, as it
        // is for empty text.
        QTest::newRow("dots only") << ".."
                                   << "device";
        QTest::newRow("empty") << ""
                               << "device";
        // The letter after \x01 is Cyrillic and a single QChar after fromUtf8, so it gives one
        // underscore. The seven characters after b therefore give seven.
        QTest::newRow("control and non-ASCII") << QString::fromUtf8("a\nb\x01с/\\:*?") << "a_b_______";
        QTest::newRow("long") << QString(300, QLatin1Char('x')) << QString(40, QLatin1Char('x'));
    }
    void fileNamePart()
    {
        QFETCH(QString, device);
        QFETCH(QString, part);
        QCOMPARE(CurveBackups::fileNamePart(device), part);
        QTemporaryDir dir;
        // A real save with the same text shows that the file lands directly in the folder,
        // whatever the device calls itself.
        const QString path = CurveBackups(dir.path()).save({{1, 1}, {2, 2}}, device);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    }

    // The device's own text comes back as one bounded line.
    void deviceTextBounded()
    {
        QTemporaryDir dir;
        CurveBackups backups(dir.path());
        // The newline and the tab must not survive as such, and the 500 letters push the text far
        // over the limit checked below.
        QVERIFY(!backups.save({{1, 1}, {2, 2}}, "line one\nline two\t" + QString(500, QLatin1Char('y'))).isEmpty());
        const QString device = CurveBackups::deviceOf(backups.list().first().path);
        QVERIFY(!device.contains('\n'));
        QVERIFY(device.startsWith("line one line two"));
        // This limit is wider than the 40 characters allowed in the file name.
        QVERIFY(device.size() <= 120);
    }

    void unwritableFolder()
    {
        QTemporaryDir dir;
        // A plain file sits where the parent folder would have to be, so the folder cannot be
        // created. Unlike removed write permission, this also stops a test run as root.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A failed save reports itself by returning an empty path.
        QCOMPARE(CurveBackups(dir.filePath("file/backups")).save({{1, 1}, {2, 2}}, "d"), QString());
    }

    void compare_data()
    {
        QTest::addColumn<Points>("readPoints");
        QTest::addColumn<Segments>("readSegments");
        // The index of the first point that differs, counted from 0, or -1 when the curves agree.
        QTest::addColumn<int>("first");
        const Points p{{10, 1000}, {40, 2000}, {90, 3000}};
        // The first segment has a seventh decimal that six-decimal text cannot carry: 12.3456784
        // comes back as 12.345678 and must still count as equal.
        const Segments s{{1000, 12.3456784, -0.1234564, 0.0012344}, {2000, 1, 2, 3}, {3000, 0, 0, 0}};
        QTest::newRow("as sent, rounded")
            << p << Segments{{1000, 12.345678, -0.123456, 0.001234}, {2000, 1, 2, 3}, {3000, 0, 0, 0}} << -1;
        // Off by 0.00001, which is more than rounding to six decimals can explain, so it must be
        // reported.
        QTest::newRow("one coefficient off") << p << Segments{s.at(0), {2000, 1, 2.00001, 3}, s.at(2)} << 1;
        QTest::newRow("duty off") << Points{{10, 1000}, {41, 2000}, {90, 3000}} << s << 1;
        // With a shorter or longer list the index is the first position that only one side has: 2
        // when two of three points came back, 3 when a fourth was added.
        QTest::newRow("a point missing") << p.mid(0, 2) << s.mid(0, 2) << 2;
        QTest::newRow("an extra point") << (p + Points{{95, 1}}) << (s + Segments{{1, 0, 0, 0}}) << 3;
        // NaN compares false with everything, so a check that only asks whether the gap is too
        // large would let it pass.
        QTest::newRow("not a number") << p << Segments{{qQNaN(), 0, 0, 0}, s.at(1), s.at(2)} << 0;
    }
    void compare()
    {
        QFETCH(Points, readPoints);
        QFETCH(Segments, readSegments);
        QFETCH(int, first);
        // The curve as sent, which must stay identical to the one the rows in compare_data are
        // built from.
        const Points p{{10, 1000}, {40, 2000}, {90, 3000}};
        const Segments s{{1000, 12.3456784, -0.1234564, 0.0012344}, {2000, 1, 2, 3}, {3000, 0, 0, 0}};
        QCOMPARE(firstCurveDifference(p, s, readPoints, readSegments), first);
    }
};

TACHRA2_CORE_TEST_MAIN(TestCurveBackups)
#include "tst_curvebackups.moc"
