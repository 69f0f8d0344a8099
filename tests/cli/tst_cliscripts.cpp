// What a flashing script needs of tachra2-cli, against the simulators: a
// launch on its own, a dry run that erases nothing, JSON Lines with the
// state the unit is left in, the wait for the fan emulator after the
// launch, the trace and the silence, the firmware class, and the language.
#include "clirun.h"
#include "mkdfu.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <memory>

using namespace clitest;

// Starts tachra2-cli as a separate process against simulated hardware and judges it by exit
// status, output and the state left in the simulator. A test usually takes a row from its _data
// function, describes the USB bootloaders in an environment string, adds a FanSim or a Simulator
// on a serial line where one is needed, and calls run(). What reached the device is then read from
// the dump folder or from the fan's log, not taken from the program's word. The small helpers draw
// their paths from one temporary directory and one counter, so runs do not share files.
class TestCliScripts : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Counts up across logs, packages and dump folders alike and is raised before use, so a log, a
    // package and a dump asked for in turn are fan1.log, fw2.dfu and dump3. No number comes back
    // during the life of the object.
    int files = 0;

    QString nextLog() { return dir.filePath(QStringLiteral("fan%1.log").arg(++files)); }
    // Tests lean on these defaults: 3001 bytes fit a capacity of 8192 but not one of 2048, a
    // failure at 1500 falls inside the image, and the JSON output shows the board as 0x00001234.
    // The 3.3 in the description is the version that wait() expects the fan emulator to report.
    // Change a default and the expected texts must follow.
    QString package(const QString &description = QStringLiteral("Fan emulator 3.3"), int bytes = 3001,
                    quint32 board = 0x1234)
    {
        const QString path = dir.filePath(QStringLiteral("fw%1.dfu").arg(++files));
        writeFile(path, mkdfu::buildFirmwarePackage(QByteArray(bytes, 'p'), board, description));
        return path;
    }
    // Creates the folder before returning its path. A run with a folder of its own leaves a state
    // there that cannot be mistaken for that of an earlier run.
    QString dumpFolder()
    {
        const QString path = dir.filePath(QStringLiteral("dump%1").arg(++files));
        QDir().mkpath(path);
        return path;
    }
    // All or nothing: one line that is not a JSON object empties the whole list. Two good lines
    // around a stray sentence give no objects rather than two, so the caller's single isEmpty()
    // check catches both silence and stray text.
    static QList<QJsonObject> jsonLines(const QString &out)
    {
        QList<QJsonObject> objects;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
            // Parsing alone is not enough, since an array on a line of its own is valid JSON too.
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                return {};
            objects << doc.object();
        }
        return objects;
    }

