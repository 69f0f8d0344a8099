/*
 * Starts the built program as a child process and checks its exit status and what it prints. Most
 * tests go through run(), which waits for the program to end and gives it an empty configuration
 * folder, with or without a display. The _data slots supply the rows for the slots of the same
 * name. The preset test drives its own process instead, because there the program has to keep
 * running.
 */
#include "tachra2version.h"
#include "testmain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// Runs the real program for the options that end it before any window.
class TestCommandLine : public QObject
{
    Q_OBJECT
private:
    struct Run
    {
        // Stays -1 when the program does not start or does not end in time; run() sets -2 for a
        // crash. Neither can be mistaken for an exit code the tests expect.
        int status = -1;
        QString out;
        QString err;
    };
    // Without a display: no X or Wayland server to reach and the platform
    // plugin left to its default, as over SSH or in a package build.
    static Run run(const QStringList &args, bool display = true)
    {
        // Declared before the process, so the folder is removed only after the process object is
        // gone.
        QTemporaryDir home;
        QProcess p;
        // A copy of the environment: changes reach the child only, not the test process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            // The offscreen setting has to go as well, since the test itself may run under it and
            // the child would inherit it.
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TACHRA2_EXECUTABLE), args);
        Run r;
        // On a timeout the child is killed and waited for, so that it does not outlive the test.
        // The result then keeps status -1 and empty texts.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // An abort is told apart from a normal exit here: without the -2, a crash could pass for
        // an ordinary failure status.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

