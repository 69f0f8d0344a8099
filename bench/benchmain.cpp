// tachra2-bench [--repeat=N] [--poll-seconds=N] CASE...: runs the named
// benchmarks (usb, uart, poll, backups) and prints one ROW line per figure for
// scripts/bench. Options apply to the cases after them.

#include "benches.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The console and the workers keep settings; a benchmark must neither
    // read nor change the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tachra2"));

    int pollSeconds = 60;
    int repeat = 1;
    int rc = 0;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--poll-seconds=")))
            pollSeconds = a.mid(15).toInt();
        else if (a.startsWith(QLatin1String("--repeat=")))
            repeat = qMax(1, a.mid(9).toInt());
        else if (a == QLatin1String("usb"))
            rc |= bench::usbBench(repeat);
        else if (a == QLatin1String("uart"))
            rc |= bench::uartBench(repeat);
        else if (a == QLatin1String("poll"))
            rc |= bench::pollBench(pollSeconds);
        else if (a == QLatin1String("backups"))
            rc |= bench::backupBench(5000);
        else {
            QTextStream(stderr) << "tachra2-bench: unknown case " << a
                                << " (usb, uart, poll, backups, --poll-seconds=N, --repeat=N)\n";
            return 2;
        }
    }
    return rc;
}
