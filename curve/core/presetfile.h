#pragma once

#include "curvepoint.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The ".fancfg" preset format: "#" comment lines, blank lines, and one
// "duty,rpm" record per line (a comma, a semicolon or a run of white space
// between the two numbers).
namespace PresetFile {

struct ReadResult
{
    bool ok = false;
    QList<CurvePoint> points; // in file order, unchecked
    QString invalidLine;      // the first data line that did not match, when !ok
};

// Decodes the file contents (UTF-8, cut at the first NUL) into points. A
// number too large for any point reads as the largest quint32.
ReadResult parse(const QByteArray &contents);

// A preset is a few dozen short lines. Anything larger was picked by
// mistake, and reading it whole would stall the program for no gain.
constexpr qint64 maxFileBytes = 1024 * 1024;

struct FileResult
{
    enum Problem { NoProblem, NotReadable, Folder, TooLarge, InvalidLine };
    Problem problem = NotReadable;
    QString errorString; // the system's words, for NotReadable
    ReadResult read;     // the points, or the invalid line
    QByteArray contents; // the file as read, for a caller that reports by line
};

// Reads and decodes the preset file at path, at most maxFileBytes of it.
FileResult readFile(const QString &path);

// A comment line stamped with the given time, then one record per point.
QByteArray serialize(const QList<CurvePoint> &points, const QDateTime &when);

// The name with ".fancfg" appended unless it already ends so (in any case).
QString withPresetSuffix(const QString &fileName);

} // namespace PresetFile