private slots:
    void help_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("display");
        QTest::newRow("long") << QStringLiteral("--help") << true;
        QTest::newRow("short") << QStringLiteral("-h") << true;
        QTest::newRow("long, no display") << QStringLiteral("--help") << false;
        QTest::newRow("short, no display") << QStringLiteral("-h") << false;
        QTest::newRow("all") << QStringLiteral("--help-all") << true;
        QTest::newRow("all, no display") << QStringLiteral("--help-all") << false;
    }
    void help()
    {
        QFETCH(QString, option);
        QFETCH(bool, display);
        const Run r = run({option}, display);
        QCOMPARE(r.status, 0);
        // The preset a file manager passes is part of the usage.
        QVERIFY2(QRegularExpression(QStringLiteral("^Usage: \\S*tachra2 \\[options\\] \\[preset\\]\n"))
                     .match(r.out)
                     .hasMatch(),
                 qPrintable(r.out));
        // The line breaks on both sides demand that the description stands on a line of its own.
        QVERIFY2(r.out.contains(QLatin1String("\nNorvane Tachra2 (fw >= 2.0) configuration utility\n")),
                 qPrintable(r.out));
        // Options in their order, each with its help text; the help column
        // is as wide as the longest option needs.
        const QStringList expected{
            QStringLiteral("--version"),
            QStringLiteral("--help"),
            QStringLiteral("--force-dark +Force the application to use the dark theme\\."),
            QStringLiteral("-l, --lang <lang> +Set UI language to <lang>\\."),
            QStringLiteral("-r, --reset +Reset all settings\\."),
            QStringLiteral("-d, --dfu +Run in DFU mode\\."),
            QStringLiteral("--transport <transport> +With --dfu: look for the bootloader over\\s+<transport>, usb "
                           "\\(the default\\) or rs485\\."),
            QStringLiteral("--port <port> +With --transport rs485: use the serial port <port>\\s+instead of the "
                           "stored one\\."),
        };
        // Each search starts where the previous match ended, so the loop checks the order as well
        // as the presence. "--help" is accepted only after "--version", for instance. The entries
        // are regular expressions, which is why full stops and brackets are escaped and " +" takes
        // any column width.
        int at = 0;
        for (const QString &line : expected) {
            const QRegularExpressionMatch found = QRegularExpression(line).match(r.out, at);
            QVERIFY2(found.hasMatch(), qPrintable(line + QLatin1String(" in\n") + r.out));
            at = found.capturedEnd();
        }
    }

    void version_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("display");
        QTest::newRow("long") << QStringList{"--version"} << true;
        QTest::newRow("short") << QStringList{"-v"} << true;
        QTest::newRow("long, no display") << QStringList{"--version"} << false;
        QTest::newRow("short, no display") << QStringList{"-v"} << false;
        // The toolkit's own options still reach the toolkit.
        QTest::newRow("after a platform option") << QStringList{"-platform", "offscreen", "--version"} << false;
    }
    void version()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        const Run r = run(args, display);
        QCOMPARE(r.status, 0);
        // The whole output is compared, so one extra line, such as a toolkit warning on standard
        // output, fails the test.
        QCOMPARE(r.out, QStringLiteral("Tachra2 " TACHRA2_VERSION "\n"));
    }

    void unknownOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("long") << QStringList{"--bogus"} << QStringLiteral("Unknown option 'bogus'.");
        QTest::newRow("short") << QStringList{"-x"} << QStringLiteral("Unknown option 'x'.");
        QTest::newRow("value on a switch")
            << QStringList{"--reset=yes"} << QStringLiteral("Unexpected value after '--reset'.");
        QTest::newRow("missing value") << QStringList{"--lang"} << QStringLiteral("Missing value after '--lang'.");
        QTest::newRow("transport without value")
            << QStringList{"--dfu", "--transport"} << QStringLiteral("Missing value after '--transport'.");
        // The value is checked although --dfu is given; the next two rows cover the opposite case,
        // an option whose partner is absent.
        QTest::newRow("unknown transport") << QStringList{"--dfu", "--transport", "foo"}
                                           << QStringLiteral("Unknown transport 'foo'; use usb or rs485.");
        QTest::newRow("transport without dfu")
            << QStringList{"--transport", "rs485"} << QStringLiteral("'--transport' needs '--dfu'.");
        QTest::newRow("port without dfu")
            << QStringList{"--port", "/dev/ttyUSB0"} << QStringLiteral("'--port' needs '--dfu'.");
        QTest::newRow("port for usb") << QStringList{"-d", "--port", "/dev/ttyUSB0"}
                                      << QStringLiteral("'--port' needs '--transport rs485'.");
        // Depends on the empty configuration folder from run(): a port stored in the user's own
        // settings would change the answer.
        QTest::newRow("rs485 without any port")
            << QStringList{"--dfu", "--transport", "rs485"}
            << QStringLiteral("No RS485 port: name one with '--port', or choose it in the console under Tools, "
                              "Firmware Upgrade over RS485.");
        QTest::newRow("rs485 port not listed")
            << QStringList{"--dfu", "--transport", "rs485", "--port", "/dev/ttyNOSUCH"}
            << QStringLiteral("Serial port '/dev/ttyNOSUCH' not found.");
    }
    void unknownOption()
    {
        QFETCH(QStringList, args);
        // The bare message; the check below adds the "Tachra2: " prefix and the line break.
        QFETCH(QString, message);
        // The same answer whether or not a window could be shown.
        for (const bool display : {true, false}) {
            const Run r = run(args, display);
            // Standard output must stay empty too, so a script that reads it gets no part of the
            // error.
            QCOMPARE(r.status, 1);
            QCOMPARE(r.err, QStringLiteral("Tachra2: ") + message + QLatin1Char('\n'));
            QVERIFY(r.out.isEmpty());
        }
    }

    // A start that needs a window, where there is no display: one line and
    // status 1, not the platform plugin's abort.
    void startWithoutDisplay_data()
    {
        // Each row passes arguments that are valid in themselves, so the missing display is the
        // only reason to stop.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no options") << QStringList();
        QTest::newRow("a language") << QStringList{"--lang", "ru"};
        QTest::newRow("the updater") << QStringList{"--dfu"};
        QTest::newRow("a preset") << QStringList{"curve.fancfg"};
        QTest::newRow("the trace") << QStringList{"--verbose"};
        QTest::newRow("a toolkit style") << QStringList{"-style", "fusion"};
    }
    void startWithoutDisplay()
    {
        QFETCH(QStringList, args);
        const Run r = run(args, false);
        // A platform plugin that aborts would show up as -2 here.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err,
                 QStringLiteral("No display: Tachra2 needs a graphical session; use tachra2-cli on a terminal\n"));
        QVERIFY(r.out.isEmpty());
    }

    // The real program, started the way a file manager opens a preset that
    // has gone meanwhile: it says so on the terminal and keeps running.
    void presetThatCannotBeLoaded()
    {
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen, so that the console can open its window without a real display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Settings and data both go to the scratch folder, so the user's own files are neither
        // read nor changed.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        const QString missing = home.filePath(QStringLiteral("gone.fancfg"));
        // The language is fixed to English because the expected message is compared in English.
        p.start(QStringLiteral(TACHRA2_EXECUTABLE), {QStringLiteral("-l"), QStringLiteral("en"), missing});
        QVERIFY(p.waitForStarted());
        QString err;
        const QString expected = QStringLiteral("Tachra2: Preset %1 is not readable: ").arg(missing);
        // The message may arrive in pieces, and each read takes away what has come so far. The
        // expression is evaluated again on each try, so the pieces are collected in err until the
        // text is complete or 20 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromLocal8Bit(p.readAllStandardError())).contains(expected), 20000);
        // The console goes on without it.
        QCOMPARE(p.state(), QProcess::Running);
        // The program would not end by itself. Waiting afterwards makes sure that it is gone
        // before its folder is removed.
        p.kill();
        p.waitForFinished();
    }
};

TACHRA2_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
