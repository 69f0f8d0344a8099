/*
 * Draws a curve plot in layers, each function adding one on top of the last. paintPlot() sets the
 * order and turns the flagged segments into the spans that both the bands and the dots are
 * coloured by. Positions come from a PlotFrame that must already be laid out, and the curves are
 * sampled through a callback, so nothing here knows how a curve is computed. The functions that
 * change the painter's pen, clip or transform save and restore it.
 */
#include "plotpainter.h"

#include "theme.h"

#include <QLocale>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

// Reads the theme once per call; a PlotColors made earlier keeps its colours when the theme
// changes.
PlotColors PlotColors::forTheme()
{
    const bool dark = isDarkTheme();
    PlotColors c;
    c.background = dark ? QColor(Qt::black) : QColor(Qt::white);
    c.plot = dark ? QColor(QStringLiteral("#343434")) : QColor(QStringLiteral("#ededed"));
    c.foreground = dark ? QColor(Qt::white) : QColor(Qt::black);
    c.grid = c.foreground;
    c.grid.setAlpha(190);
    // A clear red that reads on either plot area, for dots as well as bands.
    c.warning = dark ? QColor(QStringLiteral("#ff6e6e")) : QColor(QStringLiteral("#c62828"));
    return c;
}

namespace PlotPainter {

void paintGrid(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRectF &dirty)
{
    const QRectF area = frame.plotArea();
    // Only the part of the plot area that needs repainting is filled and gridded.
    const QRectF R = dirty.intersected(area);
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(R, colors.plot);

    QPen solid(colors.foreground, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Cosmetic pens keep their width in pixels whatever the painter's transform.
    solid.setCosmetic(true);
    QPen dashed(colors.grid, 0, Qt::DashDotLine);
    dashed.setCosmetic(true);

    p.setPen(dashed);
    // Starts at 10 because the line at 0 % is the solid axis drawn below.
    for (int d = 10; d <= 100; d += 10) {
        const double x = frame.toPixel(d, 0).x();
        if (R.left() <= x && x <= R.right())
            p.drawLine(QPointF(x, R.top()), QPointF(x, R.bottom()));
    }
    const QList<int> ticks = frame.rpmTicks();
    for (int v : ticks) {
        const double y = frame.toPixel(0, v).y();
        // The tick at the bottom of the axis is left out, as the solid axis line runs there.
        if (R.top() <= y && y <= R.bottom() && v != frame.rpmBottom())
            p.drawLine(QPointF(R.left(), y), QPointF(R.right(), y));
    }
    p.setPen(solid);
    p.drawLine(area.topLeft(), area.bottomLeft());
    p.drawLine(area.bottomLeft(), area.bottomRight());
    // The zero line, when the curve dips below it.
    if (frame.rpmBottom() < 0) {
        // With a negative bottom the horizontal axis is no longer at 0 rpm, so 0 gets a solid line
        // of its own.
        const double y = frame.toPixel(0, 0).y();
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }

    // Axis values, outside the plot area; in a small plot only every second
    // (or fifth) one, so that they never run into each other.
    const QLocale locale;
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(colors.foreground);
    const double tenPercent = area.width() / 10;
    const int dutyWidth = fm.horizontalAdvance(locale.toString(100)) + 4;
    // Takes the smallest step whose values fit side by side. With a plot area 200 pixels wide, ten
    // percent is 20 pixels; if a value needs 26, the step is 20, as 40 pixels are enough. All
    // three steps divide 100, so both ends keep their values.
    const int dutyStep = tenPercent >= dutyWidth ? 10 : 2 * tenPercent >= dutyWidth ? 20 : 50;
    for (int d = 0; d <= 100; d += dutyStep) {
        const QString text = locale.toString(d);
        const double x = frame.toPixel(d, 0).x();
        const int w = fm.horizontalAdvance(text);
        // drawText() takes the baseline, so the ascent is added to put the top of the text 4
        // pixels below the area.
        p.drawText(QPointF(x - w / 2.0, area.bottom() + 4 + fm.ascent()), text);
    }
    // The step leaves room for every line's value.
    for (int v : ticks) {
        const QString text = locale.toString(v);
        const double y = frame.toPixel(0, v).y();
        const int w = fm.horizontalAdvance(text);
        // Right-aligned 6 pixels left of the axis; half the ascent below the line centres the
        // digits on it.
        p.drawText(QPointF(area.left() - 6 - w, y + fm.ascent() / 2.0 - 1), text);
    }

    const QRectF duty = frame.dutyTitleRect();
    p.drawText(QPointF(duty.left(), duty.top() + fm.ascent()), PlotFrame::dutyTitle());
    const QRectF rpm = frame.rpmTitleRect();
    // Moves the origin to the lower end of the title's rectangle and turns it a quarter
    // counterclockwise, so that text drawn at 0,0 runs upwards. The translation has to come first,
    // since it is in unrotated widget coordinates. restore() undoes both.
    p.translate(rpm.left() + fm.ascent(), rpm.bottom());
    p.rotate(-90);
    p.drawText(QPointF(0, 0), PlotFrame::rpmTitle());
    p.restore();
}

// The bands are translucent, so the grid painted before them still shows through. They span the
// full height of the plot area and are not cut to a dirty rectangle.
void paintWarningSpans(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QList<DutySpan> &spans)
{
    const QRectF area = frame.plotArea();
    QColor band = colors.warning;
    band.setAlpha(45);
    for (const DutySpan &s : spans) {
        const double x0 = frame.toPixel(s.from, 0).x(), x1 = frame.toPixel(s.to, 0).x();
        p.fillRect(QRectF(QPointF(x0, area.top()), QPointF(x1, area.bottom())), band);
    }
}

void paintCurve(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRectF &dirty,
                const std::function<double(double)> &valueAt, const QList<DutySpan> &spans)
{
    const QRectF R = dirty.intersected(frame.plotArea());
    const double sx = frame.plotArea().width() / 100.0;
    // The radius grows with the width: at 500 pixels one percent is 5 pixels and the radius 2, so
    // dots 2.5 pixels apart overlap into a line. Below 300 pixels the minimum of 1.2 keeps them
    // visible.
    const double r = std::max(0.4 * sx, 1.2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Cuts off dots that reach over the edge or lie outside the rpm axis.
    p.setClipRect(frame.plotArea());
    // The curve is sampled from 0 to 100 % only, even where the dirty area reaches further.
    const double first = std::max(0.0, frame.dutyAt(R.left()));
    const double end = std::min(frame.dutyAt(R.right()), 100.0);
    // Whole steps of half a percent from 0, so that a partial repaint puts
    // its dots where a full one does.
    for (double x = std::ceil(first * 2) / 2; x <= end; x += 0.5) {
        // Both ends of a span count as straying, as in the bands.
        const bool strays =
            std::any_of(spans.begin(), spans.end(), [x](const DutySpan &s) { return s.from <= x && x <= s.to; });
        p.setBrush(strays ? colors.warning : colors.foreground);
        const QPointF c = frame.toPixel(x, valueAt(x));
        p.drawEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
    }
    p.restore();
}

void paintFaintCurve(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRectF &dirty,
                     const std::function<double(double)> &valueAt)
{
    const QRectF R = dirty.intersected(frame.plotArea());
    QColor faint = colors.foreground;
    faint.setAlpha(80);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(frame.plotArea());
    p.setPen(QPen(faint, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this a brush left on the painter would stay set for the polyline.
    p.setBrush(Qt::NoBrush);
    // A step to either side of the dirty area, so that the line joins up.
    const double first = std::max(0.0, std::floor(frame.dutyAt(R.left()) * 2) / 2 - 0.5);
    // Together with the start above: a dirty area from 12.3 to 20.2 % is sampled from 11.5 to 20.5
    // %, so the line enters and leaves it at its true slope.
    const double end = std::min(frame.dutyAt(R.right()) + 0.5, 100.0);
    QPolygonF line;
    for (double x = first; x <= end; x += 0.5)
        line << frame.toPixel(x, valueAt(x));
    p.drawPolyline(line);
    p.restore();
}

// There is no clip here, so a ring on the edge of the plot area is drawn whole. The numbers in
// selected are positions in points.
void paintPoints(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QList<CurvePoint> &points,
                 const QSet<int> &selected)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen ring(colors.foreground, 1.5);
    p.setPen(ring);
    for (int i = 0; i < points.size(); ++i) {
        const QPointF c = frame.toPixel(points.at(i).duty, points.at(i).rpm);
        // Unselected rings are filled with the plot colour, which hides the curve behind them.
        p.setBrush(selected.contains(i) ? QBrush(colors.foreground) : QBrush(colors.plot));
        p.drawEllipse(c, 4.5, 4.5);
    }
    p.restore();
}

void paintPlot(QPainter &p, const PlotFrame &frame, const PlotColors &colors, const QRect &dirty,
               const CurveShape &shape, const std::function<double(double)> &valueAt, const QList<CurvePoint> &points,
               const QSet<int> &selected, const std::function<double(double)> &behind)
{
    // The margin's colour goes over the whole dirty rectangle first; paintGrid() then covers the
    // plot area with its own.
    p.fillRect(dirty, colors.background);
    QList<DutySpan> spans;
    for (const SegmentReach &r : shape.segments)
        if (r.flagged)
            spans << DutySpan{r.fromDuty, r.toDuty};
    paintGrid(p, frame, colors, dirty);
    paintWarningSpans(p, frame, colors, spans);
    // Comes before the check for points, so the second curve shows even when the table is empty.
    if (behind)
        paintFaintCurve(p, frame, colors, dirty, behind);
    // Without points neither valueAt nor the rings are used, and the grid stands alone.
    if (points.isEmpty())
        return;
    if (valueAt)
        paintCurve(p, frame, colors, dirty, valueAt, spans);
    paintPoints(p, frame, colors, points, selected);
}

} // namespace PlotPainter
