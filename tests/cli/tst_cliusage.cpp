// tachra2-cli without devices: its commands, usage errors and exit
// statuses, package info, the port list, the language and its links.
#include "clirun.h"
#include "mkdfu.h"
#include "settingskeys.h"
#include "tachra2version.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

using namespace clitest;

// Checks what tachra2-cli makes of arguments, package files, settings and environment alone, with
// no simulator behind it. Most tests take a row, write a package into the temporary directory if
// one is needed, call run() and compare status, standard output and standard error. The last ones
// look past the program's own answers: its help is held against the manual page and the
// completion, the completion is run in a real bash, and ldd shows which libraries it loads.
// Settings start afresh before each row, because the language is read from them.
class TestCliUsage : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // A name used twice is overwritten. packageInfo() counts on that: its rows all write p.dfu, so
    // the expected errors can name the file.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    QString goodPackage()
    {
        return file(QStringLiteral("good.dfu"),
                    mkdfu::buildFirmwarePackage(QByteArray(300, 'x'), 0x1234, QStringLiteral("Fan emulator 3.2")));
    }

private slots:
    void init() { tachra2test::freshSettings(); }

    // One row for each command, so a failure names the command that is not listed.
    void helpListsEveryCommand_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c :
             {"ports", "status", "monitor", "curve", "factory-reset", "dfu", "package", "flash", "eeprom-erase"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void helpListsEveryCommand()
    {
        QFETCH(QString, command);
        const Run top = run({QStringLiteral("--help")});
        QCOMPARE(top.status, 0);
        // The line break, the two spaces and the space after the name tie the match to the start
        // of an entry. The word flash in the description of another command would not do.
        QVERIFY2(top.out.contains(QStringLiteral("\n  ") + command + QLatin1Char(' ')), qPrintable(top.out));
        QVERIFY(top.err.isEmpty());
        const Run own = run({command, QStringLiteral("--help")});
        QCOMPARE(own.status, 0);
        QVERIFY2(own.out.startsWith(QStringLiteral("Usage: tachra2-cli ") + command + QLatin1Char(' ')),
                 qPrintable(own.out));
    }

    void version()
    {
        const Run r = run({QStringLiteral("--version")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("tachra2-cli " TACHRA2_VERSION "\n"));
    }

    // The messages are parts of the expected error, matched with contains(). Usage errors and
    // unreadable or wrong package files share status 2.
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A valid package, so that the rows using it can fail only through the argument they are
        // about.
        const QString pkg = goodPackage();
        QTest::newRow("nothing") << QStringList{} << 2 << "tachra2-cli: no command given\n";
        QTest::newRow("unknown command") << QStringList{"frob"} << 2 << "tachra2-cli: unknown command frob\n";
        QTest::newRow("unknown option") << QStringList{"ports", "--frob"} << 2 << "Unknown option 'frob'.";
        QTest::newRow("package without file") << QStringList{"package", "info"} << 2 << "package: missing argument";
        QTest::newRow("package, other verb")
            << QStringList{"package", "peek", pkg} << 2 << "package: unknown subcommand peek";
        QTest::newRow("flash without file") << QStringList{"flash"} << 2 << "flash: missing argument";
        QTest::newRow("flash, two files") << QStringList{"flash", pkg, pkg} << 2 << "flash: unexpected argument";
        QTest::newRow("unknown transport")
            << QStringList{"flash", pkg, "--transport", "can"} << 2 << "unknown transport can";
        QTest::newRow("rs485 without port")
            << QStringList{"flash", pkg, "--transport", "rs485"} << 2 << "--transport rs485 needs --port";
        // 255 is the first number beyond the range, which ends at 254. /dev/null merely fills the
        // place of the port: the error has to be about the address.
        QTest::newRow("address out of range")
            << QStringList{"dfu", "list", "--transport", "rs485", "--port", "/dev/null", "--address", "255"} << 2
            << "--address takes a number from 0 to 254";
        QTest::newRow("status without port") << QStringList{"status"} << 2 << "tachra2-cli: status needs --port\n";
        QTest::newRow("curve set without curve")
            << QStringList{"curve", "set", "--port", "/dev/null"} << 2 << "curve set takes either a FILE or --template";
        QTest::newRow("monitor, bad format")
            << QStringList{"monitor", "--port", "/dev/null", "--format", "xml"} << 2 << "unknown format xml";
        QTest::newRow("curve, other verb") << QStringList{"curve", "put"} << 2 << "curve: unknown subcommand put";
        QTest::newRow("dfu, other verb") << QStringList{"dfu", "show"} << 2 << "dfu: unknown subcommand show";
        QTest::newRow("missing package") << QStringList{"package", "info", dir.filePath("none.dfu")} << 2
                                         << "Cannot read from";
        QTest::newRow("flash, missing package")
            << QStringList{"flash", dir.filePath("none.dfu"), "--yes"} << 2 << "Cannot read from";
        // 64 bytes are enough to be judged by their content and so give "not a firmware package".
        // The 8 bytes in packageInfo_data() are reported as an invalid package instead.
        QTest::newRow("flash, not a package") << QStringList{"flash", file("text.dfu", QByteArray(64, 'a')), "--yes"}
                                              << 2 << "text.dfu is not a firmware package";
    }
    void badUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Nothing may reach standard output, so a script that captures it does not take an error
        // for a result.
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    }

    void packageInfo_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QByteArray good =
            mkdfu::buildFirmwarePackage(QByteArray(300, 'x'), 0x1234, QStringLiteral("Fan emulator 3.2"));
        QTest::newRow("text") << good << QStringList() << 0
                              << "Board: 0x00001234\nDescription: Fan emulator 3.2\nImage size: 300 bytes\n"
                              << "";
        // QJsonObject keeps its keys sorted, which makes the exact text comparable. The @ is
        // replaced by the path in packageInfo(), as the temporary directory has a new name in each
        // run.
        QTest::newRow("json") << good << QStringList{"--json"} << 0
                              << "{\"board\":\"0x00001234\",\"description\":\"Fan emulator 3.2\",\"file\":\"@\","
                                 "\"imageOffset\":36,\"imageSize\":300}\n"
                              << "";
        // Control characters become spaces one for one: the escape turns into a space before [2J,
        // the bell and the line break into two spaces before clear. Otherwise a description could
        // steer the terminal or pass for further lines of output. The board also shows that short
        // numbers are padded to eight digits.
        mkdfu::FirmwareOptions evil;
        evil.boardId = 0xAB;
        evil.description = QStringLiteral("Fan\x1b[2J\x07\nclear");
        QTest::newRow("control characters in the description")
            << mkdfu::buildFirmwarePackage(QByteArray(10, 'x'), evil) << QStringList() << 0
            << "Board: 0x000000ab\nDescription: Fan [2J  clear\nImage size: 10 bytes\n"
            << "";
        mkdfu::FirmwareOptions notOne;
        notOne.magic = 0x12345678;
        QTest::newRow("not a package") << mkdfu::buildFirmwarePackage(QByteArray(10, 'x'), notOne) << QStringList() << 2
                                       << ""
                                       << "tachra2-cli: p.dfu is not a firmware package\n";
        // The stated length of 4000 reaches far past a file with three characters of description
        // and ten bytes of image. The magic is right, so the file counts as a package, but an
        // invalid one.
        mkdfu::FirmwareOptions overrun;
        overrun.boardId = 0x1234;
        overrun.description = QStringLiteral("abc");
        overrun.lengthOverride = 4000;
        QTest::newRow("description past the end")
            << mkdfu::buildFirmwarePackage(QByteArray(10, 'x'), overrun) << QStringList() << 2 << ""
            << "tachra2-cli: Firmware package p.dfu is invalid\n";
        QTest::newRow("no image") << mkdfu::buildFirmwarePackage(QByteArray(), 0x1234, QStringLiteral("Empty"))
                                  << QStringList() << 2 << ""
                                  << "tachra2-cli: Firmware package p.dfu is invalid\n";
        // Run with --json, and still the error is plain text on standard error while standard
        // output stays empty.
        QTest::newRow("too short") << QByteArray(8, '\0') << QStringList{"--json"} << 2 << ""
                                   << "tachra2-cli: Firmware package p.dfu is invalid\n";
    }
    void packageInfo()
    {
        QFETCH(QByteArray, package);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString path = file(QStringLiteral("p.dfu"), package);
        const Run r = run(QStringList{"package", "info", path} + options);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, QString(out).replace(QLatin1Char('@'), path));
        QCOMPARE(r.err, err);
    }

    // The wrong magic serves to provoke an error, so that an error message and the help are both
    // seen in Russian. No --lang is given; the stored setting alone has to bring it about.
    void russianFromTheSettings()
    {
        QSettings().setValue(settingskeys::Language, QStringLiteral("ru_RU"));
        QSettings().sync();
        mkdfu::FirmwareOptions notOne;
        notOne.magic = 1;
        const Run r = run({"package", "info",
                           file(QStringLiteral("ru.dfu"), mkdfu::buildFirmwarePackage(QByteArray(40, 'x'), notOne))});
        QCOMPARE(r.status, 2);
        QCOMPARE(r.err, QStringLiteral("tachra2-cli: ru.dfu не является пакетом прошивки\n"));
        const Run help = run({QStringLiteral("--help")});
        QVERIFY2(help.out.contains(QStringLiteral("Команды:")), qPrintable(help.out));
    }

    void portsListsTheExtraPorts()
    {
        QProcessEnvironment env = environment();
        // The list is parted by colons, and the empty entry between the two in the middle must be
        // skipped. The ports are listed as given and need not exist.
        env.insert(QStringLiteral("TACHRA2_EXTRA_PORTS"), QStringLiteral("/tmp/ttyV0::/dev/pts/77"));
        const Run text = run({QStringLiteral("ports")}, env);
        QCOMPARE(text.status, 0);
        // Only the end is compared, since the ports of the machine that runs the tests come first
        // and differ from one to the next.
        QVERIFY2(text.out.endsWith(QStringLiteral("/tmp/ttyV0\n/dev/pts/77\n")), qPrintable(text.out));
        const Run json = run({QStringLiteral("ports"), QStringLiteral("--json")}, env);
        QCOMPARE(json.status, 0);
        const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QVERIFY(list.size() >= 2);
        QCOMPARE(
            list.at(list.size() - 1).toObject(),
            (QJsonObject{{"name", "/dev/pts/77"}, {"location", "/dev/pts/77"}, {"manufacturer", ""}, {"extra", true}}));
        QCOMPARE(list.at(list.size() - 2).toObject().value("name").toString(), QStringLiteral("/tmp/ttyV0"));
        // One line break in all, and that at the end: the whole array stands on a single line.
        QVERIFY(json.out.endsWith(QLatin1Char('\n')) && json.out.count(QLatin1Char('\n')) == 1);
    }

    // The bash completion, with bash-completion's helpers stood in for: the
    // words it offers after what has been typed.
    // Every option a command's help lists is in the manual page and offered
    // by the completion.
    void everyOptionDocumented_data()
    {
        QTest::addColumn<QStringList>("command");
        // Split at the space, "curve get" becomes two arguments, because the verbs of curve have
        // options of their own.
        for (const char *c : {"ports", "status", "monitor", "curve get", "curve set", "factory-reset", "dfu", "package",
                              "flash", "launch", "eeprom-erase"})
            QTest::newRow(c) << QString::fromLatin1(c).split(QLatin1Char(' '));
    }
    void everyOptionDocumented()
    {
        QFETCH(QStringList, command);
        const Run help = run(command + QStringList{"--help"});
        QCOMPARE(help.status, 0);
        const QString manual = QString::fromUtf8(readFile(QStringLiteral(TACHRA2_MANPAGE)));
        const QString completion = QString::fromUtf8(readFile(QStringLiteral(TACHRA2_COMPLETION)));
        QStringList options;
        // Finds the option entries in the help text: indentation, any short names, then the long
        // name, which is captured. From "  -h, --help" it takes help. A long name in the middle of
        // a description is passed over, as it does not open the line.
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("^\\s+(?:-\\S+, )*--([a-z][a-z-]+)"), QRegularExpression::MultilineOption)
                .globalMatch(help.out);
        while (it.hasNext())
            options << it.next().captured(1);
        // Proves that the pattern still fits the layout of the help. With an empty list the loop
        // below would check nothing and the test would pass.
        QVERIFY2(options.contains(QLatin1String("help")), qPrintable(help.out));
        for (const QString &o : qAsConst(options)) {
            if (o == QLatin1String("help") || o == QLatin1String("help-all"))
                continue;
            // The manual page writes its hyphens as \-, so the option dry-run is looked for as
            // \-\-dry\-run.
            QVERIFY2(
                manual.contains(QStringLiteral("\\-\\-") + QString(o).replace(QLatin1Char('-'), QLatin1String("\\-"))),
                qPrintable(QStringLiteral("--%1 is not in the manual page").arg(o)));
            QVERIFY2(completion.contains(QStringLiteral("--") + o),
                     qPrintable(QStringLiteral("--%1 is not offered by the completion").arg(o)));
        }
    }

    void bashCompletion_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("offered");
        QTest::newRow("command") << "tachra2-cli cu"
                                 << "curve";
        QTest::newRow("commands with f") << "tachra2-cli f"
                                         << "factory-reset flash";
        QTest::newRow("curve verb") << "tachra2-cli curve s"
                                    << "set";
        QTest::newRow("format") << "tachra2-cli monitor --port p --format c"
                                << "csv";
        QTest::newRow("switch") << "tachra2-cli curve set --manual-override "
                                << "on off";
        QTest::newRow("transport") << "tachra2-cli flash --transport "
                                   << "usb rs485";
        QTest::newRow("flash option") << "tachra2-cli flash fw.dfu --no"
                                      << "--no-launch";
        QTest::newRow("package file") << "tachra2-cli flash "
                                      << "<files dfu>";
        QTest::newRow("preset file") << "tachra2-cli curve set --port p "
                                     << "<files fancfg>";
        QTest::newRow("launch") << "tachra2-cli la"
                                << "launch";
        QTest::newRow("flash for scripts") << "tachra2-cli flash fw.dfu --d"
                                           << "--dry-run";
        QTest::newRow("flash --w") << "tachra2-cli flash fw.dfu --w"
                                   << "--wait";
        QTest::newRow("options of every command") << "tachra2-cli status --port p --q"
                                                  << "--quiet";
        QTest::newRow("language") << "tachra2-cli --lang "
                                  << "en ru";
    }
    void bashCompletion()
    {
        QFETCH(QString, line);
        QFETCH(QString, offered);
        const QString script = QStringLiteral(
            "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; cur=${COMP_WORDS[COMP_CWORD]}; "
            "prev=${COMP_WORDS[COMP_CWORD-1]}; }\n"
            "_filedir() { COMPREPLY=(\"<files $1>\"); }\n"
            "complete() { :; }\n"
            "source \"$1\"\n"
            "read -ra COMP_WORDS <<<\"$2\"\n"
            "case $2 in *' ') COMP_WORDS+=(''); esac\n"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            "_tachra2_cli\n"
            "echo \"${COMPREPLY[*]}\"\n");
        QProcess bash;
        // After -c and the script, the next argument becomes $0, so the completion's path is $1
        // and the typed line $2. Passed this way, the line needs no quoting inside the script.
        bash.start(QStringLiteral("bash"), {"-c", script, "bash", QStringLiteral(TACHRA2_COMPLETION), line});
        QVERIFY(bash.waitForFinished(10000));
        // Complaints from bash fail the test even when the right words are offered.
        QCOMPARE(QString::fromUtf8(bash.readAllStandardError()), QString());
        QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), offered);
    }

    void linksNoWidgetLibrary()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(TACHRA2_CLI)});
        QVERIFY(ldd.waitForFinished(20000));
        const QString libs = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        // Shows first that ldd gave a usable list. If it had failed and printed nothing, the check
        // for the absent widget library would pass without meaning anything.
        QVERIFY2(libs.contains(QLatin1String("libQt5Core")), qPrintable(libs));
        QVERIFY2(!libs.contains(QLatin1String("libQt5Widgets")), qPrintable(libs));
    }
};

// Like the other test, the class carries Q_OBJECT in a source file, so the moc output is included
// after it and not before.
TACHRA2_TEST_MAIN(TestCliUsage)
#include "tst_cliusage.moc"
