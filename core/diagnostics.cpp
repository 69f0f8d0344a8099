/*
 * Builds the support report as one string in a fixed order: UTC time and versions, the settings
 * file's text, then the trace. Everything but the time comes from the caller's Facts; no file is
 * read here.
 */
#include "diagnostics.h"

#include <QDateTime>

namespace diagnostics {

QByteArray report(const Facts &facts)
{
    QString text =
        QStringLiteral("Tachra2 diagnostics, %1\n\n").arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // The two-argument arg() fills both places in one pass, so a "%2" inside a name stays as it
    // is.
    for (const auto &v : facts.versions)
        text += QStringLiteral("%1: %2\n").arg(v.first, v.second.isEmpty() ? QStringLiteral("unknown") : v.second);

    text += QStringLiteral("\nSettings file %1").arg(facts.settingsPath);
    if (!facts.settingsRead) {
        text += QStringLiteral(": not there\n");
    } else {
        text += QStringLiteral(":\n");
        // Settings hold text the user typed (paths, port names): kept as
        // UTF-8, as the settings store writes it.
        text += QString::fromUtf8(facts.settings.left(MaxSettingsBytes));
        // Exactly 65536 bytes get no note; one byte more does.
        if (facts.settings.size() > MaxSettingsBytes)
            text += QStringLiteral("\n[cut after %1 bytes]").arg(MaxSettingsBytes);
        // An empty settings file adds nothing here, since the heading already ended the line.
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }

    text += QStringLiteral("\nTrace, the last %1 lines:\n").arg(facts.trace.size());
    if (!facts.tracing)
        text += QStringLiteral("(The trace was off, so only warnings are kept. Start tachra2 with --verbose to "
                               "record the serial lines, USB requests and flash steps.)\n");
    for (const QString &line : facts.trace)
        text += line + QLatin1Char('\n');
    return text.toUtf8();
}

} // namespace diagnostics
