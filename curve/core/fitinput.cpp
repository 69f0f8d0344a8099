/*
 * Gives both fits one way to report an outcome through optional pointers, and one ascending duty
 * order for their points.
 */
#include "fitinput.h"

#include <algorithm>

namespace FitInput {

QList<SplineSegment> failure(bool *ok, QString *errorText, const QString &text)
{
    if (ok)
        *ok = false;
    if (errorText)
        *errorText = text;
    return {};
}

QList<SplineSegment> success(bool *ok, QString *errorText, const QList<SplineSegment> &segments)
{
    if (ok)
        *ok = true;
    if (errorText)
        errorText->clear();
    return segments;
}

// Takes the list by value, so the caller's own order is left alone.
QList<CurvePoint> sortedByDuty(QList<CurvePoint> points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint &l, const CurvePoint &r) { return l.duty < r.duty; });
    return points;
}

} // namespace FitInput
