#pragma once

class QCommandLineParser;

// Registers the program's options and description in their fixed order.
void registerStartupOptions(QCommandLineParser &parser);

// Acts on a parsed command line once per process: settings reset, language
// choice and its default, theme.
void applyStartupOptions(QCommandLineParser &parser);

bool dfuRequested(const QCommandLineParser &parser);
