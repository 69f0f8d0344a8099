#pragma once

#include "runmode.h"

#include <functional>

#include <QStringList>

class QCommandLineParser;

// Runs passes until one of them asks to leave: Exit gives status 0, a code
// that is not a RunMode gives status 1.
int runModeLoop(const std::function<int()> &consolePass, const std::function<int()> &updaterPass);

// One pass each: builds the application object, runs the mode, destroys it.
int runConsoleMode(int &argc, char **argv);
int runUpdaterMode(int &argc, char **argv);

// The console pass on the application object that exists now. arguments are
// processed only on the first pass of the process.
int consolePass(const QStringList &arguments);
// The updater pass on the application object that exists now.
int updaterPass();

// Identity of every application object: names, version, plugin path, icon.
void setApplicationIdentity();

// Numbers follow the interface's language (as stored under "UI/Language"),
// not the system's.
void useInterfaceLocale();

// The product strings of the bootloaders that the updater pass looks for.
QStringList bootloaderProducts();

// The process-wide command line, parsed on the first console pass.
QCommandLineParser &commandLine();

// Forgets the parsed command line and the theme, as if the process had just
// started. For tests only.
void resetRunModeState();
