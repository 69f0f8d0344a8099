#pragma once

#include <QString>

class QCommandLineParser;

// "tachra2 FILE.fancfg": a preset named on the command line, loaded into the
// console's table once a device is connected (so that a file manager can
// open presets with the program).
void registerPresetArgument(QCommandLineParser &parser);
// The preset's absolute path, or an empty string when none was named.
QString presetArgument(const QCommandLineParser &parser);
// What keeps the named preset from being loaded, in the interface language:
// more than one named, missing, a folder, larger than a preset can be, a
// line that is no point. Empty when it can be loaded or none was named.
QString presetArgumentProblem(const QCommandLineParser &parser);
