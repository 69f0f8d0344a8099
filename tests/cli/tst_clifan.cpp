// tachra2-cli against the simulated fan emulator on a pty: status, monitor,
// curve get/set, factory reset, the port list and the hand-over to the
// bootloader; the lines the device received are read from its log.
#include "clirun.h"
#include "fanprotocol.h"
#include "mkdfu.h"
#include "presetfile.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <memory>

using namespace clitest;

class TestCliFan : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Shared by nextLog() and preset(), so one test may use both and still get distinct paths. Qt
    // Test runs all functions and rows on the same object, so the count goes on from row to row.
    int logs = 0;

    // The increment comes first, so the first log is fan1.log. A new file for each simulator keeps
    // lines() free of commands logged in an earlier row.
    QString nextLog() { return dir.filePath(QStringLiteral("fan%1.log").arg(++logs)); }

    // No fake USB device is given here, so these runs see the simulated port and an empty USB bus.
    static QProcessEnvironment env(const FanSim &fan) { return listed(fan.port()); }
    // Returns the path as well as writing the file, because the refusal messages quote that path
    // and the tests must compare it.
    QString preset(const QByteArray &contents)
    {
        const QString path = dir.filePath(QStringLiteral("p%1.fancfg").arg(++logs));
        writeFile(path, contents);
        return path;
    }

