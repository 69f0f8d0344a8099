#pragma once

#include "curvepoint.h"

#include <QList>

// Whether the curve a device reports back is the one it was sent. The
// coefficients travel with six decimals, so each may differ from the sent
// value by that rounding and no more. Returns the index of the first point
// that differs (a missing or extra point included), or -1 when they agree.
int firstCurveDifference(const QList<CurvePoint> &sentPoints, const QList<SplineSegment> &sentSegments,
                         const QList<CurvePoint> &readPoints, const QList<SplineSegment> &readSegments);
