#pragma once

#include "curvepoint.h"

#include <QColor>
#include <QList>
#include <QWidget>

// A window of its own that plots the fitted curve over the full duty range
// as a chain of dots on a dashed grid. It shows a snapshot: only setCurve()
// changes what it draws. Closing or Escape hides it, so the owner reuses it.
class SplineGraph : public QWidget
{
    Q_OBJECT
public:
    explicit SplineGraph(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments);
    double valueAt(double duty) const;
    int rpmTop() const { return m_rpmTop; }
    // Pixels of the plot area's grid and dots, for callers that check the drawing.
    QColor backgroundColor() const { return m_background; }
    QColor foregroundColor() const { return m_foreground; }
    QColor plotColor() const { return m_plot; }

    static int rpmTopFor(const QList<CurvePoint> &points);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QList<CurvePoint> m_points;
    int m_rpmTop = 1000;
    QList<SplineSegment> m_segments;
    QColor m_background;
    QColor m_foreground;
    QColor m_plot;
};
