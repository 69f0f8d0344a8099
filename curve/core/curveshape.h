#pragma once

#include "curvepoint.h"

#include <QList>

// Where a fitted curve goes between its points. The device follows the cubic
// pieces, not the table, so a fit that swings past its points turns into
// speeds nobody typed in.
struct SegmentReach
{
    int index = 0;       // the segment's first point in the sorted list
    double fromDuty = 0; // the piece spans fromDuty .. toDuty
    double toDuty = 0;
    double lowest = 0; // the piece's smallest and largest value on that span
    double highest = 0;
    double lowestAt = 0; // duty of each
    double highestAt = 0;
    bool flagged = false; // below 0, above maxRpm, or overshooting its points
    double extreme = 0;   // the flagged value (the worse of the two), when flagged
    double extremeAt = 0;
};

struct CurveShape
{
    double lowest = 0; // over the whole curve, points and pieces
    double highest = 0;
    QList<SegmentReach> segments; // one per interval between two points
    // The flagged segment that strays farthest, or -1 when none is.
    int worst = -1;

    bool isFlagged() const { return worst >= 0; }
};

// Walks every piece between two consecutive points (sorted by duty, one
// segment per point as computeSpline returns them) and finds its extremes
// exactly, from the roots of its slope. A piece is flagged when it leaves
// 0..maxRpm, or when it rises above the larger (falls below the smaller) of
// its two points by more than 1 % of the points' rpm range; both compared
// with a hundredth of an rpm to spare, and never for an extreme at the
// piece's own end points.
CurveShape analyzeCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments);

// The rpm the fitted curve gives at a duty: flat at the first point's rpm
// below it and at the last point's above it (as the device holds them),
// the piece of the point below in between. 0 without points.
double curveValueAt(const QList<CurvePoint> &points, const QList<SplineSegment> &segments, double duty);
