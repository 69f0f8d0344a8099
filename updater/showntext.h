#pragma once

#include <QString>

// How much of a text from a device, a package or the engine the updater
// window shows.
namespace showntext {

// A package description or a device text is shown on one line of at most
// this many characters.
constexpr int kShownChars = 300;
// A worker message may name files on lines of its own; it keeps at most
// this many lines.
constexpr int kShownLines = 6;

// A message of the engine, which may carry file names and device texts:
// each line bounded, and only so many of them.
QString boundedLines(const QString &text);

} // namespace showntext
