/*
 * Keeps copies of a curve's points and segments and hands them to PlotPainter on each paint.
 * setCurve() analyses the curve once, and its shape sets both the rpm axis and the warning bands.
 */
#include "splinegraph.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

SplineGraph::SplineGraph(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_colors(PlotColors::forTheme())
{}

int SplineGraph::rpmTopFor(const QList<CurvePoint> &points)
{
    quint32 top = 0;
    for (const CurvePoint &p : points)
        top = std::max(top, p.rpm);
    return PlotFrame::roundedTop(top);
}

void SplineGraph::setCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments)
{
    m_points = points;
    m_segments = segments;
    m_shape = analyzeCurve(points, segments);
    // Needs the shape from the line above, whose extremes cover the fitted curve.
    m_frame.setRpmSpan(m_shape.lowest, m_shape.highest);
    show();
    raise();
}

const PlotFrame &SplineGraph::frame() const
{
    // Laid out anew on every call, so a new size or font needs no handler of its own.
    m_frame.layout(rect(), fontMetrics());
    return m_frame;
}

double SplineGraph::valueAt(double x) const
{
    return curveValueAt(m_points, m_segments, x);
}

void SplineGraph::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    PlotPainter::paintPlot(
        p, frame(), m_colors, event->rect(), m_shape, [this](double x) { return valueAt(x); }, m_points);
}

void SplineGraph::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        hide();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void SplineGraph::closeEvent(QCloseEvent *event)
{
    // Refusing the event keeps the widget from being closed; it is only hidden.
    event->ignore();
    hide();
}