private slots:
    // Qt Test calls this before each data row as well as each plain test, so a language stored by
    // one row cannot decide the output of the next.
    void init() { tachra2test::freshSettings(); }

    // An empty device string puts no bootloader on USB. In the rs485 row the bootloader is on the
    // serial line instead; in the last row there is none anywhere, and the launch must fail with
    // status 1.
    void launch_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("status");
        QTest::newRow("usb") << "usb"
                             << "capacity=8192" << 0;
        QTest::newRow("rs485") << "rs485"
                               << "" << 0;
        QTest::newRow("no bootloader") << "usb"
                                       << "" << 1;
    }
    void launch()
    {
        QFETCH(QString, transport);
        QFETCH(QString, device);
        QFETCH(int, status);
        const QString dump = dumpFolder();
        std::unique_ptr<Simulator> line;
        QStringList args{"launch"};
        QProcessEnvironment env = environment(device, dump);
        // A prefix, not a file: the simulator is given this name, and its state is read back below
        // from the same name with .state added.
        const QString lineMemory = dump + QStringLiteral("/line");
        if (transport == QLatin1String("rs485")) {
            // The simulator has to exist before the arguments are complete, because the port to
            // pass is only known from its path(). The address must be the same on both sides, here
            // 16.
            line.reset(new Simulator({"uart-boot", "--address", "16", "--dump", lineMemory}));
            args << "--transport"
                 << "rs485"
                 << "--port" << line->path() << "--address"
                 << "16";
        }
        const Run r = run(args, env);
        QCOMPARE(r.status, status);
        // Only the end of the error text is compared, so lines before it do not matter. The row
        // stops here, as there is no device whose state could be checked.
        if (status != 0) {
            QVERIFY2(r.err.endsWith(QLatin1String("tachra2-cli: No DFU capable USB device available\n")),
                     qPrintable(r.err));
            return;
        }
        QCOMPARE(r.out, QStringLiteral("The firmware has been launched.\n"));
        // The simulator is ended before its state file is read, so the comparison sees what is
        // left once it is gone. In the USB row the pointer is empty and this does nothing.
        line.reset();
        // Both transports must show the same result in their own record: no erase of either kind,
        // and a restart value of 5.
        if (transport == QLatin1String("rs485"))
            QCOMPARE(readFile(lineMemory + QStringLiteral(".state")),
                     QByteArray("erases 0\nconfigerases 0\nrestart 5\n"));
        else
            QCOMPARE(dumpedState(dump), state(0, 0, "5"));
    }

    // A dry run finds the device, checks the package and erases nothing.
    void dryRun_data()
    {
        // The package has 3001 bytes, so 8192 passes and 2048 is refused with status 2. The last
        // column is the state expected afterwards: the erase counts stay at zero in each row, and
        // only the row that goes through the fan emulator leaves a restart.
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("throughFan");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("usbState");
        QTest::newRow("fits") << "capacity=8192" << false << 0 << state(0, 0, "");
        QTest::newRow("too big") << "capacity=2048" << false << 2 << state(0, 0, "");
        // Sent into its bootloader to be asked, and started again.
        QTest::newRow("fits, through the fan emulator") << "capacity=8192" << true << 0 << state(0, 0, "5");
    }
    void dryRun()
    {
        QFETCH(QString, device);
        QFETCH(bool, throughFan);
        QFETCH(int, status);
        QFETCH(QByteArray, usbState);
        // The fan emulator runs in each row, but its port goes into the arguments only with
        // throughFan. In the other rows an empty log proves that a dry run does not talk to a fan
        // emulator it was not pointed at.
        FanSim fan(nextLog(), {});
        const QString dump = dumpFolder();
        QStringList args{"flash", package(), "--dry-run"};
        if (throughFan)
            args << "--port" << fan.port();
        const Run r = run(args, listed(fan.port(), device, dump));
        QCOMPARE(r.status, status);
        // For the row through the fan emulator the restart matters as much as the missing erase:
        // without it the dry run would leave the unit in its bootloader, which is a change.
        QCOMPARE(dumpedState(dump), usbState);
        // The whole log is compared, so a further command after the identification and the
        // hand-over would fail the test too.
        QCOMPARE(fan.lines(), throughFan ? QStringList({"I", "D"}) : QStringList());
        if (status == 0)
            QVERIFY2(r.out.contains(QStringLiteral("Dry run: Fan emulator 3.3 (%1 bytes) fits Fan emulator boot S; "
                                                   "the flash would erase the old firmware, write the new one and "
                                                   "launch it. Nothing has been changed.\n")
                                        .arg(3001)),
                     qPrintable(r.out));
        else
            QVERIFY2(r.err.contains(QLatin1String("bigger than the maximum amount of space available")),
                     qPrintable(r.err));
    }

    // Every line on standard output is JSON; the last one tells the state.
    void json_data()
    {
        // The rows walk through the places where a flash can end. Board 0x9999 does not match the
        // package's 0x1234, so it is refused before any phase is reported. With failat=1500 the
        // erase is over and the write of 3001 bytes has begun, so both phases appear, the launch
        // does not, and the status is 3 instead of 2.
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("finalState");
        QTest::addColumn<QStringList>("phases");
        QTest::newRow("launched") << "capacity=8192" << QStringList() << 0 << "launched"
                                  << QStringList{"erase", "write", "launch"};
        QTest::newRow("written, not launched") << "capacity=8192" << QStringList{"--no-launch"} << 0
                                               << "written-not-launched" << QStringList{"erase", "write"};
        QTest::newRow("refused before the erase")
            << "capacity=8192,board=0x9999" << QStringList() << 2 << "old-firmware-intact" << QStringList();
        QTest::newRow("erased, then failed") << "capacity=8192,failat=1500" << QStringList() << 3
                                             << "bootloader-incomplete" << QStringList{"erase", "write"};
    }
    void json()
    {
        QFETCH(QString, device);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, finalState);
        QFETCH(QStringList, phases);
        const QString dump = dumpFolder();
        const Run r = run(QStringList{"flash", package(), "--yes", "--json"} + options, environment(device, dump));
        QCOMPARE(r.status, status);
        const QList<QJsonObject> lines = jsonLines(r.out);
        QVERIFY2(!lines.isEmpty(), qPrintable(r.out));
        // The last line is the summary and the ones before it are progress. Image and device are
        // checked in each row, so a refused or failed flash has to name them as well.
        const QJsonObject last = lines.last();
        QCOMPARE(last.value("state").toString(), finalState);
        QCOMPARE(last.value("image").toObject().value("bytes").toInt(), 3001);
        QCOMPARE(last.value("image").toObject().value("board").toString(), QStringLiteral("0x00001234"));
        QCOMPARE(last.value("device").toObject().value("bootloader").toString(), QStringLiteral("Fan emulator boot S"));
        QVERIFY(last.value("seconds").toDouble() >= 0);
        // Builds the list of phases from the changes between neighbouring lines. A phase that came
        // back would be added again, so erase, write, erase gives three entries and does not match
        // the expected two.
        QStringList seen;
        int lastPercent = -1;
        QString lastPhase;
        for (const QJsonObject &o : lines.mid(0, lines.size() - 1)) {
            const QString phase = o.value("phase").toString();
            // The default of -1 makes a missing or non-numeric percent fail the range check; with
            // the usual default of 0 it would pass as a valid value. The bytes below are read the
            // same way.
            const int percent = o.value("percent").toInt(-1);
            QVERIFY(percent >= 0 && percent <= 100);
            QVERIFY(o.value("bytes").toDouble(-1) >= 0);
            // Percent may not fall within a phase, but may start over with the next one: write at
            // 100 followed by launch at 0 is fine, write at 60 followed by write at 50 is not.
            if (phase == lastPhase)
                QVERIFY(percent >= lastPercent);
            else
                seen << phase;
            lastPhase = phase;
            lastPercent = percent;
        }
        QCOMPARE(seen, phases);
        // The line before the summary must be the finished launch. Whole objects are compared, so
        // an extra key fails here just like a wrong value.
        if (finalState == QLatin1String("launched"))
            QCOMPARE(lines.at(lines.size() - 2), (QJsonObject{{"phase", "launch"}, {"percent", 100}, {"bytes", 3001}}));
    }

    // The fan emulator comes back after the launch with the package's
    // version, with another one, or not at all.
    void wait_data()
    {
        // The package's description says 3.3, so a fan emulator back with 3.3 succeeds and one
        // with 3.4 gives status 1. Without --relaunch it stays away and the wait runs out. The @
        // stands for the port, which is not known until the simulator runs.
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("comes back") << QStringList{"--relaunch", "300", "--relaunch-version", "3.3"} << 0 << "";
        QTest::newRow("another version")
            << QStringList{"--relaunch", "300", "--relaunch-version", "3.4"} << 1
            << "tachra2-cli: The fan emulator reports firmware 3.4Z, the package is 3.3.\n";
        QTest::newRow("never") << QStringList() << 1
                               << "tachra2-cli: The fan emulator did not come back on @ within 20 seconds.\n";
    }
    void wait()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(int, status);
        QFETCH(QString, err);
        FanSim fan(nextLog(), simOptions);
        const QString dump = dumpFolder();
        // The limit given to run() has to stay well above the 20 seconds the program itself waits,
        // or the last row would be cut off before it could print its error.
        const Run r = run({"flash", package(), "--port", fan.port(), "--yes", "--wait"},
                          listed(fan.port(), "capacity=8192", dump), 90000);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.endsWith(QString(err).replace(QLatin1Char('@'), fan.port())), qPrintable(r.err));
        // Checked in the failing rows too: status 1 speaks of the wait alone, while the firmware
        // has been erased once, written and launched all the same.
        QCOMPARE(dumpedState(dump), state(1, 0, "5"));
        // Only the start of the log is fixed. What follows the hand-over depends on the row, as
        // the fan emulator may come back and be asked again.
        QCOMPARE(fan.lines().mid(0, 2), (QStringList{"I", "D"}));
        if (status == 0)
            QVERIFY2(r.out.endsWith(QLatin1String("The fan emulator is back with firmware 3.3Z.\n")),
                     qPrintable(r.out));
    }

    // The expected texts are beginnings of trace lines, matched with startsWith(). That is why the
    // report entries stop at 0x: the digits that follow are left open.
    void verboseTrace_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("serial") << "status"
                                << QStringList{"tachra2.serial > I",
                                               "tachra2.serial < INorvane Tachra2 fan emulator 3.2Z",
                                               "tachra2.serial > t", "tachra2.serial < r1875"};
        QTest::newRow("usb") << "flash"
                             << QStringList{"tachra2.usb get feature report 0x", "tachra2.usb output report 0x",
                                            "tachra2.flash erase 3001 bytes",
                                            "tachra2.flash image of 3001 bytes "
                                            "written"};
    }
    void verboseTrace()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, expected);
        FanSim fan(nextLog(), {});
        // --verbose stands before the command in one case and after it in the other, so both
        // places have to be accepted.
        const QStringList args = command == QLatin1String("status")
                                     ? QStringList{"--verbose", "status", "--port", fan.port()}
                                     : QStringList{"flash", package(), "--yes", "--verbose"};
        const Run r = run(args, listed(fan.port(), "capacity=8192", dumpFolder()));
        QCOMPARE(r.status, 0);
        // Takes the time stamp off and keeps the rest from the category on, so a stamped line
        // yields, for example, "tachra2.serial > I". The stamp needs milliseconds and a numeric
        // offset from UTC; a line ending its time in Z would not match and would not count as
        // trace.
        const QRegularExpression stamp(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d (tachra2\\.\\w+ .*)$"));
        QStringList traced;
        for (const QString &line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = stamp.match(line);
            if (m.hasMatch())
                traced << m.captured(1);
        }
        // Each expected beginning has to turn up somewhere; order, repeats and further trace lines
        // are left open. On failure the full error output is shown.
        for (const QString &e : expected)
            QVERIFY2(std::any_of(traced.begin(), traced.end(), [&](const QString &t) { return t.startsWith(e); }),
                     qPrintable(e + QStringLiteral(" not in:\n") + r.err));
        // Without --verbose: no trace at all.
        QStringList quietArgs = args;
        // The same command again with nothing but the switch taken out. Its status is checked
        // first, so the silence cannot come from a run that failed early.
        quietArgs.removeAll(QStringLiteral("--verbose"));
        const Run plain = run(quietArgs, listed(fan.port(), "capacity=8192", dumpFolder()));
        QCOMPARE(plain.status, 0);
        QVERIFY2(!plain.err.contains(QLatin1String("tachra2.")), qPrintable(plain.err));
    }

    void quiet_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("success") << "capacity=8192" << 0 << "";
        QTest::newRow("failure") << "capacity=8192,failat=1500" << 3 << "";
    }
    // --quiet drops progress and success messages but not the errors: a failed flash must still
    // end with the advice to flash again, as the unit has no complete firmware by then.
    void quiet()
    {
        QFETCH(QString, device);
        QFETCH(int, status);
        const Run r = run({"--quiet", "flash", package(), "--yes"}, environment(device, dumpFolder()));
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, QString());
        if (status == 0) {
            QCOMPARE(r.err, QString());
            return;
        }
        // Errors, and nothing else.
        for (const QString &line : r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith(QLatin1String("tachra2-cli: ")), qPrintable(r.err));
        QVERIFY(r.err.endsWith(QLatin1String("flash it again.\n")));
    }

    // --serial that no bootloader has: those present are named.
    void serialNotPresent_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("dfu list") << QStringList{"dfu", "list", "--serial", "NOPE"};
        QTest::newRow("flash") << QStringList{"flash", "@", "--yes", "--serial", "NOPE"};
    }
    void serialNotPresent()
    {
        QFETCH(QStringList, command);
        // The package cannot be named in the row itself, so @ marks its place. The row without an
        // @ passes through unchanged.
        command.replaceInStrings(QStringLiteral("@"), package());
        const QString dump = dumpFolder();
        // Semicolons part the bootloaders and commas the properties of one. Their order decides
        // the paths, so A1 is expected at 1-1 and B2 at 1-2.
        const Run r = run(command, environment("capacity=8192,serial=A1;capacity=8192,serial=B2", dump));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: No bootloader has the serial number NOPE; connected are:\n"
                                       "tachra2-cli:   --path 1-1  --serial A1  (PX DFU, Fan emulator boot S)\n"
                                       "tachra2-cli:   --path 1-2  --serial B2  (PX DFU, Fan emulator boot S)\n"));
        // Even with --yes the wrong serial number must not fall back on one of the bootloaders
        // present: nothing is erased and nothing restarted.
        QCOMPARE(dumpedState(dump), state(0, 0, ""));
    }

    // A bootloader whose hidraw node is closed to the user is listed as
    // such, with the advice, and the listing fails.
    void listNoPermission()
    {
        // Only the first bootloader is closed. The second must still be listed in full, so one
        // that cannot be opened does not end the listing, although it does turn the status to 1.
        const QString devices = QStringLiteral("capacity=8192,serial=A1,hidclosed=1;capacity=8192,serial=B2");
        const Run text = run({"dfu", "list"}, environment(devices));
        QCOMPARE(text.status, 1);
        QCOMPARE(text.out, QStringLiteral("1-1  0483:5750  A1  PX DFU  no permission  version 2.00\n"
                                          "1-2  0483:5750  B2  PX DFU  Fan emulator boot S  version 2.00, board "
                                          "0x00001234, 8192 bytes free\n"));
        QVERIFY2(text.err.startsWith(QLatin1String("tachra2-cli: A Norvane bootloader is connected, but you have no "
                                                   "permission to open ")),
                 qPrintable(text.err));
        const Run json = run({"dfu", "list", "--json"}, environment(devices));
        QCOMPARE(json.status, 1);
        // Both bootloaders stay in the array. The problem key is there only for the closed one;
        // for the other it has to be absent, not merely empty, so a script can test for the key.
        const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toObject().value("problem").toString(), QStringLiteral("no permission"));
        QVERIFY(!list.at(1).toObject().contains("problem"));
    }

    void statusFirmwareClass_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("firmwareClass");
        // Only a firmware that is too old makes status fail. An update that is merely recommended
        // keeps status 0, so a script has to read firmwareClass to notice it.
        QTest::newRow("too old") << "1.9" << 1 << "too-old";
        QTest::newRow("supported") << "2.4" << 0 << "supported";
        QTest::newRow("update recommended") << "3.1" << 0 << "update-recommended";
        QTest::newRow("current") << "3.2" << 0 << "current";
    }
    void statusFirmwareClass()
    {
        QFETCH(QString, version);
        QFETCH(int, status);
        QFETCH(QString, firmwareClass);
        FanSim fan(nextLog(), {"--version", version});
        const Run r = run({"status", "--port", fan.port(), "--json"});
        QCOMPARE(r.status, status);
        // The JSON is expected in full also when the status is 1; the complaint goes to standard
        // error, which must be empty in the other rows. The simulator is given 1.9 and the program
        // reports 1.9Z.
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value("firmwareClass").toString(), firmwareClass);
        QCOMPARE(o.value("firmware").toString(), version + QLatin1Char('Z'));
        QCOMPARE(o.value("port").toString(), fan.port());
        QCOMPARE(r.err.isEmpty(), status == 0);
    }

    // Listing the bootloaders of a line, and launching one, only read the
    // settings: the line settings stored stay as they were, none are added.
    void lineCommandsLeaveTheSettings_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("dfu list") << QStringList{"dfu", "list"};
        QTest::newRow("launch") << QStringList{"launch"};
    }
    void lineCommandsLeaveTheSettings()
    {
        QFETCH(QStringList, command);
        Simulator line({"uart-boot", "--address", "16", "--descr", "Line boot S"});
        QSettings before;
        before.setValue(settingskeys::Language, QStringLiteral("en"));
        // Writes the file out now. The program is another process and shares nothing with this
        // object but the file, whose bytes are also what is compared afterwards.
        before.sync();
        const QString file = before.fileName();
        const QByteArray stored = readFile(file);
        const Run r = run(command + QStringList{"--transport", "rs485", "--port", line.path(), "--address", "16"});
        QCOMPARE(r.status, 0);
        // A comparison of bytes, not of single keys, so an added key shows up as surely as a
        // changed one.
        QCOMPARE(readFile(file), stored);
    }

    // The README's bench script, as it stands, against a fan emulator named
    // by its device path: only the port and the length of the log change.
    void readmeBenchScript()
    {
        const QString readme = QString::fromUtf8(readFile(QStringLiteral(TACHRA2_SOURCE_DIR "/README.md")));
        const int section = readme.indexOf(QLatin1String("### tachra2-cli"));
        QVERIFY(section >= 0);
        const int begin = readme.indexOf(QLatin1String("```sh\n"), section);
        // The search starts past the three backticks of the opening fence, or it would find that
        // fence again. The fence line has 6 characters, so with begin at 100 and end at 400 the
        // script is the 294 characters from 106 on.
        const int end = readme.indexOf(QLatin1String("```"), begin + 5);
        QVERIFY(begin >= 0 && end > begin);
        QString script = readme.mid(begin + 6, end - begin - 6);
        FanSim fan(nextLog(), {"--relaunch", "300", "--relaunch-version", "3.3"});
        // replace() does nothing when the text is not found. Without the checks a reworded README
        // would send the script to a real port, or leave it taking 600 samples.
        QVERIFY(script.contains(QLatin1String("port=/dev/ttyACM0\n")));
        script.replace(QLatin1String("port=/dev/ttyACM0\n"), QStringLiteral("port=%1\n").arg(fan.port()));
        QVERIFY(script.contains(QLatin1String("--count 600")));
        script.replace(QLatin1String("--count 600"), QLatin1String("--count 2"));

        QTemporaryDir bench;
        // The program is linked into the working directory, and PATH below starts with that
        // directory, so a bare tachra2-cli in the script means the one under test and not an
        // installed one.
        QVERIFY(QFile::link(QStringLiteral(TACHRA2_CLI), bench.filePath(QStringLiteral("tachra2-cli"))));
        QVERIFY(writeFile(bench.filePath(QStringLiteral("fan-3.3.dfu")),
                          mkdfu::buildFirmwarePackage(QByteArray(2000, 'n'), 0x1234, QStringLiteral("Fan 3.3"))));
        QVERIFY(writeFile(bench.filePath(QStringLiteral("bench.fancfg")), "10,1000\n50,3000\n90,5000\n"));
        QVERIFY(writeFile(bench.filePath(QStringLiteral("bench.sh")), script.toUtf8()));
        QProcessEnvironment env = environment("capacity=8192");
        env.insert(QStringLiteral("PATH"), bench.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(bench.path());
        p.start(QStringLiteral("sh"), {QStringLiteral("bench.sh")});
        const Run r = finish(p, 120000);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Each run has a bus of its own: the flash is seen in what it said.
        QVERIFY2(r.out.contains(QLatin1String("The new firmware has been launched.\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QLatin1String("The fan emulator is back with firmware 3.3Z.\n")), qPrintable(r.out));
        const QStringList logs = QDir(bench.path()).entryList({QStringLiteral("run-*.csv")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        // Two samples were asked for and the file has three line ends, one line more than the
        // samples.
        QCOMPARE(readFile(bench.filePath(logs.first())).count('\n'), 3);
        // The curve went on the device after the flash, and was verified.
        const QStringList lines = fan.lines();
        // indexOf() gives -1 when there is no hand-over and 0 when it is the first command; both
        // fail. The A is searched for from that place on, so one sent before the flash does not
        // count, and a missing one gives -1 and fails too.
        const int handOver = lines.indexOf(QLatin1String("D"));
        QVERIFY(handOver > 0);
        QVERIFY(lines.indexOf(QLatin1String("A"), handOver) > handOver);
        QVERIFY2(r.out.contains(QLatin1String("Config written\n")), qPrintable(r.out));
    }

    // The rows fix the order of precedence: --lang, then LANG, then the stored setting, which
    // counts only when LANG is C. The heading over the commands in the help tells which language
    // won.
    void language_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("commands");
        QTest::newRow("LANG") << "ru_RU.UTF-8"
                              << "" << QStringList() << "Команды:";
        QTest::newRow("LANG over the console's setting") << "en_US.UTF-8"
                                                         << "ru_RU" << QStringList() << "Commands:";
        QTest::newRow("the setting when LANG is C") << "C.UTF-8"
                                                    << "ru_RU" << QStringList() << "Команды:";
        QTest::newRow("--lang over LANG") << "en_US.UTF-8"
                                          << "" << QStringList{"--lang", "ru"} << "Команды:";
    }
    void language()
    {
        QFETCH(QString, lang);
        QFETCH(QString, stored);
        QFETCH(QStringList, options);
        QFETCH(QString, commands);
        if (!stored.isEmpty()) {
            // Both temporary objects work on the same store. The sync puts the value on disk
            // before the program starts and reads it.
            QSettings().setValue(settingskeys::Language, stored);
            QSettings().sync();
        }
        QProcessEnvironment env = environment();
        // Both variables outrank LANG in the locale rules, so if they were inherited from the
        // shell that runs the tests, they would decide the language instead of the row.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), lang);
        const Run r = run(options + QStringList{"--help"}, env);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(commands), qPrintable(r.out));
    }
};

// The include after it has to stay at the end: the class with Q_OBJECT is defined in a source
// file, and the code moc generates for it needs that definition above.
TACHRA2_TEST_MAIN(TestCliScripts)
#include "tst_cliscripts.moc"
