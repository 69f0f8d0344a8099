#include "presetfile.h"

#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace PresetFile {

namespace {

// Digits beyond any point's range read as the largest number, which every
// range refuses: read as 0 they would pass for a point the file never held.
quint32 number(const QString &digits)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok);
    return ok ? value : std::numeric_limits<quint32>::max();
}

} // namespace

FileResult readFile(const QString &path)
{
    FileResult result;
    if (QFileInfo(path).isDir()) {
        result.problem = FileResult::Folder;
        return result;
    }
    QFile file(path);
    // A FIFO picked as preset would hang the open and every read.
    if (!regularfile::openForReading(file, &result.errorString))
        return result;
    // Read with a limit rather than by size: devices and pipes have none.
    result.contents = file.read(maxFileBytes + 1);
    if (result.contents.size() > maxFileBytes) {
        result.problem = FileResult::TooLarge;
        result.contents.clear();
        return result;
    }
    result.read = parse(result.contents);
    result.problem = result.read.ok ? FileResult::NoProblem : FileResult::InvalidLine;
    return result;
}

ReadResult parse(const QByteArray &contents)
{
    const int nul = contents.indexOf('\0');
    const QString text = QString::fromUtf8(nul >= 0 ? contents.left(nul) : contents);
    static const QRegularExpression record(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d+)(?:[\\,\\;]|\\s+|\\t+)(\\d+)")));

    ReadResult result;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Matched as read: stray white space (a carriage return too) makes a line invalid.
        const QRegularExpressionMatch m = record.match(line);
        if (!m.hasMatch()) {
            result.invalidLine = line;
            result.points.clear();
            return result;
        }
        CurvePoint p;
        p.duty = number(m.captured(1));
        p.rpm = number(m.captured(2));
        result.points << p;
    }
    result.ok = true;
    return result;
}

QByteArray serialize(const QList<CurvePoint> &points, const QDateTime &when)
{
    QByteArray out = "# Fan Preset (" + when.toString(QStringLiteral("yyyy.MM.dd hh:mm")).toLatin1() + ")\n";
    for (const CurvePoint &p : points)
        out += QByteArray::number(p.duty) + ',' + QByteArray::number(p.rpm) + '\n';
    return out;
}

QString withPresetSuffix(const QString &fileName)
{
    static const QString suffix = QStringLiteral(".fancfg");
    return fileName.endsWith(suffix, Qt::CaseInsensitive) ? fileName : fileName + suffix;
}

} // namespace PresetFile
