/*
 * Turns table rows into a checked, sorted curve and then into segments, stopping at the first rule
 * that fails. fitCurvePoints starts from the result of checkCurvePoints, so the fit only sees at
 * least two points with distinct, ascending duties. Both report through one CurveCheck, in which a
 * rejection carries a code and its text.
 */
#include "pointcheck.h"

#include "spline.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace {

// The texts belong to the console window, which shows them; keeping its
// context keeps their translations.
CurveCheck failed(CurveProblem problem, const QString &text)
{
    // Built from scratch, so a rejection after the fit drops the points and segments gathered
    // until then.
    CurveCheck result;
    result.problem = problem;
    result.text = text;
    return result;
}

} // namespace

QString tooManyPointsText()
{
    return QCoreApplication::translate("NVTachRA", "Too many points: the device holds at most %1").arg(maxPoints);
}

CurveCheck checkCurvePoints(const QList<CurvePoint> &rows)
{
    if (rows.size() < 2)
        return failed(CurveProblem::TooFewPoints,
                      QCoreApplication::translate("NVTachRA", "Please specify at least 2 points"));
    QSet<quint32> seen;
    for (const CurvePoint &p : rows) {
        // Scans in table order and names the first duty met again: 30, 50, 50, 30 reports 50.
        if (seen.contains(p.duty))
            return failed(CurveProblem::DuplicateDuty,
                          QCoreApplication::translate("NVTachRA", "Duplicate duty value %1").arg(p.duty));
        seen.insert(p.duty);
    }
    CurveCheck result;
    result.points = rows;
    std::stable_sort(result.points.begin(), result.points.end(),
                     [](const CurvePoint &l, const CurvePoint &r) { return l.duty < r.duty; });
    return result;
}

CurveCheck fitCurvePoints(const QList<CurvePoint> &rows, CurveFit fit)
{
    CurveCheck result = checkCurvePoints(rows);
    if (!result.ok())
        return result;
    bool ok = false;
    QString errorText;
    result.segments = fitSegments(result.points, fit, &ok, &errorText);
    if (!ok)
        return failed(CurveProblem::InvalidFit,
                      QCoreApplication::translate("NVTachRA", "The data in the table is invalid. %1").arg(errorText));
    // Exactly maxPoints segments still pass.
    if (result.segments.size() > maxPoints)
        return failed(CurveProblem::TooManyPoints, tooManyPointsText());
    return result;
}
