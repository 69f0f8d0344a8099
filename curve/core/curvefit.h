#pragma once

#include "curvepoint.h"

#include <QList>
#include <QString>

// Which fit turns the table into the segments the device receives: the
// clamped cubic spline, or the shape-preserving monotone fit the user can
// opt into ("Monotone fit" on the Config page).
enum class CurveFit { Clamped, Monotone };

QList<SplineSegment> fitSegments(const QList<CurvePoint> &points, CurveFit fit, bool *ok = nullptr,
                                 QString *errorText = nullptr);
