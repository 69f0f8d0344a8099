#pragma once

#include "curvepoint.h"

#include <QList>
#include <QString>

// Fits the clamped cubic spline (zero slope at the first and the last point)
// through points sorted by ascending duty. Returns one segment per point; the
// last one is (a_n, 0, c_n, 0). On failure returns an empty list, sets *ok to
// false and puts a translated reason into *errorText. Either pointer may be
// null. No widgets are involved: the caller decides how to report failures.
QList<SplineSegment> computeSpline(const QList<CurvePoint> &points, bool *ok = nullptr, QString *errorText = nullptr);
