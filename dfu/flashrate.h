#pragma once

#include <QLocale>
#include <QString>

// The progress bar text during a flash: the percentage, and once there is
// something to measure, the write speed and the time left. Pure functions
// of the progress values, so that the estimate is testable without a device.
namespace flashrate {

// "512 B/s", "12.3 KiB/s", "1.5 MiB/s"; never more than four digits.
QString formatRate(double bytesPerSecond, const QLocale &locale = QLocale());

// "0:07", "12:30", "1:02:03". Negative values count as zero.
QString formatDuration(qint64 seconds);

// Format for QProgressBar::setFormat: "%p%" until percent is between 1 and
// 99 with time elapsed and a known image size, then
// "%p% — 12.3 KiB/s, 0:14 left". totalBytes is the size of the image being
// written, elapsedMs the time since the write (not the erase) began.
QString progressFormat(int percent, qint64 totalBytes, qint64 elapsedMs, const QLocale &locale = QLocale());

} // namespace flashrate
