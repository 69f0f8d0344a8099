#pragma once

#include "curvefit.h"
#include "curvepoint.h"

#include <QList>
#include <QString>

// The checks a curve passes before it is written to the device or
// previewed, without any window: the outcome is a code and its translated
// text, and the caller decides how to show it.
enum class CurveProblem {
    None,
    TooFewPoints,  // fewer than 2 rows
    DuplicateDuty, // a duty repeats
    InvalidFit,    // the spline fit refused the points
    TooManyPoints, // more pieces than the device stores
};

struct CurveCheck
{
    CurveProblem problem = CurveProblem::None;
    QString text;                  // the warning to show; empty when ok
    QList<CurvePoint> points;      // sorted by duty; empty on failure
    QList<SplineSegment> segments; // filled by fitCurvePoints only; empty on failure

    bool ok() const { return problem == CurveProblem::None; }
};

// The rejection of a curve with more points than the device stores,
// naming the limit.
QString tooManyPointsText();

// The rows sorted by duty (stable, so equal rows keep their order), unless
// there are fewer than 2 or a duty repeats.
CurveCheck checkCurvePoints(const QList<CurvePoint> &rows);

// checkCurvePoints, the fit (the clamped spline unless told otherwise), and
// the device's point limit.
CurveCheck fitCurvePoints(const QList<CurvePoint> &rows, CurveFit fit = CurveFit::Clamped);
