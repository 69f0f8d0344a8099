// The window program's --port for the RS485 updater takes a port as the
// command line does: a listed name, a device path or a link to one.
#include "ptymaster.h"
#include "startupoptions.h"
#include "testmain.h"

#include <QCommandLineParser>
#include <QTemporaryDir>

class TestStartupPort : public QObject
{
    Q_OBJECT

    static QString errorFor(const QString &port)
    {
        // Returns the parser's own error if the command line is malformed, else the result of the
        // updater's option check; empty means accepted. parse() is used because process() would
        // end the program on an error. The first list entry stands for the program name, which the
        // parser skips.
        QCommandLineParser parser;
        registerStartupOptions(parser);
        if (!parser.parse({QStringLiteral("tachra2"), QStringLiteral("--dfu"), QStringLiteral("--transport"),
                           QStringLiteral("rs485"), QStringLiteral("--port"), port}))
            return parser.errorText();
        return updaterOptionsError(parser);
    }

private slots:
    // Keeps a value from the caller's environment from affecting the rows.
    void init() { qunsetenv("TACHRA2_EXTRA_PORTS"); }

    void port_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("device path, not listed") << "path" << true;
        QTest::newRow("symlink to it") << "link" << true;
        QTest::newRow("link to nothing") << "dangling" << false;
        QTest::newRow("a plain file") << "file" << false;
    }
    void port()
    {
        QFETCH(QString, form);
        QFETCH(bool, accepted);
        PtyMaster pty;
        QVERIFY(pty.open());
        QTemporaryDir dir;
        // The "path" form uses this as it is. pty lives until the function ends, so the device
        // still exists when the port is checked.
        QString port = pty.slavePath();
        if (form == QLatin1String("link")) {
            port = dir.filePath(QStringLiteral("ttyLine"));
            QVERIFY(QFile::link(pty.slavePath(), port));
        } else if (form == QLatin1String("dangling")) {
            port = dir.filePath(QStringLiteral("ttyGone"));
            // A link can be made to a target that does not exist, which is just what this row
            // needs.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), port));
        } else if (form == QLatin1String("file")) {
            // This file does exist, so the row shows that existing is not enough to be taken as a
            // port.
            port = dir.filePath(QStringLiteral("ttyFile"));
            QFile f(port);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString error = errorFor(port);
        if (accepted)
            QCOMPARE(error, QString());
        else
            QCOMPARE(error, QStringLiteral("Serial port '%1' not found.").arg(port));
    }
};

TACHRA2_TEST_MAIN(TestStartupPort)
#include "tst_startupport.moc"
