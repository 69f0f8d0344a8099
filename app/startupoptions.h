#pragma once

class QCommandLineParser;

// Registers the program's options and description in their fixed order.
void registerStartupOptions(QCommandLineParser &parser);

// Acts on a parsed command line once per process: settings reset, language
// choice and its default, theme.
void applyStartupOptions(QCommandLineParser &parser);

bool dfuRequested(const QCommandLineParser &parser);

// Answers --help and --version before any display is needed and ends the
// process there; returns for every other command line, which the first
// console pass then reads as before. identity names the application object
// (name and version) that the answer quotes.
void answerWithoutDisplay(int argc, char **argv, void (*identity)());
