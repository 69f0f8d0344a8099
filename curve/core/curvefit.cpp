#include "curvefit.h"

#include "monotonefit.h"
#include "settingsstore.h"
#include "spline.h"

#include <QSettings>

namespace {
const QString monotoneKey = QStringLiteral("Curve/MonotoneFit");
}

QList<SplineSegment> fitSegments(const QList<CurvePoint> &points, CurveFit fit, bool *ok, QString *errorText)
{
    return fit == CurveFit::Monotone ? computeMonotoneFit(points, ok, errorText) : computeSpline(points, ok, errorText);
}

CurveFit storedCurveFit()
{
    return QSettings().value(monotoneKey, false).toBool() ? CurveFit::Monotone : CurveFit::Clamped;
}

void storeCurveFit(CurveFit fit)
{
    settingsstore::store(monotoneKey, fit == CurveFit::Monotone);
}
