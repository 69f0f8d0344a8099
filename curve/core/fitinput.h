#pragma once

#include "curvepoint.h"

#include <QList>
#include <QString>

// What both fits (the clamped spline and the monotone fit) share before
// their arithmetic: how they fail, and the points in duty order.
namespace FitInput {

// Sets *ok to false and *errorText to text (either may be null); an empty list.
QList<SplineSegment> failure(bool *ok, QString *errorText, const QString &text);
// Sets *ok to true and clears *errorText; returns segments.
QList<SplineSegment> success(bool *ok, QString *errorText, const QList<SplineSegment> &segments);
// Stable, so that equal duties keep their order.
QList<CurvePoint> sortedByDuty(QList<CurvePoint> points);

} // namespace FitInput
