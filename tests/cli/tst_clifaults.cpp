// tachra2-cli as a production-line script meets it: ports named by path or
// link, nothing touched before the user has said yes, no wait that outlives
// its time-out or a signal, the console's checks on a preset, the console's
// verify, and an output that cannot be written.
#include "clirun.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

using namespace clitest;

// Puts the command line into situations a script can run into and checks that it ends in time,
// with the right status and message, and leaves device and files as they should be. The
// simulator's log shows what reached the fan, and the fake USB bus dumps what its bootloader was
// asked to do. Status 2 stands for a refusal of the input, 1 for a failure while working. The
// helpers hand out numbered paths in one shared temporary folder, so rows do not meet each other's
// files.
class TestCliFaults : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by all the helpers below and raised on each call, so no path is handed out twice
    // within the class.
    int files = 0;

    QString nextLog() { return dir.filePath(QStringLiteral("fan%1.log").arg(++files)); }
    // The number goes in front, as in "3-p.fancfg", so the name and its extension stay intact at
    // the end. outputFileKeptOnFailure() relies on this when it searches for "*old.json*".
    QString file(const QString &name, const QByteArray &contents)
    {
        const QString path = dir.filePath(QStringLiteral("%1-%2").arg(++files).arg(name));
        writeFile(path, contents);
        return path;
    }
    // A symbolic link may point at a path that does not exist; openFailures() uses this for its
    // dangling link.
    QString link(const QString &target)
    {
        const QString path = dir.filePath(QStringLiteral("ttyLink%1").arg(++files));
        QFile::link(target, path);
        return path;
    }
    // The default board matches the fake bootloader; another number makes a package that it
    // refuses. The 1000 bytes fit the capacity of 4096 that the tests give the fake device.
    QString package(quint32 board = 0x1234)
    {
        return file(QStringLiteral("fw.dfu"),
                    mkdfu::buildFirmwarePackage(QByteArray(1000, 'f'), board, QStringLiteral("Fan 3.3")));
    }
    // A new folder for each run, so the state read afterwards cannot stem from an earlier one.
    QString dumpFolder()
    {
        const QString path = dir.filePath(QStringLiteral("dump%1").arg(++files));
        QDir().mkpath(path);
        return path;
    }

