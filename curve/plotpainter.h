#pragma once

#include "curvepoint.h"
#include "curveshape.h"
#include "plotframe.h"

#include <QColor>
#include <QList>
#include <QSet>

#include <functional>

class QPainter;

// The colours of a curve plot, chosen once from the theme.
struct PlotColors
{
    QColor background; // the margin around the plot area
    QColor plot;       // the plot area
    QColor foreground; // axes, values, curve
    QColor grid;       // the foreground, translucent
    QColor warning;    // pieces of the curve that stray

    static PlotColors forTheme();
};

// One stretch of duty where the fitted curve strays (see analyzeCurve).
struct DutySpan
{
    double from = 0;
    double to = 0;
};

namespace PlotPainter {

// Fills the plot area, draws the axes, the dash-dot grid (every 10 % of
// duty, every rpmStep() of rpm), the axis values beside them and the axis
// titles.
void paintGrid(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRectF &dirty);

// A band behind every straying span, so the eye finds it before the dots.
void paintWarningSpans(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QList<DutySpan> &spans);

// The curve as a chain of dots every half percent of duty inside the dirty
// area; dots inside a straying span take the warning colour.
void paintCurve(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRectF &dirty,
                const std::function<double(double)> &valueAt, const QList<DutySpan> &spans);

// A second curve (the one the device holds) as a faint line, behind the
// curve drawn by paintCurve.
void paintFaintCurve(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRectF &dirty,
                     const std::function<double(double)> &valueAt);

// The table's points as rings; the selected ones filled.
void paintPoints(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QList<CurvePoint> &points,
                 const QSet<int> &selected = {});

// The whole plot as the preview and the editable plot draw it: the margin,
// the grid and values, the bands of straying pieces, the faint curve behind
// (when behind is set), the curve (when valueAt is set) and the points.
void paintPlot(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRect &dirty,
               const CurveShape &shape, const std::function<double(double)> &valueAt, const QList<CurvePoint> &points,
               const QSet<int> &selected = {}, const std::function<double(double)> &behind = {});

} // namespace PlotPainter
