#include "splinegraph.h"

#include "theme.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

SplineGraph::SplineGraph(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    const bool dark = isDarkTheme();
    m_background = dark ? QColor(Qt::black) : QColor(Qt::white);
    m_plot = dark ? QColor(QStringLiteral("#343434")) : QColor(QStringLiteral("#ededed"));
    m_foreground = dark ? QColor(Qt::white) : QColor(Qt::black);
}

int SplineGraph::rpmTopFor(const QList<CurvePoint> &points)
{
    qint64 top = 0;
    for (const CurvePoint &p : points)
        top = std::max<qint64>(top, p.rpm);
    // The nearest thousand (halves upward) plus one more thousand of headroom.
    return int((top + 1500) / 1000 * 1000);
}

void SplineGraph::setCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments)
{
    m_points = points;
    m_segments = segments;
    m_rpmTop = rpmTopFor(points);
    show();
    raise();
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
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.fillRect(event->rect(), m_background);

    const QRect plot(QPoint(10, 10), QPoint(width() - 11, height() - 11));
    const int W = plot.width();
    const int H = plot.height();
    p.translate(10, 10);
    const QRect R = event->rect().intersected(plot).translated(-10, -10);
    p.fillRect(R, m_plot);

    const double sx = W / 100.0;
    const double sy = double(H) / m_rpmTop;

    QColor grid = m_foreground;
    grid.setAlpha(190);
    QPen solid(m_foreground, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    solid.setCosmetic(true);
    QPen dashed(grid, 0, Qt::DashDotLine);
    dashed.setCosmetic(true);

    p.setPen(solid);
    p.drawLine(QPointF(0, R.top()), QPointF(0, R.bottom()));
    p.setPen(dashed);
    for (int d = 10; d <= 100; d += 10) {
        const double x = d * sx;
        if (R.left() <= x && x <= R.right())
            p.drawLine(QPointF(x, R.top()), QPointF(x, R.bottom()));
    }
    p.setPen(solid);
    p.drawLine(QPointF(R.left(), R.bottom()), QPointF(R.right(), R.bottom()));
    p.setPen(dashed);
    const int step = std::max(m_rpmTop / 10, 1000);
    for (int v = 0; v <= m_rpmTop; v += step) {
        const double y = H - v * sy;
        if (R.top() <= y && y <= R.bottom())
            p.drawLine(QPointF(R.left(), y), QPointF(R.right(), y));
    }

    if (m_points.isEmpty())
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(m_foreground);
    const double r = 0.4 * sx;
    const double end = std::min(R.right() / sx, 100.0);
    for (double x = R.left() / sx; x <= end; x += 0.5) {
        const double y = valueAt(x);
        p.drawEllipse(QRectF(sx * x - r, H - y * sy - r, 2 * r, 2 * r));
    }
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
