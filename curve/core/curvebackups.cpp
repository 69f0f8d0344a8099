#include "curvebackups.h"

#include "presetfile.h"
#include "savefile.h"

#include <algorithm>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString timeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
const QByteArray deviceTag = "# Device: ";
constexpr int shownDeviceChars = 120;

// One line of plain printable text, bounded.
QString boundedLine(const QString &text, int chars)
{
    QString out;
    for (const QChar c : text) {
        if (out.size() >= chars)
            break;
        out += c.isPrint() ? c : QChar(QLatin1Char(' '));
    }
    return out.trimmed();
}

} // namespace

CurveBackups::CurveBackups(const QString &folder) : m_folder(folder)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups");
}

QString CurveBackups::fileNamePart(const QString &device)
{
    QString out;
    for (const QChar c : device) {
        if (out.size() >= 40)
            break;
        const bool safe = c.isLetterOrNumber() && c.unicode() < 0x80;
        out += safe || c == QLatin1Char('.') || c == QLatin1Char('-') ? c : QChar(QLatin1Char('_'));
    }
    // No name made only of dots ("." and ".." are folders).
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("device") : out;
}

QString CurveBackups::save(const QList<CurvePoint> &points, const QString &device, const QDateTime &when)
{
    m_error.clear();
    if (!QDir().mkpath(m_folder))
        return {};
    const QString base = when.toString(timeFormat) + QLatin1Char('_') + fileNamePart(device);
    QString path = QDir(m_folder).filePath(base + QStringLiteral(".fancfg"));
    // Two backups in the same millisecond keep both.
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(m_folder).filePath(QStringLiteral("%1-%2.fancfg").arg(base).arg(n));
    const QByteArray bytes =
        PresetFile::serialize(points, when) + deviceTag + boundedLine(device, shownDeviceChars).toUtf8() + '\n';
    // A backup that did not reach the disk whole is none: no file is left
    // and nothing is pruned for it, so the good ones all stay.
    if (!savefile::write(path, bytes, &m_error))
        return {};
    prune(path);
    return path;
}

namespace {

// The number the digits at text[from, from + count) spell, or -1.
int digits(const QString &text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

bool safeNameChar(QChar c)
{
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
           c == QLatin1Char('_');
}

} // namespace

CurveBackups::Entry CurveBackups::parseName(const QString &fileName)
{
    // "yyyyMMdd-HHmmss-zzz", "_", the sanitised device (perhaps with "-N"
    // for a second backup in the same millisecond), ".fancfg". Read by hand:
    // a folder of thousands is listed before its dialog shows.
    static const QString suffix = QStringLiteral(".fancfg");
    constexpr int stamp = 19;
    Entry e;
    const int deviceChars = fileName.size() - stamp - 1 - suffix.size();
    if (deviceChars < 1 || deviceChars > 48 || !fileName.endsWith(suffix) || fileName.at(8) != QLatin1Char('-') ||
        fileName.at(15) != QLatin1Char('-') || fileName.at(stamp) != QLatin1Char('_'))
        return e;
    const QString device = fileName.mid(stamp + 1, deviceChars);
    if (!std::all_of(device.begin(), device.end(), safeNameChar))
        return e;
    const int year = digits(fileName, 0, 4);
    const QDate date(year, digits(fileName, 4, 2), digits(fileName, 6, 2));
    const QTime time(digits(fileName, 9, 2), digits(fileName, 11, 2), digits(fileName, 13, 2), digits(fileName, 16, 3));
    if (year < 0 || !date.isValid() || !time.isValid())
        return e;
    e.when = QDateTime(date, time);
    e.namedAfter = device;
    e.stamp = ((((qint64(year) * 100 + date.month()) * 100 + date.day()) * 100 + time.hour()) * 100 + time.minute()) *
                  100000 +
              time.second() * 1000 + time.msec();
    return e;
}

QList<CurveBackups::Entry> CurveBackups::list() const
{
    QList<Entry> entries;
    const QDir dir(m_folder);
    // Sorted below by the recorded time, not here by name.
    QStringList names = dir.entryList(QDir::Files, QDir::Unsorted);
    std::sort(names.begin(), names.end(), std::greater<QString>());
    entries.reserve(names.size());
    for (const QString &name : names) {
        Entry e = parseName(name);
        if (!e.when.isValid())
            continue;
        e.path = dir.filePath(name);
        entries << e;
    }
    // By the recorded time; the name breaks ties, so the order is stable.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.stamp > b.stamp; });
    return entries;
}

QString CurveBackups::deviceOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The device line is near the top; a backup is a few dozen lines.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    QString device;
    for (const QByteArray &line : lines)
        if (line.startsWith(deviceTag))
            device = boundedLine(QString::fromUtf8(line.mid(deviceTag.size())), shownDeviceChars);
    return device;
}

void CurveBackups::prune(const QString &keep) const
{
    QList<Entry> entries = list();
    const auto written = std::find_if(entries.begin(), entries.end(),
                                      [&keep](const Entry &e) { return QFileInfo(e.path) == QFileInfo(keep); });
    if (written == entries.end())
        return;
    const qint64 now = written->stamp;
    entries.erase(written);
    // A name later than the backup just written comes from a clock that was
    // ahead then: it was written before the clock went back, so it is older
    // than every name up to now, and goes first. The one just written stays.
    std::stable_partition(entries.begin(), entries.end(), [now](const Entry &e) { return e.stamp <= now; });
    for (int i = kept - 1; i < entries.size(); ++i)
        QFile::remove(entries.at(i).path);
}
