/*
 * Collects versions, the settings file's raw bytes and the in-memory trace into one Facts value,
 * from which diagnostics::report makes the returned bytes.
 */
#include "diagnosticsreport.h"

#include "diagnostics.h"
#include "libraryversions.h"
#include "tracelog.h"
#include "tracering.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSysInfo>

QByteArray consoleDiagnostics()
{
    diagnostics::Facts facts;
    // qVersion() names the Qt library loaded at run time, QT_VERSION_STR the one compiled against;
    // the two can differ.
    facts.versions = {
        {QStringLiteral("Program"),
         QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()},
        {QStringLiteral("Qt"),
         QStringLiteral("%1 (built with %2)").arg(QLatin1String(qVersion()), QStringLiteral(QT_VERSION_STR))},
        {QStringLiteral("hidapi"), usblibs::hidapiVersion()},
        {QStringLiteral("libusb"), usblibs::libusbVersion()},
        {QStringLiteral("Kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
        {QStringLiteral("System"), QSysInfo::prettyProductName()},
    };
    QSettings settings;
    // What is on disk is what support needs, not what this process holds.
    settings.sync();
    facts.settingsPath = settings.fileName();
    QFile file(facts.settingsPath);
    // A file that does not open leaves the settings unfilled, and the report is still made.
    if (file.open(QIODevice::ReadOnly)) {
        facts.settingsRead = true;
        // The extra byte tells a file over the limit from one exactly at it, without reading the
        // rest.
        facts.settings = file.read(diagnostics::MaxSettingsBytes + 1);
    }
    facts.trace = tracering::lines();
    facts.tracing = lcSerial().isDebugEnabled();
    return diagnostics::report(facts);
}
