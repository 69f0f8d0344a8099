#include "presetargument.h"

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
