// The support report's layout from given facts.
#include "diagnostics.h"
#include "tachra2version.h"
#include "testmain.h"

// Fills diagnostics::Facts by hand and checks the text made from it, so the result does not depend
// on the libraries or the settings file of the machine. Each row changes the settings and the
// tracing flag, then lists parts that must appear in the given order and parts that must not
// appear at all.
class TestDiagnostics : public QObject
{
    Q_OBJECT
private slots:
    void report_data()
    {
        QTest::addColumn<bool>("settingsRead");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("tracing");
        QTest::addColumn<QStringList>("expected"); // in this order
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("traced") << true << QByteArray("[General]\nPort=/dev/ttyACM0\n") << true
                                << QStringList{"Program: Tachra2 " TACHRA2_VERSION "\n",
                                               "libusb: 1.0.26.11724\n",
                                               "Settings file /s/Tachra2.conf:\n",
                                               "[General]\nPort=/dev/ttyACM0\n",
                                               "\nTrace, the last 2 lines:\n",
                                               "12:00:00.000 D tachra2.serial: ttyACM0 sent: t\n"}
                                << QStringList{"--verbose"};
        // The path is named even when no file was read, so the reader of a report knows where it
        // was looked for.
        QTest::newRow("no settings yet, trace off")
            << false << QByteArray() << false
            << QStringList{"Settings file /s/Tachra2.conf: not there\n", "Start tachra2 with --verbose"}
            << QStringList{"[General]"};
        // Ten bytes above the bound. The report may hold a run of at most MaxSettingsBytes times
        // "x", so a run one longer must not be found, and the mark tells where the text was cut.
        QTest::newRow("settings beyond the bound")
            << true << QByteArray(diagnostics::MaxSettingsBytes + 10, 'x') << true
            << QStringList{QStringLiteral("[cut after %1 bytes]").arg(diagnostics::MaxSettingsBytes)}
            << QStringList{QString(diagnostics::MaxSettingsBytes + 1, QLatin1Char('x'))};
    }
    void report()
    {
        QFETCH(bool, settingsRead);
        QFETCH(QByteArray, settings);
        QFETCH(bool, tracing);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        diagnostics::Facts f;
        f.versions = {{"Program", "Tachra2 " TACHRA2_VERSION}, {"libusb", "1.0.26.11724"}, {"hidapi", ""}};
        f.settingsPath = "/s/Tachra2.conf";
        f.settingsRead = settingsRead;
        f.settings = settings;
        f.tracing = tracing;
        // Given in every row, so the hint about --verbose in the row without tracing depends on
        // f.tracing and not on an empty trace.
        f.trace = QStringList{"12:00:00.000 D tachra2.serial: ttyACM0 sent: t",
                              "12:00:00.010 D tachra2.serial: ttyACM0 received: t31,12040"};
        const QString text = QString::fromUtf8(diagnostics::report(f));
        // Only the fixed beginning is compared; what follows the comma is left open.
        QVERIFY(text.startsWith(QLatin1String("Tachra2 diagnostics, ")));
        // A version the library does not tell is said to be unknown.
        QVERIFY(text.contains(QLatin1String("hidapi: unknown\n")));
        // Each search starts behind the previous find. A part that stands too early in the report
        // is therefore not found, which is how the order is checked.
        int at = 0;
        for (const QString &part : expected) {
            const int found = text.indexOf(part, at);
            // The message shows just the first 2000 characters, since the row with the oversized
            // settings would otherwise flood the log.
            QVERIFY2(found >= 0, qPrintable(part + QLatin1String(" in\n") + text.left(2000)));
            at = found + part.size();
        }
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part.left(80)));
    }
};

TACHRA2_CORE_TEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
