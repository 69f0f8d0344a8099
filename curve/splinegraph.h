#pragma once

#include "curvepoint.h"
#include "curveshape.h"
#include "plotframe.h"
#include "plotpainter.h"

#include <QColor>
#include <QList>
#include <QWidget>

// A window of its own that plots the fitted curve over the full duty range
// as a chain of dots on a dashed grid, with the axis values, the table's
// points, and the pieces that stray highlighted. The rpm axis covers the
// whole fitted curve, not only the table. It shows a snapshot: only
// setCurve() changes what it draws. Closing or Escape hides it, so the
// owner reuses it.
class SplineGraph : public QWidget
{
    Q_OBJECT
public:
    explicit SplineGraph(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments);
    double valueAt(double duty) const;
    int rpmTop() const { return m_frame.rpmTop(); }
    int rpmBottom() const { return m_frame.rpmBottom(); }
    const CurveShape &shape() const { return m_shape; }
    // The frame laid out for the window's current size, for callers that
    // check the drawing.
    const PlotFrame &frame() const;
    // Pixels of the plot area's grid and dots, for callers that check the drawing.
    QColor backgroundColor() const { return m_colors.background; }
    QColor foregroundColor() const { return m_colors.foreground; }
    QColor plotColor() const { return m_colors.plot; }
    QColor warningColor() const { return m_colors.warning; }

    static int rpmTopFor(const QList<CurvePoint> &points);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QList<CurvePoint> m_points;
    QList<SplineSegment> m_segments;
    CurveShape m_shape;
    mutable PlotFrame m_frame;
    PlotColors m_colors;
};
