#include "curvefiles.h"

#include "clicore.h"
#include "presetfile.h"

#include <QFile>

bool readPreset(const QString &path, QList<CurvePoint> *points, QString *problem)
{
    const QString name = cli::shown(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem =
            QCoreApplication::translate("NVTachRA", "Preset %1 is not readable: %2").arg(name, file.errorString());
        return false;
    }
    // Read with a limit rather than by size: devices and pipes have none.
    constexpr qint64 maxPresetBytes = 1024 * 1024;
    const QByteArray contents = file.read(maxPresetBytes + 1);
    if (contents.size() > maxPresetBytes) {
        *problem = QCoreApplication::translate("NVTachRA", "Preset %1 is not readable: %2")
                       .arg(name, QCoreApplication::translate("NVTachRA", "the file is too large"));
        return false;
    }
    const PresetFile::ReadResult result = PresetFile::parse(contents);
    if (!result.ok) {
        *problem = QCoreApplication::translate("NVTachRA", "Invalid line %1").arg(cli::shown(result.invalidLine));
        return false;
    }
    *points = result.points;
    return true;
}

bool readTemplate(QList<CurvePoint> *points, QString *problem)
{
    return readPreset(QStringLiteral(":/data/default.fancfg"), points, problem);
}
