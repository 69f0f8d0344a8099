/*
 * Checks how the preset file is picked from the command line once the startup options and the
 * preset argument are registered on one parser. Each row gives a full argument list, program name
 * first, and the path expected back, empty when no file is named.
 */
#include "presetargument.h"
#include "startupoptions.h"
#include "testmain.h"

#include <QCommandLineParser>
#include <QDir>

// "tachra2 FILE.fancfg" beside the program's options.
class TestPresetArgument : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("preset");
        QTest::newRow("none") << QStringList{"tachra2"} << QString();
        QTest::newRow("absolute") << QStringList{"tachra2", "/tmp/a.fancfg"} << "/tmp/a.fancfg";
        // A relative name comes back absolute, based on the folder the test runs in.
        QTest::newRow("relative") << QStringList{"tachra2", "presets/b.fancfg"}
                                  << QDir::current().absoluteFilePath("presets/b.fancfg");
        // "ru" belongs to --lang and must not be taken for the preset.
        QTest::newRow("with options") << QStringList{"tachra2", "--lang", "ru", "/tmp/c.fancfg"} << "/tmp/c.fancfg";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, preset);
        QCommandLineParser parser;
        registerStartupOptions(parser);
        registerPresetArgument(parser);
        QVERIFY(parser.parse(arguments));
        QCOMPARE(presetArgument(parser), preset);
        QVERIFY(parser.helpText().contains("[preset]"));
    }
};

TACHRA2_TEST_MAIN(TestPresetArgument)
#include "tst_presetargument.moc"
