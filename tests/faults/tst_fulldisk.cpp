// Every file the programs write, on a disk that is really full: the old
// file keeps its bytes, no empty file is left behind, and the user is told.
#include "consolerig.h"
#include "curvebackups.h"
#include "fulldisk.h"
#include "presetfile.h"
#include "testfiles.h"
#include "updaterlog.h"

#include <QDir>
#include <QFile>
#include <QTextBrowser>

using Points = QList<CurvePoint>;

using tachra2test::bytesOf;
using tachra2test::writeBytes;

namespace {

// Name and size of every file in the folder.
QStringList listing(const QString &folder)
{
    QStringList out;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &f : files)
        out << QStringLiteral("%1 %2").arg(f.fileName()).arg(f.size());
    return out;
}

const QString noSpace = QStringLiteral("No space left on device");

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT
    const Points table{{15, 900}, {35, 2100}, {60, 3900}, {85, 5200}};
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");

    // Fifty good backups in the folder, the newest a day old.
    static bool fiftyBackups(const QString &folder)
    {
        CurveBackups backups(folder);
        const QDateTime first = QDateTime::currentDateTime().addDays(-1).addSecs(-CurveBackups::kept);
        for (int i = 0; i < CurveBackups::kept; ++i)
            if (backups.save({{10, quint32(800 + i)}, {90, 5000}}, QStringLiteral("Bench fan"), first.addSecs(i))
                    .isEmpty())
                return false;
        return backups.list().size() == CurveBackups::kept;
    }

private slots:
    void init() { tachra2test::freshSettings(); }
    void cleanup() { qputenv("XDG_DATA_HOME", dataHome); }

    // Saved over from the table: the old preset stays whole and a box says why.
    void presetSavedOver()
    {
        tachra2test::FullDisk disk;
        TACHRA2_MOUNT_FULL_DISK(disk);
        ConsoleRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectAndSettle());
        QVERIFY(rig.openConfigPage());
        const QString preset = disk.filePath("bench.fancfg");
        const QByteArray old = PresetFile::serialize({{20, 1000}, {80, 4000}}, QDateTime::currentDateTime());
        QVERIFY(writeBytes(preset, old));
        QVERIFY(disk.fill());

        rig.win->applyPoints(table);
        rig.boxes.chooseFile(preset);
        rig.boxes.press(QMessageBox::Yes); // the dialog's "replace it?"
        rig.boxes.press(QMessageBox::Ok);
        rig.button("tableExportTool")->click();
        QVERIFY(rig.boxes.waitForBoxes(3));
        QCOMPARE(rig.boxes.last().title, QString("Save Preset"));
        QCOMPARE(rig.boxes.last().text, QString("File %1 is not writable: %2").arg(preset, noSpace));
        QCOMPARE(bytesOf(preset), old);
        // Nothing half-written stays beside it.
        QCOMPARE(listing(disk.path()),
                 (QStringList{".fill " + QString::number(QFileInfo(disk.filePath(".fill")).size()),
                              "bench.fancfg " + QString::number(old.size())}));
    }

    // The backup itself: no file, the system's reason, and nothing pruned.
    void backupNotCounted()
    {
        tachra2test::FullDisk disk;
        QString why;
        if (!disk.mount(&why, 512))
            QSKIP(qPrintable(why));
        const QString folder = disk.filePath("backups");
        QVERIFY(fiftyBackups(folder));
        const QStringList before = listing(folder);
        QVERIFY(disk.fill());

        CurveBackups backups(folder);
        QCOMPARE(backups.save(table, "Bench fan"), QString());
        QCOMPARE(backups.errorString(), noSpace);
        QCOMPARE(listing(folder), before);
    }

    // The console's write on a full disk asks as for a folder it cannot
    // write to; either answer leaves the fifty good backups alone.
    void writeAsksWithoutBackup_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("write without a backup") << true;
        QTest::newRow("do not write") << false;
    }
    void writeAsksWithoutBackup()
    {
        QFETCH(bool, goOn);
        tachra2test::FullDisk disk;
        QString why;
        if (!disk.mount(&why, 512))
            QSKIP(qPrintable(why));
        qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
        const QString folder = CurveBackups().folder();
        QVERIFY2(folder.startsWith(disk.path()), qPrintable(folder));
        QVERIFY(fiftyBackups(folder));
        const QStringList before = listing(folder);

        ConsoleRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.connectAndSettle());
        QVERIFY(rig.openConfigPage());
        QVERIFY(disk.fill());
        QSignalSpy written(&rig.dev, &FanDevice::curveWritten);
        rig.win->applyPoints(table);
        rig.boxes.press(goOn ? QMessageBox::Yes : QMessageBox::No);
        rig.button("cfgWriteButton")->click();
        QVERIFY(rig.boxes.waitForBoxes(1));
        const BoxAnswerer::Box asked = rig.boxes.last();
        QCOMPARE(asked.title, QString("Write Config"));
        QCOMPARE(asked.text,
                 QString("The device's curve could not be saved as a backup in %1.\n%2").arg(folder, noSpace));
        QCOMPARE(asked.informativeText, QString("Write without a backup?"));
        QCOMPARE(asked.defaultButton, QString("&No"));
        if (goOn) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.statusMessage(), QString("Config written and verified"), 8000);
            QCOMPARE(written.size(), 1);
        } else {
            QTRY_COMPARE(rig.win->state(), NVTachRA::S_Idle);
            QCOMPARE(written.size(), 0);
            QVERIFY(!rig.messages.contains("Config written and verified"));
        }
        QCOMPARE(rig.boxes.count(), 1);
        QCOMPARE(listing(folder), before);
    }

    // "Save Log…" over an older log: the box names the reason, the old log stays.
    void saveLog()
    {
        tachra2test::FullDisk disk;
        TACHRA2_MOUNT_FULL_DISK(disk);
        const QString path = disk.filePath("flash.txt");
        QVERIFY(writeBytes(path, "the log of yesterday's flash\n"));
        QVERIFY(disk.fill());

        QTextBrowser view;
        UpdaterLog log(&view);
        log.append(QStringLiteral("Erasing") + QString(3000, QLatin1Char('.')));
        log.append(QStringLiteral("Flashing done"));
        view.show();
        BoxAnswerer boxes;
        boxes.chooseFile(path);
        boxes.press(QMessageBox::Yes); // the dialog's "replace it?"
        boxes.press(QMessageBox::Ok);
        log.save();
        QVERIFY(boxes.waitForBoxes(3));
        QCOMPARE(boxes.last().title, QString("Save Log"));
        QCOMPARE(boxes.last().text, QString("The log could not be saved to %1: %2").arg(path, noSpace));
        QCOMPARE(bytesOf(path), QByteArray("the log of yesterday's flash\n"));
    }
};

TACHRA2_TEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
