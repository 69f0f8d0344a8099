#pragma once

#include "curvefit.h"
#include "curvepoint.h"
#include "curveshape.h"
#include "plotframe.h"
#include "plotpainter.h"

#include "curvehistory.h"
#include "rpmcurvemodel.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QWidget>

// The curve table as an editable plot: the fitted curve over the full duty
// range with the table's points, redrawn on every change of the model. The
// model stays the source of truth; the plot edits it like the table does.
//
// A point is dragged with the mouse (whole numbers, its duty kept between
// its neighbours', rpm within 0..maxRpm); during the drag the frame stays as
// it was at the press, so the point stays under the pointer, and it takes
// in the new curve after the release. A drag ends with the release, when
// the plot loses focus, is hidden or its window is blocked by a box (which
// swallows the release), and on Escape, which puts the point back. Hovering
// shows the curve's duty and rpm under the cursor. With the plot focused, the arrow keys move the
// current point by 1 (Shift: 10), Tab and Shift+Tab step through the points
// in duty order (and leave the plot past the last or the first), Delete
// removes the selected points. A double-click on an empty spot adds a point
// there, a right-click on a point offers to delete it, and Shift while
// dragging keeps the duty (only the rpm changes), Ctrl keeps the rpm.
// Selection is shared with the table through the selection model.
class CurvePlot : public QWidget
{
    Q_OBJECT
public:
    explicit CurvePlot(QWidget *parent = nullptr);

    void setModel(RPMCurveModel *model, QItemSelectionModel *selection = nullptr);
    RPMCurveModel *model() const { return m_model; }
    QItemSelectionModel *selectionModel() const { return m_selection; }
    // Steps of edits made on the plot; may stay unset.
    void setHistory(CurveHistory *history) { m_history = history; }
    void setFit(CurveFit fit);
    CurveFit fit() const { return m_fit; }
    // The curve the device holds (as last read or written) and its fit; an
    // empty list: none known. While it differs from the table's, it is
    // drawn faintly behind, so a Write's change shows. A curve the device
    // could not hold (values out of range, too many points, a duty twice)
    // is not drawn.
    void setDeviceCurve(const QList<CurvePoint> &points, CurveFit fit);
    bool showsDeviceCurve() const;
    double deviceValueAt(double duty) const;

    // The frame laid out for the widget's current size.
    const PlotFrame &frame() const;
    const CurveShape &shape() const { return m_shape; }
    // Whether the table can be fitted at all (2 or more distinct duties).
    bool hasCurve() const { return !m_segments.isEmpty(); }
    double valueAt(double duty) const;
    // The read-out under the cursor, empty when it is not over the plot.
    QString hoverText() const;
    // Where the read-out is drawn: beside the pointer, inside the plot
    // area, clear of the pointer and the points near it. Empty without one.
    QRectF hoverBox() const;
    int currentRow() const;
    bool isDragging() const { return m_dragRow >= 0; }
    // Where a row's point is drawn.
    QPointF pointPixel(int row) const;
    // Rows in duty order.
    QList<int> rowsByDuty() const;
    bool isRowSelected(int row) const;
    // A row's point as a screen reader says it: "40 %, 2000 rpm", the
    // numbers as the table shows them.
    QString pointName(int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refit();
    int rowAt(const QPointF &pos) const;
    void selectRow(int row);
    // The duties a row's point may take: between its neighbours'.
    QPair<quint32, quint32> dutyRange(int row) const;
    // Moves a row's point, its duty kept between its neighbours' and its rpm
    // within rpmLow..rpmHigh.
    void movePoint(int row, qint64 duty, qint64 rpm, qint64 rpmLow = 0, qint64 rpmHigh = maxRpm);
    void dragTo(const QPointF &pos, Qt::KeyboardModifiers modifiers);
    // A new point under pos, unless the device could not take it.
    void addPointAt(const QPointF &pos);
    // Ends a drag as one step; cancelled, the point goes back first and no
    // step is left.
    void finishDrag(bool cancel = false);
    void retranslate();

    QPointer<RPMCurveModel> m_model;
    QPointer<QItemSelectionModel> m_selection;
    QPointer<CurveHistory> m_history;
    CurveFit m_fit = CurveFit::Clamped;
    QList<CurvePoint> m_sorted;
    QList<SplineSegment> m_segments;
    CurveShape m_shape;
    QList<CurvePoint> m_devicePoints; // sorted by duty
    QList<SplineSegment> m_deviceSegments;
    CurveShape m_deviceShape;
    CurveFit m_deviceFit = CurveFit::Clamped;
    mutable PlotFrame m_frame;
    PlotColors m_colors;
    int m_dragRow = -1;
    CurvePoint m_dragStart;         // the point as it was at the press
    PlotFrame m_dragFrame;          // the frame as it was at the press
    QPointer<QWidget> m_dragWindow; // watched for a box that blocks it
    bool m_hovering = false;
    double m_hoverDuty = 0;
    QPointF m_hoverPos;
};
