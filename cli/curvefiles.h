#pragma once

#include "curvepoint.h"

#include <QList>
#include <QString>

// The points of a .fancfg preset, and of the built-in template, in file
// order and unchecked. False with the console's words in *problem.
bool readPreset(const QString &path, QList<CurvePoint> *points, QString *problem);
bool readTemplate(QList<CurvePoint> *points, QString *problem);
