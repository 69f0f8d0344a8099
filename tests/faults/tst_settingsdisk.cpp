// The settings file on a full disk: a failed save is told once, and a file
// that came out empty is put back from the copy of the last good one.
#include "boxanswerer.h"
#include "fulldisk.h"
#include "settingskeys.h"
#include "settingsreport.h"
#include "settingsstore.h"
#include "startupoptions.h"
#include "testfiles.h"
#include "testmain.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QSettings>

using tachra2test::bytesOf;
using tachra2test::writeBytes;

namespace {

// The settings of every QSettings made from now on live under folder.
void settingsIn(const QString &folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString confIn(const QString &folder)
{
    return folder + QStringLiteral("/Norvane/Tachra2.conf");
}

const QByteArray goodSettings = "[RS485]\nPort=/dev/ttyUSB7\nBaud=57600\n\n[UI]\nLanguage=ru\n";

struct Program
{
    QProcess process;
    QString err;

    void start(const QString &exe, const QStringList &args, const QString &configHome)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("XDG_DATA_HOME"), configHome + QStringLiteral("/data"));
        env.insert(QStringLiteral("TACHRA2_EXTRA_PORTS"), QString());
        process.setProcessEnvironment(env);
        process.start(exe, args);
    }
    bool stderrHas(const QString &text, int ms = 20000)
    {
        return QTest::qWaitFor(
            [&] {
                err += QString::fromLocal8Bit(process.readAllStandardError());
                return err.contains(text);
            },
            ms);
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

class TestSettingsDisk : public QObject
{
    Q_OBJECT
    QList<settingsstore::Failure> told;

private slots:
    void init()
    {
        settingsstore::resetReported();
        told.clear();
        settingsstore::setReporter([this](const settingsstore::Failure &f) { told << f; });
    }
    void cleanup()
    {
        settingsIn(tachra2test::configFolder());
        settingsstore::setReporter({});
    }

    // "--lang ru" on a full disk: a box says so, once, and the file keeps
    // what it held.
    void languageOnFullDisk()
    {
        tachra2test::FullDisk disk;
        TACHRA2_MOUNT_FULL_DISK(disk);
        settingsIn(disk.path());
        QVERIFY(settingsstore::store(settingskeys::Language, QStringLiteral("en")));
        const QString conf = confIn(disk.path());
        const QByteArray before = bytesOf(conf);
        QVERIFY(before.contains("Language=en"));
        QVERIFY(disk.fill());

        reportSettingsInBoxes();
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        QCommandLineParser parser;
        registerStartupOptions(parser);
        QVERIFY(parser.parse({"tachra2", "--lang", "ru"}));
        applyStartupOptions(parser);
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().title, QString("Settings"));
        QCOMPARE(boxes.last().text, QString("The settings could not be saved to %1: No space left on device\n"
                                            "Changes made now will be lost when the program ends.")
                                        .arg(conf));
        QCOMPARE(boxes.last().textFormat, Qt::PlainText);

        // Told once: the next failing save stays quiet.
        QVERIFY(!settingsstore::store(settingskeys::Port, QStringLiteral("/dev/ttyACM0")));
        bool later = false;
        QTimer::singleShot(0, this, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(bytesOf(conf), before);
    }

    // The real program, started from a terminal on a full disk.
    void realProgramOnFullDisk()
    {
        tachra2test::FullDisk disk;
        TACHRA2_MOUNT_FULL_DISK(disk);
        QVERIFY(QDir().mkpath(disk.filePath("config")));
        QVERIFY(disk.fill());
        Program p;
        p.start(QStringLiteral(TACHRA2_EXECUTABLE), {"--lang", "ru"}, disk.filePath("config"));
        QVERIFY(p.process.waitForStarted());
        QVERIFY2(p.stderrHas(QString("Tachra2: The settings could not be saved to %1: No space left on device")
                                 .arg(confIn(disk.filePath("config")))),
                 qPrintable(p.err));
        QCOMPARE(p.process.state(), QProcess::Running);
    }

    // One free page: Qt's own save takes it for its lock and then writes an
    // empty file over the settings while reporting success.
    void emptiedBySave()
    {
        tachra2test::FullDisk disk;
        TACHRA2_MOUNT_FULL_DISK(disk);
        settingsIn(disk.path());
        {
            QSettings s;
            s.setValue(settingskeys::Language, QStringLiteral("ru"));
            s.setValue(settingskeys::rs485Key(settingskeys::line::Port), QStringLiteral("/dev/ttyUSB7"));
            QVERIFY(settingsstore::sync(s));
        }
        const QString conf = confIn(disk.path());
        const QByteArray good = bytesOf(conf);
        QCOMPARE(bytesOf(settingsstore::backupPath(conf)), good);
        QVERIFY(writeBytes(disk.filePath("spare"), "x"));
        QVERIFY(disk.fill());
        QVERIFY(QFile::remove(disk.filePath("spare")));

        QSettings s;
        s.setValue(QStringLiteral("UI/Geometry"), QByteArray(600, 'g'));
        QVERIFY(!settingsstore::sync(s));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().kind, settingsstore::Failure::NotSaved);
        QCOMPARE(told.first().path, conf);
        // Qt's lock file is gone again by now, so no trial write can show the
        // full disk; the reason says what was seen.
        QCOMPARE(told.first().reason, QString("the file came out empty; the disk may be full"));
        // The last good state is back in place, and its copy untouched.
        QCOMPARE(bytesOf(conf), good);
        QCOMPARE(bytesOf(settingsstore::backupPath(conf)), good);
    }

    // The copy cannot be put back on a full disk: the command line says so
    // and goes on with what it has.
    void restoreOnFullDisk()
    {
        tachra2test::FullDisk disk;
        TACHRA2_MOUNT_FULL_DISK(disk);
        const QString conf = confIn(disk.filePath("config"));
        QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
        QVERIFY(writeBytes(conf, QByteArray()));
        QVERIFY(writeBytes(settingsstore::backupPath(conf), goodSettings));
        QVERIFY(disk.fill());
        Program p;
        p.start(QStringLiteral(TACHRA2_CLI), {"--version"}, disk.filePath("config"));
        QVERIFY(p.process.waitForFinished(20000));
        QCOMPARE(p.process.exitCode(), 0);
        const QString err = QString::fromUtf8(p.process.readAllStandardError());
        QVERIFY2(err.contains(QString("tachra2-cli: The settings file %1 is damaged and could not be restored from "
                                      "its copy: No space left on device")
                                  .arg(conf)),
                 qPrintable(err));
        QCOMPARE(bytesOf(conf), QByteArray());
        QCOMPARE(bytesOf(settingsstore::backupPath(conf)), goodSettings);
    }

    // Settings cleared on purpose stay cleared: no copy brings them back.
    void clearedStaysCleared()
    {
        QTemporaryDir home;
        settingsIn(home.path());
        QVERIFY(settingsstore::store(settingskeys::Language, QStringLiteral("ru")));
        const QString conf = confIn(home.path());
        QVERIFY(QFile::exists(settingsstore::backupPath(conf)));
        QSettings s;
        s.clear();
        QVERIFY(settingsstore::sync(s));
        QVERIFY(!QFile::exists(settingsstore::backupPath(conf)));
        QVERIFY(settingsstore::restoreAtStart());
        QCOMPARE(bytesOf(conf), QByteArray());
        QVERIFY(told.isEmpty());
    }

    // An emptied settings file is put back from its copy when either program
    // starts, before anything is read from it.
    void restoredAtStart_data()
    {
        QTest::addColumn<bool>("cli");
        QTest::newRow("tachra2") << false;
        QTest::newRow("tachra2-cli") << true;
    }
    void restoredAtStart()
    {
        QFETCH(bool, cli);
        QTemporaryDir home;
        const QString conf = confIn(home.path());
        QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
        QVERIFY(writeBytes(conf, QByteArray()));
        QVERIFY(writeBytes(settingsstore::backupPath(conf), goodSettings));
        Program p;
        if (cli) {
            p.start(QStringLiteral(TACHRA2_CLI), {"--help"}, home.path());
            QVERIFY(p.process.waitForFinished(20000));
            QCOMPARE(p.process.exitCode(), 0);
            // The restored language is the one the help speaks.
            const QString out = QString::fromUtf8(p.process.readAllStandardOutput());
            QVERIFY2(out.startsWith(QString::fromUtf8("Использование: tachra2-cli")), qPrintable(out));
        } else {
            p.start(QStringLiteral(TACHRA2_EXECUTABLE), {}, home.path());
            QVERIFY(p.process.waitForStarted());
        }
        QTRY_VERIFY_WITH_TIMEOUT(bytesOf(conf).contains("Port=/dev/ttyUSB7"), 20000);
        const QSettings restored(conf, QSettings::IniFormat);
        QCOMPARE(restored.value(settingskeys::Language).toString(), QString("ru"));
        QCOMPARE(restored.value(settingskeys::rs485Key(settingskeys::line::Baud)).toInt(), 57600);
    }
};

TACHRA2_TEST_MAIN(TestSettingsDisk)
#include "tst_settingsdisk.moc"
