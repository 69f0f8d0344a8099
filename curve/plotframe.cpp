/*
 * Turns rpm and duty values into pixels and back for a plot inside a widget. The axis ends must be
 * set before layout(), since the left margin is measured from their printed widths. layout() then
 * fixes the plot area that toPixel(), dutyAt() and rpmAt() scale by.
 */
#include "plotframe.h"

#include "nicestep.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

// Rounds fractions up first, then adds 500 for the rounding and 1000 for the headroom before
// cutting to whole thousands: 1499 gives 2000, 1500 gives 3000. Zero and negative input give 1000,
// so the axis is never empty.
int PlotFrame::roundedTop(double highest)
{
    const qint64 top = qint64(std::ceil(std::max(highest, 0.0)));
    return int((top + 1500) / 1000 * 1000);
}

void PlotFrame::setRpmSpan(double lowest, double highest)
{
    m_top = roundedTop(highest);
    // Mirrors the rounding below zero: a lowest value of -200 puts the bottom at -1000.
    m_bottom = lowest < 0 ? -roundedTop(-lowest) : 0;
}

void PlotFrame::setRpmAxis(int bottom, int top)
{
    m_bottom = bottom;
    // Keeps the span at 1 or more, because toPixel() divides by it.
    m_top = std::max(top, bottom + 1);
}

QString PlotFrame::dutyTitle()
{
    return QCoreApplication::translate("RPMCurveModel", "Duty, %");
}

QString PlotFrame::rpmTitle()
{
    return QCoreApplication::translate("RPMCurveModel", "Speed, rpm");
}

int PlotFrame::rpmStep() const
{
    const double span = double(m_top) - m_bottom;
    double atLeast = span / 12;
    // Before layout() the value height is 0 and only the limit of 12 lines counts. Afterwards a
    // span of 10000 on 100 pixels with 20 pixel values needs at least 2000 per step.
    if (m_valueHeight > 0 && m_area.height() > 1)
        atLeast = std::max(atLeast, span * m_valueHeight / m_area.height());
    // The axis never spans more than a few hundred thousand rpm, so the
    // step fits an int.
    return int(std::max(1000.0, niceStep(atLeast)));
}

QList<int> PlotFrame::rpmTicks() const
{
    const int step = rpmStep();
    QList<int> ticks;
    // Prepending keeps the list ascending while the loop walks down from 0.
    for (int v = 0; v >= m_bottom; v -= step)
        ticks.prepend(v);
    for (int v = step; v <= m_top; v += step)
        ticks.append(v);
    return ticks;
}

void PlotFrame::layout(const QRect &widget, const QFontMetrics &metrics)
{
    const QLocale locale;
    const int widest = std::max(metrics.horizontalAdvance(locale.toString(m_top)),
                                metrics.horizontalAdvance(locale.toString(m_bottom)));
    const int line = metrics.height();
    // The rpm title runs upwards along the left edge, the duty title under
    // the duty values.
    const int left = 6 + line + 4 + widest + 6;
    // The value 100 is centred on the right edge, so half of it sticks out.
    const int right = std::max(10, metrics.horizontalAdvance(QStringLiteral("100")) / 2 + 4);
    const int bottom = 4 + line + 2 + line + 4;
    const int top = std::max(10, line / 2 + 2);
    // At least one pixel each way, so the inverse mappings never divide by zero.
    m_area = QRectF(widget.left() + left, widget.top() + top, std::max(1, widget.width() - left - right),
                    std::max(1, widget.height() - top - bottom));
    m_valueHeight = line;
    const double dutyWidth = metrics.horizontalAdvance(dutyTitle());
    m_dutyTitle = QRectF(m_area.center().x() - dutyWidth / 2, m_area.bottom() + 4 + line + 2, dutyWidth, line);
    const double rpmLength = metrics.horizontalAdvance(rpmTitle());
    m_rpmTitle = QRectF(widget.left() + 6, m_area.center().y() - rpmLength / 2, line, rpmLength);
}

QPointF PlotFrame::toPixel(double duty, double rpm) const
{
    // Pixel y grows downwards, hence the subtraction from the bottom edge below.
    const double x = m_area.left() + duty * m_area.width() / 100.0;
    const double y = m_area.bottom() - (rpm - m_bottom) * m_area.height() / (m_top - m_bottom);
    return {x, y};
}

// Not clamped: an x outside the plot area gives a duty below 0 or above 100.
double PlotFrame::dutyAt(double x) const
{
    return (x - m_area.left()) * 100.0 / m_area.width();
}

double PlotFrame::rpmAt(double y) const
{
    return m_bottom + (m_area.bottom() - y) * (m_top - m_bottom) / m_area.height();
}
