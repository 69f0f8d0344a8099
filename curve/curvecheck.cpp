#include "curvecheck.h"

#include "rpmcurvemodel.h"
#include "spline.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSet>

#include <algorithm>

namespace {

// The messages belong to the console window, which shows them.
void warn(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QCoreApplication::translate("NVTachRA", "Invalid Data"), text);
}

} // namespace

QList<CurvePoint> collectPoints(const RPMCurveModel &model, QWidget *parent, bool *ok)
{
    if (ok)
        *ok = false;
    const QList<CurvePoint> &rows = model.points();
    if (rows.size() < 2) {
        warn(parent, QCoreApplication::translate("NVTachRA", "Please specify at least 2 points"));
        return {};
    }
    QSet<quint32> seen;
    for (const CurvePoint &p : rows) {
        if (seen.contains(p.duty)) {
            warn(parent, QCoreApplication::translate("NVTachRA", "Duplicate duty value %1").arg(p.duty));
            return {};
        }
        seen.insert(p.duty);
    }
    QList<CurvePoint> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CurvePoint &l, const CurvePoint &r) { return l.duty < r.duty; });
    if (ok)
        *ok = true;
    return sorted;
}

bool prepareCurve(const RPMCurveModel &model, QWidget *parent, QList<CurvePoint> *points,
                  QList<SplineSegment> *segments)
{
    bool ok = false;
    QList<CurvePoint> collected = collectPoints(model, parent, &ok);
    QList<SplineSegment> fitted;
    if (ok) {
        QString errorText;
        fitted = computeSpline(collected, &ok, &errorText);
        if (!ok) {
            warn(parent,
                 QCoreApplication::translate("NVTachRA", "The data in the table is invalid. %1").arg(errorText));
        } else if (fitted.size() > maxPoints) {
            warn(parent, QCoreApplication::translate("NVTachRA", "Too many points"));
            ok = false;
        }
    }
    if (!ok) {
        collected.clear();
        fitted.clear();
    }
    if (points)
        *points = collected;
    if (segments)
        *segments = fitted;
    return ok;
}