private slots:
    // Qt Test calls init() before each test function and again before each data row. That matters
    // to factoryReset(), where one row stores a code in the settings and another expects the
    // default one.
    void init() { tachra2test::freshSettings(); }

    // An "@" in the expected output stands for the pty path, which is known only once the
    // simulator runs; status() puts it in before comparing.
    void status_data()
    {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The text form shows whole volts: the 12040 mV that the json row expects appear here as
        // 12 V. Without --duty the simulator reports 1875 rpm.
        const QString text = "Device: Norvane Tachra2 fan emulator 3.2Z\nFirmware: 3.2Z\nTemperature: 31 °C\n"
                             "Supply voltage: 12 V\nMaximum rpm: 4800\nCurrent rpm: 1875\n";
        QTest::newRow("text") << QStringList() << QStringList() << 0 << text << "";
        // The comparison is on the whole string, so the alphabetical order of the keys and the
        // closing newline are part of what is checked. A duty of 50 moves the rpm from 1875 to
        // 2550.
        QTest::newRow("json")
            << QStringList{"--duty", "50"} << QStringList{"--json"} << 0
            << "{\"device\":\"Norvane Tachra2 fan emulator 3.2Z\",\"firmware\":\"3.2Z\","
               "\"firmwareClass\":\"current\",\"maxRpm\":4800,\"millivolts\":12040,\"port\":\"@\",\"rpm\":2550,"
               "\"temperature\":31}\n"
            << "";
        // Each control byte must come out as one space, so that a device cannot steer the user's
        // terminal. ESC before "]0" gives one space; BEL and the next ESC give the two spaces
        // before "[2J". The printable rest stays, and the version is still found at the end.
        QTest::newRow("escape sequence from the device")
            << QStringList{"--description", "Fan\x1b]0;owned\x07\x1b[2J 2.4Z"} << QStringList() << 0
            << "Device: Fan ]0;owned  [2J 2.4Z\nFirmware: 2.4Z\nTemperature: 31 °C\n"
               "Supply voltage: 12 V\nMaximum rpm: 4800\nCurrent rpm: 1875\n"
            << "";
        QTest::newRow("escape sequence, json")
            << QStringList{"--description", "Fan\x1b[2J 2.4Z", "--duty", "50"} << QStringList{"--json"} << 0
            << "{\"device\":\"Fan [2J "
               "2.4Z\",\"firmware\":\"2.4Z\",\"firmwareClass\":\"supported\",\"maxRpm\":4800,\"millivolts\":12040,"
               "\"port\":\"@\",\"rpm\":2550,\"temperature\":31}\n"
            << "";
        // The version is refused after the identification, so standard output stays empty and the
        // exit status is 1.
        QTest::newRow("too old") << QStringList{"--version", "1.9"} << QStringList() << 1 << ""
                                 << "tachra2-cli: The device firmware 1.9Z is too old, this utility cannot work "
                                    "with it! Please update the device firmware.\n";
        // Even with --json a failure is reported as plain text on standard error, leaving standard
        // output empty for a script that parses it.
        QTest::newRow("silent") << QStringList{"--silent"} << QStringList{"--json"} << 1 << ""
                                << "tachra2-cli: The device is not responding\n";
    }
    void status()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(QStringList, options);
        QFETCH(int, exitStatus);
        QFETCH(QString, out);
        QFETCH(QString, err);
        FanSim fan(nextLog(), simOptions);
        const Run r = run(QStringList{"status", "--port", fan.port()} + options, env(fan));
        QCOMPARE(r.status, exitStatus);
        QCOMPARE(r.out, QString(out).replace(QLatin1Char('@'), fan.port()));
        QCOMPARE(r.err, err);
        // value(0) gives an empty string when the log is empty, so a run that sent nothing fails
        // the comparison instead of reading past the list.
        QCOMPARE(fan.lines().value(0), QStringLiteral("I"));
        // The full sequence is required of successful runs alone; the failing rows stop before
        // they have asked for all the values.
        if (exitStatus == 0)
            QCOMPARE(fan.lines(), (QStringList{"I", "t", "R", "r"}));
    }

    void statusInterrupted()
    {
        // The slowed simulator keeps the command busy long enough for the signal to arrive before
        // the status is complete.
        FanSim fan(nextLog(), {"--slow", "1500"});
        QProcess p;
        start(p, {"status", "--port", fan.port()}, env(fan));
        QTRY_VERIFY_WITH_TIMEOUT(fan.lines().contains(QLatin1String("I")), 20000);
        ::kill(pid_t(p.processId()), SIGINT);
        const Run r = finish(p);
        // Status 1 means the program caught the signal and ended by itself; death by the signal
        // would give -2 from finish().
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: Interrupted.\n"));
        QCOMPARE(r.out, QString());
    }

    void missingPort()
    {
        // Nothing creates this path, and run() gets the default environment, so the port is
        // neither listed nor present on disk.
        const QString nowhere = dir.filePath(QStringLiteral("ttyGone"));
        const Run r = run({"status", "--port", nowhere});
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err,
                 QStringLiteral("tachra2-cli: Serial port %1 not found: it is not listed and no such device exists.\n")
                     .arg(nowhere));
        QCOMPARE(r.out, QString());
    }

    // The line column is a regular expression, because the time stamp differs on each run. Both
    // ends are anchored, so extra text on a line fails too.
    void monitor_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("line");
        // Local time with its offset from UTC.
        const QString time = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d");
        QTest::newRow("text") << "text"
                              << ""
                              << "^" + time + "  31 °C  12 V  max 4800 rpm  1875 rpm$";
        QTest::newRow("csv") << "csv"
                             << "time,temperature,millivolts,maxRpm,rpm"
                             << "^" + time + ",31,12040,4800,1875$";
        // The braces are escaped for the regular expression. The pty path replaces "@" unescaped,
        // so it must hold no character that is special there.
        QTest::newRow("json") << "json"
                              << ""
                              << "^\\{\"maxRpm\":4800,\"millivolts\":12040,\"port\":\"@\",\"rpm\":1875,"
                                 "\"temperature\":31,\"time\":\"" +
                                     time + "\"\\}$";
    }
    void monitor()
    {
        QFETCH(QString, format);
        QFETCH(QString, header);
        QFETCH(QString, line);
        FanSim fan(nextLog(), {});
        const Run r =
            run({"monitor", "--port", fan.port(), "--count", "3", "--interval", "0.1", "--format", format}, env(fan));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
        QStringList lines = r.out.split(QLatin1Char('\n'));
        // Output that ends in a newline splits into a last empty string. Taking it off checks that
        // newline and leaves the real lines.
        QCOMPARE(lines.takeLast(), QString());
        // Once the header is taken off, the same count of three holds for all formats.
        if (!header.isEmpty())
            QCOMPARE(lines.takeFirst(), header);
        QCOMPARE(lines.size(), 3);
        const QString pattern = QString(line).replace(QLatin1Char('@'), fan.port());
        for (const QString &l : lines)
            QVERIFY2(QRegularExpression(pattern).match(l).hasMatch(), qPrintable(l));
        // The device is identified once, then asked t, R and r for each poll: 1 + 3 × 3 = 10
        // lines.
        QCOMPARE(fan.lines(), (QStringList{"I", "t", "R", "r", "t", "R", "r", "t", "R", "r"}));
    }

    void monitorEndsWhenTheDeviceStopsAnswering()
    {
        // The identification and two polls are answered, the third is not.
        FanSim fan(nextLog(), {"--silent-after", "7"});
        // No --count is given, so the silence alone can end this run. The limit of 7 is one
        // identification plus two polls of three commands.
        const Run r = run({"monitor", "--port", fan.port(), "--interval", "0.1", "--format", "csv"}, env(fan));
        QCOMPARE(r.status, 1);
        // The header and the two answered polls; the third poll must not leave a partial line
        // behind.
        QCOMPARE(r.out.count(QLatin1Char('\n')), 3);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: The device is not responding\n"));
    }

    // Pulled out between two polls (as the real-USB guest does to the fan
    // emulator gadget): the port closes while monitor pauses, and the next
    // poll must not wait for a reply that can never come.
    void monitorEndsWhenTheDeviceIsUnplugged()
    {
        // Held by pointer so that the simulator can be ended in mid-test: its destructor kills the
        // process, which closes the pty.
        auto fan = std::make_unique<FanSim>(nextLog(), QStringList{});
        QProcess p;
        // A full second between polls leaves a pause in which to pull the device out.
        start(p, {"monitor", "--port", fan->port(), "--interval", "1", "--format", "csv"}, env(*fan));
        QByteArray out;
        // Output may arrive in pieces, so the loop collects until two lines are complete. If
        // nothing comes for ten seconds it gives up, and the count below fails.
        while (out.count('\n') < 2 && p.waitForReadyRead(10000))
            out += p.readAllStandardOutput();
        QCOMPARE(out.count('\n'), 2); // the header and the first poll
        fan.reset();                  // the simulator ends; the kernel hangs the line up
        // Ten seconds instead of the usual sixty: a monitor still waiting for a reply is killed
        // and reported as -1.
        const Run r = finish(p, 10000);
        QCOMPARE(r.status, 1);
        // A closed line has its own message, apart from "not responding" for a device that is
        // present but silent.
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: The connection to the device was lost\n"));
    }

    void monitorEndsOnCtrlC()
    {
        FanSim fan(nextLog(), {});
        QProcess p;
        start(p, {"monitor", "--port", fan.port(), "--interval", "0.1", "--format", "csv"}, env(fan));
        QByteArray out;
        // Three lines are the header and two polls, so the signal arrives while the monitor is in
        // its normal cycle.
        while (out.count('\n') < 3 && p.waitForReadyRead(10000))
            out += p.readAllStandardOutput();
        QCOMPARE(out.count('\n'), 3);
        ::kill(pid_t(p.processId()), SIGINT);
        const Run r = finish(p);
        // Ctrl+C is the regular end of a monitor without --count, so it counts as success; an
        // interrupted status command gives 1 instead.
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
    }

    // Writes the template, reads it back as a preset and then as JSON, all against one simulator
    // that keeps the curve between runs. A K line holds index, duty, rpm and the coefficients b, c
    // and d up to the next point. From duty 10 to 13 that is 1274 + 0 × 3 + 21.637389 × 9 −
    // 3.286537 × 27 = 1380, the rpm of the next point. b is 0 at both ends. Reading asks for one
    // point past the last, hence k04 for four points.
    void curveTemplateRoundTrip()
    {
        FanSim fan(nextLog(), {});
        // Neither flag option is given, so the command must read the device's flags before it
        // writes and send them back unchanged, here as L0.
        const Run set = run({"curve", "set", "--port", fan.port(), "--template"}, env(fan));
        QCOMPARE(set.status, 0);
        QCOMPARE(set.out, QStringLiteral("Config written\n"));
        QCOMPARE(set.err, QString());
        // Flags kept (read first), the clamped spline of the template, then the read-back.
        QCOMPARE(fan.lines(), (QStringList{"I", "L", "k00", "k01", "k02", "L0", "W",
                                           "K00;10;1274.000000;0.000000;21.637389;-3.286537",
                                           "K01;13;1380.000000;41.087832;-7.941445;0.573214",
                                           "K02;25;1720.000000;98.121678;12.694266;-0.390845",
                                           "K03;50;6000.000000;0.000000;-16.619133;0.000000", "A", "L", "k00", "k01",
                                           "k02", "k03", "k04"}));

        QFile templ(QStringLiteral(":/data/default.fancfg"));
        QVERIFY(templ.open(QIODevice::ReadOnly));
        const QList<CurvePoint> expected = PresetFile::parse(templ.readAll()).points;
        const Run get = run({"curve", "get", "--port", fan.port()}, env(fan));
        QCOMPARE(get.status, 0);
        // The output opens with a comment line, yet the next check parses it whole: what "curve
        // get" prints can serve as a preset again.
        QVERIFY(get.out.startsWith(QLatin1String("# ")));
        QCOMPARE(PresetFile::parse(get.out.toUtf8()).points, expected);

        const QString file = dir.filePath(QStringLiteral("got.json"));
        // With -o the curve goes to the file and standard output stays empty. The JSON carries
        // duty and rpm alone, not the coefficients.
        const Run json = run({"curve", "get", "--port", fan.port(), "--json", "-o", file}, env(fan));
        QCOMPARE(json.status, 0);
        QCOMPARE(json.out, QString());
        QCOMPARE(readFile(file), QByteArray("{\"manualOverride\":false,\"points\":[{\"duty\":10,\"rpm\":1274},"
                                            "{\"duty\":13,\"rpm\":1380},{\"duty\":25,\"rpm\":1720},"
                                            "{\"duty\":50,\"rpm\":6000}],\"reversePolarity\":false}\n"));
    }

    // Both flags are given, so no L query precedes the write, and --no-verify drops the read-back
    // after A. Manual override alone is sent as L2. The clamped curve from 0 to 3000 rpm over 100
    // % has c = 3 × 3000 / 100² = 0.9 and d = −2 × 3000 / 100³ = −0.006.
    void curveFlagsAndNoVerify()
    {
        FanSim fan(nextLog(), {});
        const Run set = run({"curve", "set", "--port", fan.port(), preset("0,0\n100,3000\n"), "--manual-override", "on",
                             "--reverse-polarity", "off", "--no-verify"},
                            env(fan));
        QCOMPARE(set.status, 0);
        QCOMPARE(fan.lines(), (QStringList{"I", "L2", "W", "K00;0;0.000000;0.000000;0.900000;-0.006000",
                                           "K01;100;3000.000000;0.000000;-0.900000;0.000000", "A"}));
        // A second process asks the device, so the flags seen here are those it stored, not those
        // the first command remembered.
        const Run get = run({"curve", "get", "--port", fan.port(), "--json"}, env(fan));
        const QJsonObject o = QJsonDocument::fromJson(get.out.toUtf8()).object();
        QCOMPARE(o.value("manualOverride").toBool(), true);
        QCOMPARE(o.value("reversePolarity").toBool(), false);
    }

    // The console's checks refuse these before the port is even opened.
    void curveRefused_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("err");
        QTest::newRow("one point") << QByteArray("50,3000\n") << QStringList()
                                   << "tachra2-cli: Please specify at least 2 points\n";
        // The two equal duties are not neighbours, so a check of adjacent lines alone would miss
        // them. The message names the line of the second one.
        QTest::newRow("duty twice") << QByteArray("10,100\n50,3000\n10,200\n") << QStringList()
                                    << "tachra2-cli: @, line 3: Duplicate duty value 10\n";
        QByteArray many;
        // Duties run from 0 to 81 without a repeat and the rpm from 1000 to 1027, so the count,
        // one above the limit of 27, is the sole reason to refuse.
        for (int i = 0; i < 28; ++i)
            many += QByteArray::number(i * 3) + ',' + QByteArray::number(1000 + i) + '\n';
        QTest::newRow("28 points") << many << QStringList()
                                   << "tachra2-cli: Too many points: the device holds at most 27\n";
        QTest::newRow("invalid line") << QByteArray("10,100\nten,200\n") << QStringList()
                                      << "tachra2-cli: Invalid line ten,200\n";
        QTest::newRow("bad switch") << QByteArray("10,100\n50,200\n") << QStringList{"--manual-override", "yes"}
                                    << "tachra2-cli: --manual-override takes on or off\n"
                                       "tachra2-cli: Try \"tachra2-cli curve set --help\".\n";
    }
    void curveRefused()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, options);
        QFETCH(QString, err);
        FanSim fan(nextLog(), {});
        const QString file = preset(contents);
        const Run r = run(QStringList{"curve", "set", "--port", fan.port(), file} + options, env(fan));
        // Status 2 stands for a refused input, while a device that fails during the work gives 1.
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err, QString(err).replace(QLatin1Char('@'), file));
        QCOMPARE(r.out, QString());
        // The simulator was running and reachable, so an empty log shows that the refusal came
        // before a single command was sent.
        QCOMPARE(fan.lines(), QStringList());
    }

    void curveVerifyFailsOnBrokenReadBack()
    {
        // Both flags are given below so that no curve is read before the write. The bad point is
        // then first met in the read-back, after A has gone out.
        FanSim fan(nextLog(), {"--invalid-point"});
        const Run r = run({"curve", "set", "--port", fan.port(), "--template", "--reverse-polarity", "on",
                           "--manual-override", "off"},
                          env(fan));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith(QLatin1String("tachra2-cli: The curve was written but could not be read back: "
                                                "Device does not respond - invalid data received")),
                 qPrintable(r.err));
        QVERIFY(fan.lines().contains(QLatin1String("A")));
    }

    // Ctrl+C in the middle of a curve write: the write is finished, never
    // left half-way, and the command says it stopped before the read-back.
    void curveWriteInterrupted()
    {
        FanSim fan(nextLog(), {"--slow", "150"});
        QProcess p;
        start(p,
              {"curve", "set", "--port", fan.port(), "--template", "--manual-override", "off", "--reverse-polarity",
               "off"},
              env(fan));
        // W opens the write, so from here on the signal falls into the part that must be
        // completed.
        QTRY_VERIFY_WITH_TIMEOUT(fan.lines().contains(QLatin1String("W")), 20000);
        ::kill(pid_t(p.processId()), SIGINT);
        const Run r = finish(p);
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err,
                 QStringLiteral("tachra2-cli: Interrupted after the curve was written; it was not read back.\n"));
        const QStringList lines = fan.lines();
        QCOMPARE(lines.mid(0, 3), (QStringList{"I", "L0", "W"}));
        // I, L0 and W, four K lines and A make 8. A read-back would add further lines.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.last(), QStringLiteral("A"));
    }

    // A device that stops answering half-way: the write is reported incomplete.
    void curveWriteCutOff()
    {
        // Four answers cover I, L0, W and the first point; the second point gets none. The closing
        // A must then not be sent.
        FanSim fan(nextLog(), {"--silent-after", "4"});
        const Run r = run({"curve", "set", "--port", fan.port(), "--template", "--manual-override", "off",
                           "--reverse-polarity", "off"},
                          env(fan));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: The curve write is incomplete: The device is not responding\n"));
        QCOMPARE(r.out, QString());
        QCOMPARE(fan.lines().mid(0, 3), (QStringList{"I", "L0", "W"}));
        QVERIFY(!fan.lines().contains(QLatin1String("A")));
    }

    // Firmwares that acknowledge a point with "Kok" or by echoing the line:
    // the whole curve goes out and reads back the same.
    void curveWriteAcknowledged_data()
    {
        QTest::addColumn<QString>("ack");
        QTest::newRow("Kok") << "ok";
        QTest::newRow("echo") << "echo";
    }
    void curveWriteAcknowledged()
    {
        QFETCH(QString, ack);
        FanSim fan(nextLog(), {"--ack", ack});
        const Run set = run({"curve", "set", "--port", fan.port(), "--template", "--manual-override", "off",
                             "--reverse-polarity", "off"},
                            env(fan));
        QCOMPARE(set.err, QString());
        QCOMPARE(set.status, 0);
        QCOMPARE(set.out, QStringLiteral("Config written\n"));
        const QStringList lines = fan.lines();
        // The pattern is case-sensitive, so the k requests of the read-back do not count. Exactly
        // four also means that no point was sent twice because its acknowledgement was not
        // understood.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^K"))).size(), 4);
        QVERIFY(lines.contains(QLatin1String("A")));
    }

    void factoryReset_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("default code") << "3.2"
                                      << "" << 0 << QStringList{"I", "E7311"};
        // The simulator takes its code from the same settings.
        QTest::newRow("code from the settings") << "3.3"
                                                << "4096" << 0 << QStringList{"I", "E4096"};
        // Firmware 3.1 is refused on its version, so the log ends after the identification and no
        // E command reaches the device.
        QTest::newRow("firmware without it") << "3.1"
                                             << "" << 1 << QStringList{"I"};
    }
    void factoryReset()
    {
        QFETCH(QString, version);
        QFETCH(QString, code);
        QFETCH(int, exitStatus);
        QFETCH(QStringList, lines);
        if (!code.isEmpty()) {
            QSettings().setValue(settingskeys::FactoryResetCode, code);
            // The simulator and the command line are other processes and read the stored settings,
            // so the code must be written out before either starts.
            QSettings().sync();
        }
        FanSim fan(nextLog(), {"--version", version});
        const Run r = run({"factory-reset", "--port", fan.port(), "--yes"}, env(fan));
        QCOMPARE(r.status, exitStatus);
        QCOMPARE(fan.lines(), lines);
        if (exitStatus == 0)
            QCOMPARE(r.out, QStringLiteral("Factory reset has been performed.\n"));
    }

    void portsProbe()
    {
        FanSim fan(nextLog(), {});
        const Run r = run({"ports", "--probe"}, env(fan));
        QCOMPARE(r.status, 0);
        // Compared at the end alone, so that ports the machine itself has may be listed before it.
        QVERIFY2(r.out.endsWith(fan.port() + QStringLiteral("  Norvane Tachra2 fan emulator 3.2Z\n")),
                 qPrintable(r.out));
    }

    // Over USB with --port: the fan emulator is told to enter its bootloader
    // first, then the bootloader is flashed.
    void flashThroughTheFanEmulator()
    {
        FanSim fan(nextLog(), {});
        const QByteArray image(1000, 'f');
        const QString package = dir.filePath(QStringLiteral("fan.dfu"));
        QVERIFY(writeFile(package, mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Fan 3.3"))));
        const QString dump = dir.filePath(QStringLiteral("fandump"));
        QDir().mkpath(dump);
        // Gives the fake bus one bootloader with room for the 1000-byte image, and a folder to
        // dump what it received.
        QProcessEnvironment e = environment(QStringLiteral("capacity=4096"), dump);
        e.insert(QStringLiteral("TACHRA2_EXTRA_PORTS"), fan.port());
        const Run r = run({"flash", package, "--port", fan.port(), "--yes"}, e);
        QCOMPARE(r.status, 0);
        QCOMPARE(fan.lines(), (QStringList{"I", "D"}));
        // The dump may be longer than the image, so only its first 1000 bytes are compared.
        QCOMPARE(readFile(dump + QStringLiteral("/0.image")).left(image.size()), image);
    }
};

TACHRA2_TEST_MAIN(TestCliFan)
#include "tst_clifan.moc"
