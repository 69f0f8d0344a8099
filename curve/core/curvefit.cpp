/*
 * Chooses the fitter; any value other than Monotone gets the spline from computeSpline().
 */
#include "curvefit.h"

#include "monotonefit.h"
#include "spline.h"

QList<SplineSegment> fitSegments(const QList<CurvePoint> &points, CurveFit fit, bool *ok, QString *errorText)
{
    return fit == CurveFit::Monotone ? computeMonotoneFit(points, ok, errorText) : computeSpline(points, ok, errorText);
}
