#pragma once

class QCommandLineParser;

// The process decides once whether the desktop is dark (or the user forced
// it) and then gives every application object it builds the same look.

void addThemeOption(QCommandLineParser &parser);
bool detectDarkPalette();
bool isDarkTheme();
void setupTheme(QCommandLineParser &parser);
void reapplyTheme();
void applyDarkPalette();

// Forgets the decision, as if the process had just started. For tests only.
void resetThemeState();
