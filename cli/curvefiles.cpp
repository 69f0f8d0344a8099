/*
 * Loads fan curve presets and turns each way of failing into one message for the user. PresetFile
 * reads and parses the file; the raw contents are then walked a second time to check ranges and
 * duplicates, because only the text still has the line numbers a message needs. The caller's
 * points are written only after both passes succeed. The built-in template takes the same path
 * from a Qt resource.
 */
#include "curvefiles.h"

#include "clicore.h"
#include "presetfile.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace {

// A number from the file as it stands: digits beyond any integer type are
// out of range, never a silent 0.
bool numberAtMost(const QString &digits, quint64 limit)
{
    // With a limit of 100, "100" passes and "101" does not; "99999999999999999999" does not fit 64
    // bits, so ok is false and it is refused as well.
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    return ok && value <= limit;
}

// The data lines of a preset the reader accepted, checked cell by cell as
// the console's table checks them. The n-th data line is the n-th point.
bool checkPresetLines(const QByteArray &contents, const QString &name, QString *problem)
{
    const int nul = contents.indexOf('\0');
    const QString text = QString::fromUtf8(nul >= 0 ? contents.left(nul) : contents);
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\D+(\\d+)$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QHash<quint64, int> dutyLine;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = numbers.match(lines.at(i));
        if (!m.hasMatch())
            continue; // the reader has refused such a line already
        const auto atLine = [&](const QString &what) {
            return TachraCli::tr("%1, line %2: %3").arg(name).arg(i + 1).arg(what);
        };
        // Messages quote the digits as written, since a number too large to convert has no value
        // to print.
        const QString duty = cli::shown(m.captured(1));
        const QString rpm = cli::shown(m.captured(2));
        if (!numberAtMost(m.captured(1), maxDuty)) {
            *problem = atLine(TachraCli::tr("duty %1 is outside 0 to %2 %").arg(duty).arg(maxDuty));
            return false;
        }
        if (!numberAtMost(m.captured(2), maxRpm)) {
            *problem = atLine(TachraCli::tr("rpm %1 is outside 0 to %2").arg(rpm).arg(maxRpm));
            return false;
        }
        // Cannot fail here, as the range check has already converted the same digits. Comparing
        // numbers rather than text makes 5 and 05 the same duty.
        const quint64 d = m.captured(1).toULongLong();
        if (dutyLine.contains(d)) {
            *problem = atLine(QCoreApplication::translate("NVTachRA", "Duplicate duty value %1").arg(duty));
            return false;
        }
        dutyLine.insert(d, i + 1);
    }
    return true;
}

} // namespace

bool readPreset(const QString &path, QList<CurvePoint> *points, QString *problem)
{
    const QString name = cli::shown(path);
    const PresetFile::FileResult result = PresetFile::readFile(path);
    const auto notReadable = [&](const QString &why) {
        return QCoreApplication::translate("NVTachRA", "Preset %1 is not readable: %2").arg(name, why);
    };
    switch (result.problem) {
    case PresetFile::FileResult::NoProblem:
        // The parsed points are held back until the line checks pass, so a refused preset leaves
        // *points as it was.
        if (!checkPresetLines(result.contents, name, problem))
            return false;
        *points = result.read.points;
        return true;
    case PresetFile::FileResult::NotReadable:
        *problem = notReadable(result.errorString);
        break;
    case PresetFile::FileResult::Folder:
        *problem = notReadable(QCoreApplication::translate("NVTachRA", "it is a folder"));
        break;
    case PresetFile::FileResult::TooLarge:
        *problem = notReadable(QCoreApplication::translate("NVTachRA", "the file is too large"));
        break;
    case PresetFile::FileResult::InvalidLine:
        *problem = QCoreApplication::translate("NVTachRA", "Invalid line %1").arg(cli::shown(result.read.invalidLine));
        break;
    }
    return false;
}

bool readTemplate(QList<CurvePoint> *points, QString *problem)
{
    return readPreset(QStringLiteral(":/data/default.fancfg"), points, problem);
}
