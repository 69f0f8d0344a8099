#include "splinegraph.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
    m_frame.setRpmSpan(m_shape.lowest, m_shape.highest);
    show();
    raise();
}

const PlotFrame &SplineGraph::frame() const
{
    m_frame.layout(rect(), fontMetrics());
    return m_frame;
}

static bool fuzzyEqual(double x, double y)
{
    return std::abs(x - y) * 1000000000000. <= std::min(std::abs(x), std::abs(y));
}

double SplineGraph::valueAt(double x) const
{
    if (m_points.isEmpty())
        return 0;
    const double first = m_points.first().duty;
    const double last = m_points.last().duty;
    if (x < first || fuzzyEqual(x, first))
        return m_points.first().rpm;
    if (x > last || fuzzyEqual(x, last))
        return m_points.last().rpm;
    for (int i = 1; i < m_points.size(); ++i) {
        if (m_points.at(i).duty > x) {
            if (i - 1 >= m_segments.size())
                break; // a snapshot without its segments draws nothing in between
            const SplineSegment &s = m_segments.at(i - 1);
            const double t = x - m_points.at(i - 1).duty;
            return s.a + s.b * t + s.c * t * t + s.d * t * t * t;
        }
    }
    return 0;
}

void SplineGraph::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), m_colors.background);
    const PlotFrame &f = frame();
    QList<DutySpan> spans;
    for (const SegmentReach &r : m_shape.segments)
        if (r.flagged)
            spans << DutySpan{r.fromDuty, r.toDuty};
    PlotPainter::paintGrid(p, f, m_colors, event->rect());
    PlotPainter::paintWarningSpans(p, f, m_colors, spans);
    if (m_points.isEmpty())
        return;
    PlotPainter::paintCurve(
        p, f, m_colors, event->rect(), [this](double x) { return valueAt(x); }, spans);
    PlotPainter::paintPoints(p, f, m_colors, m_points);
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
    event->ignore();
    hide();
}
