#pragma once

#include <QFontMetrics>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

// The duty x rpm coordinate frame of a curve plot: the plot area inside a
// widget, with room on the left and below for the axis values, and the
// mapping between duty/rpm and pixels. The rpm axis spans whatever range
// the caller gives it, so a fit that swings past the table stays in view.
class PlotFrame
{
public:
    // The rpm axis for values from lowest to highest: rounded to the nearest
    // thousand (halves away from zero) plus a thousand of headroom; 0 stays
    // the bottom unless the curve goes below it.
    void setRpmSpan(double lowest, double highest);
    // The axis ends as they are (bottom below top).
    void setRpmAxis(int bottom, int top);
    // Lays the plot area out inside the widget rectangle.
    void layout(const QRect &widget, const QFontMetrics &metrics);

    int rpmTop() const { return m_top; }
    int rpmBottom() const { return m_bottom; }
    // Distance between horizontal grid lines: 1, 2 or 5 x 10^n rpm, at least
    // 1000, with at most 12 of them on the axis and, once laid out, room for
    // every line's value beside it.
    int rpmStep() const;
    // The grid lines' rpm values, multiples of the step from 0 in both directions.
    QList<int> rpmTicks() const;
    QRectF plotArea() const { return m_area; }
    // Where the axis titles go once laid out: the duty title under the duty
    // values, the rpm title (drawn upwards) left of the rpm values.
    QRectF dutyTitleRect() const { return m_dutyTitle; }
    QRectF rpmTitleRect() const { return m_rpmTitle; }
    // The axis titles, with their units, as the table's headers say them.
    static QString dutyTitle();
    static QString rpmTitle();

    QPointF toPixel(double duty, double rpm) const;
    double dutyAt(double x) const;
    double rpmAt(double y) const;

    static int roundedTop(double highest);

private:
    int m_top = 1000;
    int m_bottom = 0;
    QRectF m_area;
    QRectF m_dutyTitle;
    QRectF m_rpmTitle;
    int m_valueHeight = 0; // room one value needs beside its line
};
