#include "flashrate.h"

#include <QCoreApplication>

namespace flashrate {

QString formatRate(double bytesPerSecond, const QLocale &locale)
{
    // Four digits at most: from 1000 of a unit on, the next unit reads better.
    QLocale plain(locale);
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytesPerSecond < 999.5)
        return QCoreApplication::translate("HIDDfu", "%1 B/s").arg(plain.toString(qRound64(bytesPerSecond)));
    if (bytesPerSecond < 999.95 * 1024.0)
        return QCoreApplication::translate("HIDDfu", "%1 KiB/s").arg(plain.toString(bytesPerSecond / 1024.0, 'f', 1));
    return QCoreApplication::translate("HIDDfu", "%1 MiB/s")
        .arg(plain.toString(bytesPerSecond / (1024.0 * 1024.0), 'f', 1));
}

QString formatDuration(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg(h > 0 ? QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) : QString::number(m))
                             .arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + QLatin1Char(':') + mmss : mmss;
}

QString progressFormat(int percent, qint64 totalBytes, qint64 elapsedMs, const QLocale &locale)
{
    const QString plain = QStringLiteral("%p%");
    if (percent <= 0 || percent >= 100 || totalBytes <= 0 || elapsedMs <= 0)
        return plain;
    const double written = double(totalBytes) * percent / 100.0;
    const double rate = written * 1000.0 / double(elapsedMs);
    // Time left from the share still to go at the pace so far, rounded up
    // so that the estimate never reaches 0:00 before the end.
    const qint64 leftMs = elapsedMs * (100 - percent) / percent;
    const qint64 leftSeconds = (leftMs + 999) / 1000;
    return QCoreApplication::translate("HIDDfu", "%p% — %1, %2 left")
        .arg(formatRate(rate, locale), formatDuration(leftSeconds));
}

} // namespace flashrate
