// Help, Save Diagnostics on the real console window against the simulated
// fan emulator: the trace of a status read, the versions and the settings
// reach the file the user chose.
#include "consolerig.h"
#include "tachra2version.h"
#include "tracelog.h"
#include "tracering.h"

#include <QFileDialog>
#include <QLoggingCategory>

#include <algorithm>

class TestConsoleDiagnostics : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    QTemporaryDir dir;

    QString saveDiagnostics(const QString &target)
    {
        rig->boxes.chooseFile(target);
        rig->action("actionSave_Diagnostics")->trigger();
        if (!rig->boxes.waitForBoxes(1))
            return QString();
        QFile saved(target);
        if (!saved.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(saved.readAll());
    }

private slots:
    void initTestCase() { tracering::install(); }
    void init()
    {
        tachra2test::freshSettings();
        QLoggingCategory::setFilterRules(QString());
        tracering::clear();
        rig = std::make_unique<ConsoleRig>();
        QVERIFY(rig->start());
    }
    void cleanup() { rig.reset(); }

    void statusReadIsTraced()
    {
        tracelog::enableAll();
        rig->dev.setTemperature(27);
        rig->dev.setMillivolts(11950);
        QVERIFY(rig->connectAndSettle());
        const QString port = rig->dev.portPath();
        // The replies of the status read, each on a line of the serial trace.
        const QStringList replies{QStringLiteral("t27,11950"), QStringLiteral("R") + QString::number(rig->dev.maxRpm()),
                                  QStringLiteral("r") + QString::number(rig->dev.currentRpm())};
        const QStringList serial = tracering::lines().filter(QStringLiteral(" tachra2.serial: "));
        for (const QString &reply : replies) {
            const bool traced =
                std::any_of(serial.begin(), serial.end(), [&](const QString &line) { return line.endsWith(reply); });
            QVERIFY2(traced, qPrintable(reply + QLatin1String(" not in\n") + serial.join('\n')));
        }

        const QString target = dir.filePath(QStringLiteral("diagnostics.txt"));
        const QString text = saveDiagnostics(target);
        QCOMPARE(rig->boxes.last().kind, BoxAnswerer::File);
        QCOMPARE(rig->boxes.last().acceptMode, QFileDialog::AcceptSave);
        for (const QString &reply : replies)
            QVERIFY2(text.contains(QStringLiteral(" tachra2.serial: ")) && text.contains(reply + QLatin1Char('\n')),
                     qPrintable(reply));
        for (const char *what :
             {"Program: Tachra2 " TACHRA2_VERSION "\n", "\nQt: ", "\nhidapi: ", "\nlibusb: ", "\nKernel: "})
            QVERIFY2(text.contains(QLatin1String(what)), what);
        // The settings file as it is on disk, the port just connected to included.
        QVERIFY(text.contains(QStringLiteral("Settings file %1:\n").arg(QSettings().fileName())));
        QVERIFY(text.contains(QStringLiteral("Port=") + port));
        QVERIFY(rig->statusMessage().startsWith(QStringLiteral("Diagnostics saved to ")));
    }

    // Without --verbose the serial lines are neither printed nor kept; the
    // file says how to get them.
    void traceOff()
    {
        QVERIFY(rig->connectAndSettle());
        QVERIFY(tracering::lines().filter(QStringLiteral("tachra2.serial")).isEmpty());
        const QString text = saveDiagnostics(dir.filePath(QStringLiteral("off.txt")));
        QVERIFY2(text.contains(QStringLiteral("Start tachra2 with --verbose")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral(" tachra2.serial: ")));
    }

    // A file that cannot be written: the system's reason, and nothing left.
    void unwritableTarget()
    {
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString target = plain.fileName() + QStringLiteral("/diagnostics.txt");
        rig->boxes.chooseFile(target);
        rig->boxes.press(QMessageBox::Ok);
        rig->action("actionSave_Diagnostics")->trigger();
        QVERIFY(rig->boxes.waitForBoxes(2));
        const BoxAnswerer::Box box = rig->boxes.last();
        QCOMPARE(box.title, QStringLiteral("Save Diagnostics"));
        QVERIFY2(box.text.startsWith(QStringLiteral("The diagnostics could not be saved to ") + target + ": "),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("Not a directory")));
        QVERIFY(!QFileInfo::exists(target));
    }
};

TACHRA2_TEST_MAIN(TestConsoleDiagnostics)
#include "tst_consolediagnostics.moc"
