#include "presetargument.h"

#include "nvtachra.h"
#include "outsidetext.h"
#include "presetfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

void registerPresetArgument(QCommandLineParser &parser)
{
    parser.addPositionalArgument(
        QStringLiteral("preset"),
        QCoreApplication::translate("NVTachRA", "A preset (.fancfg) to load once a device is connected."),
        QStringLiteral("[preset]"));
}

QString presetArgument(const QCommandLineParser &parser)
{
    const QStringList names = parser.positionalArguments();
    // Taken now: the working folder is the one the command was given in.
    return names.isEmpty() ? QString() : QFileInfo(names.first()).absoluteFilePath();
}

QString presetArgumentProblem(const QCommandLineParser &parser)
{
    const QStringList names = parser.positionalArguments();
    if (names.isEmpty())
        return QString();
    if (names.size() > 1)
        return QCoreApplication::translate("NVTachRA", "Only one preset can be opened at a time.");
    // Named as the user typed it: that is the name they know.
    return NVTachRA::presetProblem(outsideText(names.first()), PresetFile::readFile(presetArgument(parser)));
}
