#pragma once

#include "curvepoint.h"

#include <QList>
#include <QString>

// The points of a .fancfg preset, and of the built-in template, in file
// order and unchecked. False with the console's words in *problem.
// A preset's points also pass the console's checks of each cell (duty
// 0-100, rpm 0-100000, no duty twice); the line at fault is named.
bool readPreset(const QString &path, QList<CurvePoint> *points, QString *problem);
bool readTemplate(QList<CurvePoint> *points, QString *problem);
