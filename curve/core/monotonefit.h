#pragma once

#include "curvepoint.h"

#include <QList>
#include <QString>

// The shape-preserving alternative to computeSpline: a monotone cubic Hermite
// fit (Fritsch and Carlson). Each piece stays between its two points, so the
// curve never overshoots, and it still passes through every point. The
// segments have the form the device takes: one per point, in duty order, the
// last one (a_n, 0, 0, 0); both ends are flat, like the clamped spline's.
// Failures as computeSpline's.
QList<SplineSegment> computeMonotoneFit(const QList<CurvePoint> &points, bool *ok = nullptr,
                                        QString *errorText = nullptr);
