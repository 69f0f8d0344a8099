#pragma once

#include <QString>

class QCommandLineParser;

// Registers the program's options and description in their fixed order.
void registerStartupOptions(QCommandLineParser &parser);

// Acts on a parsed command line once per process: settings reset, language
// choice and its default, theme.
void applyStartupOptions(QCommandLineParser &parser);

bool dfuRequested(const QCommandLineParser &parser);

// Whether --verbose asks for the trace on the terminal.
bool verboseRequested(const QCommandLineParser &parser);

// Answers the command line before any display is needed: help, version and
// every usage error end the process there, and so does a start that would
// need a window where there is no display to show it. Returns for a command
// line that starts the program, which the first console pass then reads as
// before. identity names the application object (name and version) that the
// answer quotes.
void answerWithoutDisplay(int argc, char **argv, void (*identity)());

// The updater's line as the command line names it: "usb" unless
// --transport says otherwise (lower-cased), and the port that --port gives.
QString requestedTransport(const QCommandLineParser &parser);
QString requestedPort(const QCommandLineParser &parser);

// What is wrong with the updater options, as the parser words its own
// errors; empty when they can be used. A RS485 line needs a listed port,
// from --port or from the stored line.
QString updaterOptionsError(const QCommandLineParser &parser);
