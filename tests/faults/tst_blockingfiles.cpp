// Files that would block a reader for ever (a FIFO nobody writes to) or
// never end (a device), given where the user names a preset or a package:
// the real programs refuse them at once and say why.
#include "testmain.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QString notRegular = QStringLiteral("it is not a regular file (a pipe, a socket or a device)");

QProcessEnvironment environment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.remove(QStringLiteral("TACHRA2_EXTRA_PORTS"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// A FIFO with no writer, or a character device that never ends.
QString blocker(const QTemporaryDir &home, const QString &kind, const QString &name)
{
    if (kind == QLatin1String("device"))
        return QStringLiteral("/dev/zero");
    const QString path = home.filePath(name);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

} // namespace

class TestBlockingFiles : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("arguments"); // FILE stands for the file
        QTest::addColumn<QString>("message");       // %1 is the file
        for (const char *kind : {"fifo", "device"}) {
            QTest::addRow("package info, %s", kind) << kind << QStringList{"package", "info", "FILE"}
                                                    << QStringLiteral("Cannot read from %1: ") + notRegular;
            QTest::addRow("flash, %s", kind) << kind << QStringList{"flash", "FILE", "--yes"}
                                             << QStringLiteral("Cannot read from %1: ") + notRegular;
            QTest::addRow("curve set, %s", kind)
                << kind << QStringList{"curve", "set", "--port", "/dev/ttyNONE0", "FILE"}
                << QStringLiteral("Preset %1 is not readable: ") + notRegular;
        }
    }
    void commandLine()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir home;
        const bool package = arguments.first() != QLatin1String("curve");
        const QString file = blocker(home, kind, package ? "f.dfu" : "p.fancfg");
        QVERIFY(!file.isEmpty());
        arguments.replaceInStrings(QRegularExpression("^FILE$"), file);
        QProcess p;
        p.setProcessEnvironment(environment(home));
        p.start(QStringLiteral(TACHRA2_CLI), arguments);
        // At once: a reader stuck on the file would never end.
        const bool ended = p.waitForFinished(15000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        QVERIFY2(ended, "tachra2-cli hung on the file");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(message.arg(file)), qPrintable(err));
    }

    // "tachra2 FIFO.fancfg": the console starts without it and says why.
    void windowProgram()
    {
        QTemporaryDir home;
        const QString fifo = blocker(home, "fifo", "p.fancfg");
        QVERIFY(!fifo.isEmpty());
        QProcess p;
        p.setProcessEnvironment(environment(home));
        p.start(QStringLiteral(TACHRA2_EXECUTABLE), {"-l", "en", fifo});
        QVERIFY(p.waitForStarted());
        QString err;
        const QString expected = QStringLiteral("Tachra2: Preset %1 is not readable: %2").arg(fifo, notRegular);
        QTRY_VERIFY2_WITH_TIMEOUT((err += QString::fromUtf8(p.readAllStandardError())).contains(expected),
                                  qPrintable(err), 20000);
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished();
    }
};

TACHRA2_TEST_MAIN(TestBlockingFiles)
#include "tst_blockingfiles.moc"
