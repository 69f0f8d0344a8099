#include "curvebackups.h"

#include "presetfile.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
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
    prune();
    return path;
}

QList<CurveBackups::Entry> CurveBackups::list() const
{
    QList<Entry> entries;
    const QDir dir(m_folder);
    // Names start with the time, so the name order is the time order.
    const QStringList names = dir.entryList({QStringLiteral("*.fancfg")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &name : names) {
        Entry e;
        e.path = dir.filePath(name);
        e.when = QDateTime::fromString(name.left(timeFormat.size()), timeFormat);
        if (!e.when.isValid())
            continue;
        QFile file(e.path);
        if (file.open(QIODevice::ReadOnly)) {
            // The device line is near the top; a backup is a few dozen lines.
            const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
            for (const QByteArray &line : lines)
                if (line.startsWith(deviceTag))
                    e.device = boundedLine(QString::fromUtf8(line.mid(deviceTag.size())), shownDeviceChars);
        }
        entries << e;
    }
    return entries;
}

void CurveBackups::prune() const
{
    const QList<Entry> entries = list();
    for (int i = kept; i < entries.size(); ++i)
        QFile::remove(entries.at(i).path);
}