private slots:
    void init() { tachra2test::freshSettings(); }

    // Not one of these is in TACHRA2_EXTRA_PORTS: each names the device.
    void portByPath_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("device path") << "path";
        QTest::newRow("symlink") << "link";
        QTest::newRow("link to a link") << "link2";
    }
    void portByPath()
    {
        QFETCH(QString, form);
        FanSim fan(nextLog(), {});
        QString port = fan.port();
        if (form != QLatin1String("path"))
            port = link(port);
        // port already holds the first link here, so the new link points at a link and the program
        // must follow two steps to the pty.
        if (form == QLatin1String("link2"))
            port = link(port);
        // Uses the default environment, from which the extra ports are removed; the path alone has
        // to be enough.
        const Run r = run({"status", "--port", port});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(QLatin1String("Device: Norvane Tachra2 fan emulator 3.2Z\n")), qPrintable(r.out));
        QCOMPARE(fan.lines(), (QStringList{"I", "t", "R", "r"}));
    }

    void rs485LineByLink()
    {
        // A plain Simulator, since this is the serial bootloader and not the fan; it keeps no log
        // here. The address must equal the one passed to "dfu list" below.
        Simulator line({"uart-boot", "--address", "16", "--descr", "Line boot S"});
        const QString port = link(line.path());
        const Run r = run({"dfu", "list", "--transport", "rs485", "--port", port, "--address", "16"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QLatin1String("Line boot S")), qPrintable(r.out));
    }

    // The fan emulator is sent into its bootloader only for a flash that
    // goes ahead; one that the bootloader refuses restarts the old firmware.
    void flashThroughTheFanEmulator_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<quint32>("board");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("usbState");
        QTest::addColumn<QString>("errEnd");
        // A child started by QProcess has a pipe as standard input, so there is nobody to ask. The
        // command must refuse before the fan gets a single line.
        QTest::newRow("not confirmed, no terminal")
            << QStringList() << 0x1234u << 2 << QStringList() << state(0, 0, "")
            << "tachra2-cli: Not confirmed: pass --yes to flash without asking.\n";
        // The fan has already been sent D when the bootloader refuses the board. No erase may
        // happen, but one reboot must, or the device would be left in its bootloader.
        QTest::newRow("package for another board")
            << QStringList{"--yes"} << 0x9999u << 2 << QStringList{"I", "D"} << state(0, 0, "5")
            << "tachra2-cli: Nothing has been erased: the device still holds its old firmware. It has been "
               "restarted into it.\n";
        // One erase and the same kind of reboot as in the refused case; the configuration storage
        // stays untouched.
        QTest::newRow("confirmed") << QStringList{"--yes"} << 0x1234u << 0 << QStringList{"I", "D"} << state(1, 0, "5")
                                   << "";
    }
    void flashThroughTheFanEmulator()
    {
        QFETCH(QStringList, options);
        QFETCH(quint32, board);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, usbState);
        QFETCH(QString, errEnd);
        FanSim fan(nextLog(), {});
        const QString dump = dumpFolder();
        const Run r = run(QStringList{"flash", package(board), "--port", fan.port()} + options,
                          listed(fan.port(), "capacity=4096", dump));
        QCOMPARE(r.status, status);
        // Compared at the end alone, since other messages may come before the final one.
        QVERIFY2(r.err.endsWith(errEnd), qPrintable(r.err));
        QCOMPARE(fan.lines(), lines);
        // Compares erase counts and reboots as one text, so an additional erase or reboot fails as
        // well as a missing one.
        QCOMPARE(dumpedState(dump), usbState);
    }

    void monitorEndsWhenTheDeviceGoesAway()
    {
        // The identification and two polls are answered, then the line
        // hangs up while the monitor waits for its next poll.
        FanSim fan(nextLog(), {"--unplug-after", "7"});
        // The limit of 15 seconds turns a monitor that goes on waiting into status -1.
        const Run r =
            run({"monitor", "--port", fan.port(), "--interval", "1", "--format", "csv"}, listed(fan.port()), 15000);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out.count(QLatin1Char('\n')), 3);
        // One identification and two polls of three commands make 7: nothing more reached the
        // device after the hang-up.
        QCOMPARE(fan.lines().size(), 7);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: The connection to the device was lost\n"));
    }

    void factoryResetRefused()
    {
        // Makes the simulator answer the E command with Eerr, a clear refusal rather than silence.
        FanSim fan(nextLog(), {"--reply", "E=Eerr"});
        const Run r = run({"factory-reset", "--port", fan.port(), "--yes"}, listed(fan.port()), 15000);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err,
                 QStringLiteral("tachra2-cli: Factory reset failed: the device refused the confirmation code\n"));
        QCOMPARE(r.out, QString());
        // The code is sent once; a refusal must not lead to a second try.
        QCOMPARE(fan.lines(), (QStringList{"I", "E7311"}));
    }

    // The device takes up to ten seconds to confirm a reset; a signal ends
    // the wait at once.
    void factoryResetEndsOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void factoryResetEndsOnSignal()
    {
        QFETCH(int, signal);
        // The identification is the one line that gets an answer, so the program is left waiting
        // for the reset to be confirmed.
        FanSim fan(nextLog(), {"--silent-after", "1"});
        QProcess p;
        start(p, {"factory-reset", "--port", fan.port(), "--yes"}, listed(fan.port()));
        QTRY_VERIFY_WITH_TIMEOUT(fan.lines().size() >= 2, 20000);
        ::kill(pid_t(p.processId()), signal);
        // Five seconds is shorter than the ten the device is allowed, so ending in time shows that
        // the signal, not the time-out, ended the wait.
        const Run r = finish(p, 5000);
        // Both signals must be caught and reported; a process killed by one would give -2 here.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: Factory reset failed: Interrupted.\n"));
    }

    // A curve write is finished through the first Ctrl+C; the second one
    // ends the program at once.
    void secondCtrlCEndsAtOnce()
    {
        FanSim fan(nextLog(), {"--slow", "300"});
        QProcess p;
        start(p,
              {"curve", "set", "--port", fan.port(), "--template", "--manual-override", "off", "--reverse-polarity",
               "off"},
              listed(fan.port()));
        QTRY_VERIFY_WITH_TIMEOUT(fan.lines().size() >= 3, 20000);
        ::kill(pid_t(p.processId()), SIGINT);
        // The next line sent proves the program ran on, so the first signal
        // has been handled before the second arrives.
        QTRY_VERIFY_WITH_TIMEOUT(fan.lines().size() >= 4, 20000);
        // Rules out that the first signal ended the program, which would make the check of the
        // second one meaningless.
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        // QProcess reports a process killed by a signal as CrashExit, so this tells sudden death
        // from an orderly exit with an error status.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        // The curve has four points and the second signal follows the first of them, so the
        // closing A must still be unsent.
        QVERIFY(!fan.lines().contains(QLatin1String("A")));
    }

    // What the console's table refuses, the command line refuses before
    // anything is sent, naming the line.
    void curveSetRefuses_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("err");
        QTest::newRow("duty 150") << QByteArray("# t\n10,100\n\n150,3000\n")
                                  << "tachra2-cli: @, line 4: duty 150 is outside 0 to 100 %\n";
        QTest::newRow("200000 rpm") << QByteArray("10,100\n50,200000\n")
                                    << "tachra2-cli: @, line 2: rpm 200000 is outside 0 to 100000\n";
        // The message must quote the digits as written, which a value squeezed into 64 bits could
        // no longer give.
        QTest::newRow("rpm beyond 64 bits")
            << QByteArray("10,100\n50,99999999999999999999999\n")
            << "tachra2-cli: @, line 2: rpm 99999999999999999999999 is outside 0 to 100000\n";
        // 4294967306 is 2³² + 10. Cut to 32 bits it would become 10, a valid duty, and the wrong
        // curve would be accepted without a word.
        QTest::newRow("duty beyond 32 bits") << QByteArray("4294967306,100\n50,2000\n")
                                             << "tachra2-cli: @, line 1: duty 4294967306 is outside 0 to 100 %\n";
        QTest::newRow("duty twice, apart")
            << QByteArray("10,100\n50,3000\n# x\n10,200\n") << "tachra2-cli: @, line 4: Duplicate duty value 10\n";
    }
    void curveSetRefuses()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, err);
        FanSim fan(nextLog(), {});
        const QString preset = file(QStringLiteral("p.fancfg"), contents);
        const Run r = run({"curve", "set", "--port", fan.port(), preset}, listed(fan.port()));
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err, QString(err).replace(QLatin1Char('@'), preset));
        QCOMPARE(r.out, QString());
        // The simulator was there to receive commands, so an empty log proves that the whole
        // preset is checked before sending.
        QCOMPARE(fan.lines(), QStringList());
    }

    void helpDoesNothingElse_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("help");
        // Three spellings of help times three commands give nine rows. The commands carry --yes or
        // --template, so no question or missing argument would hold them back if help were
        // overlooked.
        for (const char *help : {"--help-all", "--help", "-h"}) {
            QTest::addRow("factory-reset %s", help) << QStringList{"factory-reset", "--yes"} << help;
            QTest::addRow("curve set %s", help) << QStringList{"curve", "set", "--template"} << help;
            QTest::addRow("flash %s", help) << QStringList{"flash", "@", "--yes"} << help;
        }
    }
    void helpDoesNothingElse()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, help);
        FanSim fan(nextLog(), {});
        // Fills in the package for the flash rows; lists without "@" stay as they are.
        command.replaceInStrings(QStringLiteral("@"), package());
        const QString dump = dumpFolder();
        const Run r = run(command + QStringList{"--port", fan.port(), help}, listed(fan.port(), "capacity=4096", dump));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // The first word alone is compared, so "curve set" has to match just "Usage: tachra2-cli
        // curve".
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage: tachra2-cli %1").arg(command.first())), qPrintable(r.out));
        QCOMPARE(fan.lines(), QStringList());
        // No erase and no reboot: asking for help on flash must leave the bootloader alone too.
        QCOMPARE(dumpedState(dump), state(0, 0, ""));
    }

    // The console's comparison: all four coefficients of every point.
    void verify_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        // The comparison has to allow for rounding. Near 98.121678 neighbouring 32-bit floats lie
        // about 0.0000076 apart, so the sixth decimal may read back changed although the curve is
        // right.
        QTest::newRow("32-bit floats") << QStringList{"--single-precision"} << QStringList() << 0 << "";
        // The simulator counts points from 0 and the message from 1, so index 1 is reported as
        // point 2. Its c, −7.941445, comes back 0.01 higher as −7.931445, which is beyond any
        // rounding.
        QTest::newRow("a coefficient off by 0.01")
            << QStringList{"--misstore-point", "1"} << QStringList() << 1
            << "tachra2-cli: Verification failed: the device reads back another curve. Point 2 (duty 13 %): "
               "coefficient c was written as -7.941445, the device reads back -7.931445.\n";
        // The template sets no flag; a device that keeps both set anyway.
        QTest::newRow("flags kept") << QStringList{"--reply", "L=L3"}
                                    << QStringList{"--manual-override", "off", "--reverse-polarity", "off"} << 1
                                    << "tachra2-cli: Verification failed: the device reads back flags 3 instead of "
                                       "0.\n";
    }
    void verify()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, err);
        FanSim fan(nextLog(), simOptions);
        const Run r =
            run(QStringList{"curve", "set", "--port", fan.port(), "--template"} + options, listed(fan.port()));
        QCOMPARE(r.err, err);
        QCOMPARE(r.status, status);
        // "Config written" may appear only after the read-back has matched; a failed verification
        // prints nothing there, although the write itself went through.
        QCOMPARE(r.out, status == 0 ? QStringLiteral("Config written\n") : QString());
    }

    void brokenStandardOutput()
    {
        FanSim fan(nextLog(), {});
        QProcess p;
        // Writing to /dev/full fails with "no space left", as on a full disk. The redirection has
        // to be set before the process starts.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        start(p, {"curve", "get", "--port", fan.port()}, listed(fan.port()));
        const Run r = finish(p);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: Cannot write to standard output: No space left on device\n"));
    }

    // A file that cannot be written whole (here: more than 512 bytes may
    // not be written to any file) leaves the old one as it was.
    void outputFileKeptOnFailure()
    {
        FanSim fan(nextLog(), {});
        QByteArray many;
        // 27 points, the most the device holds, with duties from 0 to 78. Five-digit rpm values
        // bring the points alone to 643 bytes of JSON, above the limit of 512.
        for (int i = 0; i < 27; ++i)
            many += QByteArray::number(i * 3) + ',' + QByteArray::number(10000 + i * 1000) + '\n';
        const Run set =
            run({"curve", "set", "--port", fan.port(), file(QStringLiteral("many.fancfg"), many)}, listed(fan.port()));
        QCOMPARE(set.status, 0);
        const QString target = file(QStringLiteral("old.json"), "{}\n");
        // Started through sh, since the size limit must be set in the process that then becomes
        // the command line. Ignoring XFSZ survives the exec, so a write beyond the limit returns
        // an error instead of killing the program. "$0" is the program and "$@" its arguments, and
        // exec makes the exit status its own.
        QProcess p;
        p.setProcessEnvironment(listed(fan.port()));
        // The lock file of the port is smaller than the limit, the curve's
        // JSON larger.
        p.start(QStringLiteral("sh"), {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", TACHRA2_CLI, "curve",
                                       "get", "--json", "--port", fan.port(), "-o", target});
        const Run r = finish(p);
        QVERIFY2(r.err.startsWith(QStringLiteral("tachra2-cli: Cannot write %1: ").arg(target)), qPrintable(r.err));
        QCOMPARE(r.status, 1);
        QCOMPARE(readFile(target), QByteArray("{}\n"));
        // No temporary file left beside it either.
        QCOMPARE(QDir(dir.path()).entryList({"*old.json*"}, QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(target).fileName()});
        // Without the limit the same command writes the file.
        const Run again = run({"curve", "get", "--json", "--port", fan.port(), "-o", target}, listed(fan.port()));
        QCOMPARE(again.status, 0);
        // Confirms that the curve really exceeds the limit; a shorter output would have made the
        // failure above prove nothing.
        QVERIFY(readFile(target).size() > 512);
    }

    // A FIFO named as the package is refused at once, before any device.
    void packageThatBlocks_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("flash") << QStringList{"flash", "@", "--yes"};
        QTest::newRow("package info") << QStringList{"package", "info", "@"};
    }
    void packageThatBlocks()
    {
        QFETCH(QStringList, command);
        const QString fifo = dir.filePath(QStringLiteral("fifo%1.dfu").arg(++files));
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does so here. The program must therefore look at the kind of file first.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString dump = dumpFolder();
        // The fake device is present, so the unchanged state below shows that it was spared, not
        // that it was missing. The limit of 15 seconds catches a blocked open.
        const Run r =
            run(command.replaceInStrings(QStringLiteral("@"), fifo), environment("capacity=4096", dump), 15000);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QLatin1String("it is not a regular file")), qPrintable(r.err));
        QCOMPARE(dumpedState(dump), state(0, 0, ""));
    }

    // Each reason a port does not open is told apart.
    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("err");
        QTest::newRow("no such node") << "none"
                                      << "tachra2-cli: Serial port @ not found: it is not listed and no such "
                                         "device exists.\n";
        QTest::newRow("a plain file") << "file"
                                      << "tachra2-cli: @ is not a serial port.\n";
        // Reported like a missing node, and with the path of the link as the user typed it, not
        // that of its target.
        QTest::newRow("a link to nothing") << "dangling"
                                           << "tachra2-cli: Serial port @ not found: it is not listed and no such "
                                              "device exists.\n";
    }
    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, err);
        // Stays as it is for the "none" row: nothing creates this path.
        QString port = dir.filePath(QStringLiteral("ttyNone"));
        if (kind == QLatin1String("file"))
            port = file(QStringLiteral("ttyFile"), "x");
        else if (kind == QLatin1String("dangling"))
            port = link(dir.filePath(QStringLiteral("ttyNothing")));
        const Run r = run({"status", "--port", port});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QString(err).replace(QLatin1Char('@'), port));
        QCOMPARE(r.out, QString());
    }

    void portInUse()
    {
        FanSim fan(nextLog(), {});
        QProcess monitor;
        // Without --count the monitor runs on and keeps the port open until it is killed below.
        start(monitor, {"monitor", "--port", fan.port(), "--interval", "0.2"}, listed(fan.port()));
        // The first output shows that the monitor has the port. Starting status earlier could let
        // it win the race for it.
        QVERIFY(monitor.waitForReadyRead(20000));
        const Run r = run({"status", "--port", fan.port()}, listed(fan.port()));
        // Stopped before the checks, because a failed QCOMPARE leaves the function at once.
        monitor.kill();
        monitor.waitForFinished();
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: Serial port %1 is in use by another program (a console or "
                                       "another tachra2-cli holds it).\n")
                            .arg(fan.port()));
    }

    void portClosedToUser()
    {
        // Changing to another user takes root rights, so an ordinary test run skips this case
        // rather than failing it.
        if (::geteuid() != 0)
            QSKIP("needs root to run the command line as another user");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
        FanSim fan(nextLog(), {});
        // The pty belongs to root; "nobody" may not open it.
        QProcess p;
        p.setProcessEnvironment(listed(fan.port()));
        // --clear-groups drops the groups inherited from root; one of them might still open the
        // port and hide the refusal.
        p.start(QStringLiteral("setpriv"),
                {"--reuid=65534", "--regid=65534", "--clear-groups", TACHRA2_CLI, "status", "--port", fan.port()});
        const Run r = finish(p);
        QCOMPARE(r.status, 1);
        // The advice names the udev rule first and the dialout group second.
        QVERIFY2(r.err.startsWith(QStringLiteral("tachra2-cli: You have no permission to open %1.\nA Norvane fan "
                                                 "emulator's port is opened to you by the udev rules")
                                      .arg(fan.port())),
                 qPrintable(r.err));
        // $USER must be printed literally, so that the user can paste the command and let the
        // shell fill in the name.
        QVERIFY2(r.err.contains(QStringLiteral("sudo usermod -aG dialout $USER")), qPrintable(r.err));
        QCOMPARE(fan.lines(), QStringList());
    }
};

TACHRA2_TEST_MAIN(TestCliFaults)
#include "tst_clifaults.moc"
