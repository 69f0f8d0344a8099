// The byte codecs of the bootloaders are pure functions: they must build
// from the status vocabulary alone, never pulling in a worker (and with it
// QObject threads, files and the transports). The rule is checked on the
// include graph itself, followed through every header of the engine.
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

class TestCodecIncludes : public QObject
{
    Q_OBJECT

    // The engine's own headers reached from file, transitively.
    static QStringList reached(const QString &file, QStringList *missing)
    {
        const QDir dfu(QStringLiteral(TACHRA2_SOURCE_DIR "/dfu"));
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        QStringList order;
        QSet<QString> seen;
        QStringList todo{file};
        while (!todo.isEmpty()) {
            const QString name = todo.takeFirst();
            QFile f(dfu.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                if (name == file)
                    missing->append(name);
                continue; // a header of another library
            }
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString header = m.next().captured(1);
                if (seen.contains(header))
                    continue;
                seen.insert(header);
                order << header;
                todo << header;
            }
        }
        return order;
    }

private slots:
    void codecsNeedNoWorker_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f :
             {"usbreports.h", "usbreports.cpp", "uartbootproto.h", "uartbootproto.cpp", "dfustatus.h", "dfustatus.cpp"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    void codecsNeedNoWorker()
    {
        QFETCH(QString, file);
        QStringList missing;
        const QStringList headers = reached(file, &missing);
        QVERIFY2(missing.isEmpty(), qPrintable(file + QStringLiteral(" not found")));
        for (const QString &forbidden : {QStringLiteral("hiddfu_worker.h"), QStringLiteral("flashtransport.h"),
                                         QStringLiteral("dfutypes.h"), QStringLiteral("hiddfu_runner.h")})
            QVERIFY2(!headers.contains(forbidden),
                     qPrintable(file + QStringLiteral(" includes ") + forbidden + QStringLiteral(" via ") +
                                headers.join(QStringLiteral(", "))));
        QVERIFY2(file.startsWith(QLatin1String("dfustatus")) || headers.contains(QStringLiteral("dfustatus.h")) ||
                     headers.contains(QStringLiteral("usbreports.h")) ||
                     headers.contains(QStringLiteral("uartbootproto.h")),
                 qPrintable(file));
    }
};

TACHRA2_TEST_MAIN(TestCodecIncludes)
#include "tst_codecincludes.moc"
