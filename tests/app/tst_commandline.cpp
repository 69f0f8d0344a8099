#include "testmain.h"

#include <QProcess>
#include <QTemporaryDir>

// Runs the real program for the options that end it before any window.
class TestCommandLine : public QObject
{
    Q_OBJECT
private:
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    // Without a display: no X or Wayland server to reach and the platform
    // plugin left to its default, as over SSH or in a package build.
    static Run run(const QStringList &args, bool display = true)
    {
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TACHRA2_EXECUTABLE), args);
        Run r;
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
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
    }
    void help()
    {
        QFETCH(QString, option);
        QFETCH(bool, display);
        const Run r = run({option}, display);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QLatin1String("\nNorvane Tachra2 (fw >= 2.0) configuration utility\n")),
                 qPrintable(r.out));
        // Options in their order, each with its help text.
        const QStringList expected{
            QStringLiteral("--version"),
            QStringLiteral("--help"),
            QStringLiteral("--force-dark       Force the application to use the dark theme."),
            QStringLiteral("-l, --lang <lang>  Set UI language to <lang>."),
            QStringLiteral("-r, --reset        Reset all settings."),
            QStringLiteral("-d, --dfu          Run in DFU mode."),
        };
        int at = 0;
        for (const QString &line : expected) {
            const int found = r.out.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line + QLatin1String(" in\n") + r.out));
            at = found + line.size();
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
        QCOMPARE(r.out, QStringLiteral("Tachra2 2.2.0\n"));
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
    }
    void unknownOption()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Tachra2: ") + message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

TACHRA2_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
