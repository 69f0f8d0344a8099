#include "curvecompare.h"

#include <algorithm>
#include <cmath>

namespace {

// Half a unit of the sixth decimal, and a hair more for the double that the
// text turns into on either side.
bool sameCoefficient(double sent, double read)
{
    return std::abs(sent - read) <= 0.5e-6 + 1e-9 * std::max(1.0, std::abs(sent));
}

} // namespace

int firstCurveDifference(const QList<CurvePoint> &sentPoints, const QList<SplineSegment> &sentSegments,
                         const QList<CurvePoint> &readPoints, const QList<SplineSegment> &readSegments)
{
    const int sent = std::min(sentPoints.size(), sentSegments.size());
    const int read = std::min(readPoints.size(), readSegments.size());
    for (int i = 0; i < std::min(sent, read); ++i) {
        const SplineSegment &s = sentSegments.at(i), &r = readSegments.at(i);
        if (sentPoints.at(i).duty != readPoints.at(i).duty || !sameCoefficient(s.a, r.a) ||
            !sameCoefficient(s.b, r.b) || !sameCoefficient(s.c, r.c) || !sameCoefficient(s.d, r.d))
            return i;
    }
    return sent == read ? -1 : std::min(sent, read);
}
