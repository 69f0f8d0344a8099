/*
 * Checks a new point against the table, finds its row and inserts it. Everything that can refuse
 * the point with a warning comes before the history step is opened, so a refusal never touches the
 * model.
 */
#include "pointaddition.h"

#include "curvecheck.h"
#include "curvehistory.h"
#include "pointcheck.h"
#include "rpmcurvemodel.h"

#include <QCoreApplication>

#include <algorithm>

int addPoint(RPMCurveModel *model, CurveHistory *history, const CurvePoint &point, QWidget *parent)
{
    if (!model)
        return -1;
    const QList<CurvePoint> &points = model->points();
    if (points.size() >= maxPoints) {
        warnInvalidData(parent, tooManyPointsText());
        return -1;
    }
    if (std::any_of(points.begin(), points.end(), [&](const CurvePoint &p) { return p.duty == point.duty; })) {
        warnInvalidData(parent, QCoreApplication::translate("NVTachRA", "Duplicate duty value %1").arg(point.duty));
        return -1;
    }
    // For duties 20, 40 and 60 a new 50 goes to row 2, before the 60. The binary search needs
    // sorted input, hence the check.
    auto byDuty = [](const CurvePoint &l, const CurvePoint &r) { return l.duty < r.duty; };
    const int row = std::is_sorted(points.begin(), points.end(), byDuty)
                        ? int(std::upper_bound(points.begin(), points.end(), point, byDuty) - points.begin())
                        : points.size();
    // Lives until the function returns, so it spans both the insertion and the filling of the row.
    CurveHistory::Step step(history, QCoreApplication::translate("CurvePlot", "Add Point"));
    if (!model->insertRows(row, 1) || !model->setPoint(row, point))
        return -1;
    return row;
}
