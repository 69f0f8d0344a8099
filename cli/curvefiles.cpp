#include "curvefiles.h"

#include "clicore.h"
#include "presetfile.h"

#include <QCoreApplication>

bool readPreset(const QString &path, QList<CurvePoint> *points, QString *problem)
{
    const QString name = cli::shown(path);
    const PresetFile::FileResult result = PresetFile::readFile(path);
    const auto notReadable = [&](const QString &why) {
        return QCoreApplication::translate("NVTachRA", "Preset %1 is not readable: %2").arg(name, why);
    };
    switch (result.problem) {
    case PresetFile::FileResult::NoProblem:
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
