#include "curveshape.h"

#include <algorithm>
#include <cmath>

namespace {

// Far below what the device or a user can tell apart, far above the
// rounding of double arithmetic on these values.
constexpr double rpmNoise = 0.01;

void consider(SegmentReach &r, const SplineSegment &s, double t)
{
    const double v = s.valueAt(t);
    const double duty = r.fromDuty + t;
    if (v < r.lowest) {
        r.lowest = v;
        r.lowestAt = duty;
    }
    if (v > r.highest) {
        r.highest = v;
        r.highestAt = duty;
    }
}

// The piece's extremes on 0..h: its ends and the roots of b + 2ct + 3dt^2
// that fall inside.
SegmentReach reach(const SplineSegment &s, double from, double to)
{
    SegmentReach r;
    r.fromDuty = from;
    r.toDuty = to;
    const double h = to - from;
    r.lowest = r.highest = s.valueAt(0);
    r.lowestAt = r.highestAt = from;
    consider(r, s, h);
    const double qa = 3 * s.d, qb = 2 * s.c, qc = s.b;
    QList<double> roots;
    if (std::abs(qa) < 1e-15) {
        if (std::abs(qb) > 1e-15)
            roots << -qc / qb;
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            roots << (-qb - root) / (2 * qa) << (-qb + root) / (2 * qa);
        }
    }
    for (double t : roots)
        if (t > 0 && t < h)
            consider(r, s, t);
    return r;
}

} // namespace

CurveShape analyzeCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments)
{
    CurveShape shape;
    if (points.isEmpty())
        return shape;
    double top = points.first().rpm, bottom = top;
    for (const CurvePoint &p : points) {
        top = std::max<double>(top, p.rpm);
        bottom = std::min<double>(bottom, p.rpm);
    }
    shape.lowest = bottom;
    shape.highest = top;
    // A flat curve has no range at all; the floor keeps rounding noise in
    // the coefficients (a fit that gives 100000.00000000003 at its own last
    // point) from counting as an overshoot.
    const double tolerance = std::max(0.01 * (top - bottom), rpmNoise);

    const int pieces = std::min(points.size(), segments.size()) - 1;
    double worstExcess = 0;
    for (int i = 0; i < pieces; ++i) {
        const double y0 = points.at(i).rpm, y1 = points.at(i + 1).rpm;
        SegmentReach r = reach(segments.at(i), points.at(i).duty, points.at(i + 1).duty);
        r.index = i;
        shape.lowest = std::min(shape.lowest, r.lowest);
        shape.highest = std::max(shape.highest, r.highest);

        // How far each extreme strays beyond what is allowed of it. An
        // extreme at one of the piece's own ends is a table value, which the
        // table keeps in range: it never strays.
        const bool highInside = r.highestAt > r.fromDuty && r.highestAt < r.toDuty;
        const bool lowInside = r.lowestAt > r.fromDuty && r.lowestAt < r.toDuty;
        const double above =
            highInside ? std::max(r.highest - (std::max(y0, y1) + tolerance), r.highest - (double(maxRpm) + rpmNoise))
                       : 0;
        const double below = lowInside ? std::max((std::min(y0, y1) - tolerance) - r.lowest, -rpmNoise - r.lowest) : 0;
        if (above > 0 || below > 0) {
            r.flagged = true;
            const bool high = above >= below;
            r.extreme = high ? r.highest : r.lowest;
            r.extremeAt = high ? r.highestAt : r.lowestAt;
            const double excess = std::max(above, below);
            if (shape.worst < 0 || excess > worstExcess) {
                shape.worst = shape.segments.size();
                worstExcess = excess;
            }
        }
        shape.segments << r;
    }
    return shape;
}

static bool fuzzyEqual(double x, double y)
{
    return std::abs(x - y) * 1000000000000. <= std::min(std::abs(x), std::abs(y));
}

double curveValueAt(const QList<CurvePoint> &points, const QList<SplineSegment> &segments, double x)
{
    if (points.isEmpty())
        return 0;
    const double first = points.first().duty;
    const double last = points.last().duty;
    if (x < first || fuzzyEqual(x, first))
        return points.first().rpm;
    if (x > last || fuzzyEqual(x, last))
        return points.last().rpm;
    for (int i = 1; i < points.size(); ++i) {
        if (points.at(i).duty > x) {
            if (i - 1 >= segments.size())
                break; // points without their segments give nothing in between
            const SplineSegment &s = segments.at(i - 1);
            const double t = x - points.at(i - 1).duty;
            return s.a + s.b * t + s.c * t * t + s.d * t * t * t;
        }
    }
    return 0;
}
