#include "curvefit.h"

#include "monotonefit.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "spline.h"

#include <QSettings>

QList<SplineSegment> fitSegments(const QList<CurvePoint> &points, CurveFit fit, bool *ok, QString *errorText)
{
    return fit == CurveFit::Monotone ? computeMonotoneFit(points, ok, errorText) : computeSpline(points, ok, errorText);
}

CurveFit storedCurveFit()
{
    return QSettings().value(settingskeys::MonotoneFit, false).toBool() ? CurveFit::Monotone : CurveFit::Clamped;
}

void storeCurveFit(CurveFit fit)
{
    settingsstore::store(settingskeys::MonotoneFit, fit == CurveFit::Monotone);
}
