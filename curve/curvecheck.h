#pragma once

#include "curvefit.h"
#include "curvepoint.h"

#include <QList>

class QWidget;
class RPMCurveModel;

// The window side of the curve checks (pointcheck.h): rejections are shown
// as warning boxes over parent; the table itself is never changed.

// The warning box of a rejected curve ("Invalid Data"), over parent.
void warnInvalidData(QWidget *parent, const QString &text);

// The table's points sorted by duty, or an empty list (and *ok false) when
// there are fewer than 2 rows or a duty repeats.
QList<CurvePoint> collectPoints(const RPMCurveModel &model, QWidget *parent, bool *ok = nullptr);

// collectPoints, the spline fit, and the device's point limit. On success
// fills *points and *segments (either may be null) and returns true; on
// failure leaves an empty list in *points and *segments.
bool prepareCurve(const RPMCurveModel &model, QWidget *parent, QList<CurvePoint> *points,
                  QList<SplineSegment> *segments, CurveFit fit = CurveFit::Clamped);
