/*
 * Runs the point checks on a model's rows and shows a rejection in a modal box. The box blocks
 * until it is closed, and only then do the outputs get their values and the caller its answer.
 */
#include "curvecheck.h"

#include "pointcheck.h"
#include "rpmcurvemodel.h"

#include <QCoreApplication>
#include <QMessageBox>

// The texts come from the table, never from outside, but a box is plain
// text all the same.
void warnInvalidData(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("NVTachRA", "Invalid Data"), text,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QList<CurvePoint> collectPoints(const RPMCurveModel &model, QWidget *parent, bool *ok)
{
    const CurveCheck check = checkCurvePoints(model.points());
    if (!check.ok())
        warnInvalidData(parent, check.text);
    if (ok)
        *ok = check.ok();
    return check.points;
}

bool prepareCurve(const RPMCurveModel &model, QWidget *parent, QList<CurvePoint> *points,
                  QList<SplineSegment> *segments, CurveFit fit)
{
    const CurveCheck check = fitCurvePoints(model.points(), fit);
    if (!check.ok())
        warnInvalidData(parent, check.text);
    // Written on failure too: the lists in check are then empty and replace whatever the caller
    // held there.
    if (points)
        *points = check.points;
    if (segments)
        *segments = check.segments;
    return check.ok();
}
