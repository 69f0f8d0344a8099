/*
 * Shows duty and rpm points with the curve fitted through them, and turns mouse and keyboard input
 * into edits of the model. Edits go out through movePoint, addPoint and removeSelectedPoints; the
 * model's signals lead back to refit, which rebuilds the sorted points, the segments, the shape
 * and the frame's rpm span and asks for a repaint. Model rows may stand in any duty order, so
 * points are addressed by row while the fit works on a sorted copy. m_dragRow splits the
 * behaviour: while it is 0 or more, frame() hands out the frame saved at the press, and finishDrag
 * is what sets it back to -1.
 */
#include "curveplot.h"

#include "curvehistory.h"
#include "fitinput.h"
#include "plotaccessible.h"
#include "pointaddition.h"
#include "pointremoval.h"
#include "readoutplacement.h"
#include "rpmcurvemodel.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineF>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
// How close to a point (pixels) a press picks it up.
constexpr double grabRadius = 8;
} // namespace

CurvePlot::CurvePlot(QWidget *parent) : QWidget(parent), m_colors(PlotColors::forTheme())
{
    // installFactory returns nothing, so the comma expression gives the static a value to hold.
    // Its initialiser runs once, with the first plot, and later plots do not register the factory
    // again.
    static const bool accessible = (QAccessible::installFactory(&CurvePlotAccessible::create), true);
    Q_UNUSED(accessible)
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and a free pointer would get no
    // read-out.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    retranslate();
}

void CurvePlot::retranslate()
{
    setAccessibleName(tr("Curve plot"));
    setAccessibleDescription(tr("Drag a point, or move the selected point with the arrow keys (Shift: by 10). "
                                "Tab selects the next point, Delete removes the selected points, "
                                "a double-click adds a point."));
}

// The accessible name and description are stored strings and would keep the old language after a
// change. The read-out and the point names call tr() whenever they are asked for and need no such
// step.
void CurvePlot::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QSize CurvePlot::sizeHint() const
{
    return {320, 240};
}

// Small enough to fit beside the table in the window's first size; the
// user makes the window larger, and it keeps that size.
QSize CurvePlot::minimumSizeHint() const
{
    return {80, 80};
}

void CurvePlot::setModel(RPMCurveModel *model, QItemSelectionModel *selection)
{
    // The old model and selection can live on after this call, so their connections are cut first;
    // otherwise edits to a model no longer shown would still cause refits.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_model = model;
    // With a model but no selection given, the plot creates one and is its parent. With neither,
    // m_selection is null, which currentRow and selectRow test for.
    m_selection = selection ? selection : (model ? new QItemSelectionModel(model, this) : nullptr);
    if (m_model) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            // Connected ahead of the accessibility notice: slots run in the order of connection,
            // so the fit is current by the time a screen reader hears of the change.
            connect(m_model, signal, this, &CurvePlot::refit);
            connect(m_model, signal, this, [this] { CurvePlotAccessible::pointsReordered(this); });
        }
        connect(m_model, &QAbstractItemModel::dataChanged, this, &CurvePlot::refit);
        connect(m_model, &QAbstractItemModel::modelReset, this, &CurvePlot::refit);
    }
    if (m_selection) {
        connect(m_selection, &QItemSelectionModel::selectionChanged, this, qOverload<>(&QWidget::update));
        connect(m_selection, &QItemSelectionModel::currentChanged, this, qOverload<>(&QWidget::update));
        // When the current index becomes invalid, its row is -1 and pointSelected sends nothing.
        connect(m_selection, &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { CurvePlotAccessible::pointSelected(this, current.row()); });
    }
    refit();
}

void CurvePlot::setFit(CurveFit fit)
{
    m_fit = fit;
    refit();
}

void CurvePlot::setDeviceCurve(const QList<CurvePoint> &points, CurveFit fit)
{
    // What a device reports is bounded before any arithmetic: a curve the
    // device could not hold is not drawn at all.
    const bool holdable = points.size() <= maxPoints &&
                          std::all_of(points.begin(), points.end(),
                                      [](const CurvePoint &p) { return isValidDuty(p.duty) && isValidRpm(p.rpm); });
    // A list that fails the test becomes empty instead of being ignored, so a device curve shown
    // before disappears too.
    m_devicePoints = holdable ? FitInput::sortedByDuty(points) : QList<CurvePoint>();
    m_deviceFit = fit;
    bool ok = false;
    // When the fit fails, the segments are cleared, and the empty list is what showsDeviceCurve
    // takes as no curve.
    m_deviceSegments = fitSegments(m_devicePoints, fit, &ok);
    if (!ok)
        m_deviceSegments.clear();
    m_deviceShape = analyzeCurve(m_devicePoints, m_deviceSegments);
    refit();
}

// Both lists are sorted by duty, so a table with the same points in another row order counts as
// equal. The fit is compared as well, since the same points can give another curve under another
// fit.
bool CurvePlot::showsDeviceCurve() const
{
    return !m_deviceSegments.isEmpty() && (m_deviceFit != m_fit || m_devicePoints != m_sorted);
}

double CurvePlot::deviceValueAt(double duty) const
{
    return curveValueAt(m_devicePoints, m_deviceSegments, duty);
}

// Runs on model changes, also in the middle of a drag. Ending the drag here calls refit a second
// time from finishDrag; that does not loop, because finishDrag sets m_dragRow to -1 first.
void CurvePlot::refit()
{
    // A row removed under a drag ends the drag.
    if (m_dragRow >= 0 && (!m_model || m_dragRow >= m_model->rowCount()))
        finishDrag();
    // Must be set before showsDeviceCurve is asked below, which compares it with the device's
    // points.
    m_sorted = FitInput::sortedByDuty(m_model ? m_model->points() : QList<CurvePoint>());
    bool ok = false;
    m_segments = fitSegments(m_sorted, m_fit, &ok);
    if (!ok)
        m_segments.clear();
    // The span set from this shape covers both curves while the device's is shown: a table curve
    // from 800 to 2000 and a device curve from 600 to 1800 give the frame 600 to 2000.
    m_shape = analyzeCurve(m_sorted, m_segments);
    // Drawn through the frame of the press until the drag ends (frame()).
    if (showsDeviceCurve())
        m_frame.setRpmSpan(std::min(m_shape.lowest, m_deviceShape.lowest),
                           std::max(m_shape.highest, m_deviceShape.highest));
    else
        m_frame.setRpmSpan(m_shape.lowest, m_shape.highest);
    update();
}

const PlotFrame &CurvePlot::frame() const
{
    // Mapping the pointer through a frame that follows the new fit would
    // move the point away from it.
    if (m_dragRow >= 0)
        return m_dragFrame;
    // Laid out on each call, so a resize or a font change needs no handler of its own. The
    // returned reference is to the member, so a caller that keeps it sees later layouts too.
    m_frame.layout(rect(), fontMetrics());
    return m_frame;
}

double CurvePlot::valueAt(double duty) const
{
    return curveValueAt(m_sorted, m_segments, duty);
}

QString CurvePlot::hoverText() const
{
    if (!m_hovering || !hasCurve())
        return {};
    const QLocale locale;
    return tr("%1 %, %2 rpm").arg(locale.toString(m_hoverDuty, 'f', 1), locale.toString(qRound(valueAt(m_hoverDuty))));
}

QRectF CurvePlot::hoverBox() const
{
    const QString text = hoverText();
    if (text.isEmpty())
        return {};
    const QFontMetricsF fm(font());
    // Room for 5 pixels left and right and 3 above and below: a text 81.4 wide and 14.2 high gives
    // a box of 92 by 21.
    const QSizeF size(std::ceil(fm.horizontalAdvance(text)) + 10, std::ceil(fm.height()) + 6);
    const PlotFrame &f = frame();
    const QRectF area = f.plotArea();
    // A plot too small for the text lends it the margins: cut short, it
    // would say a different number.
    const QRectF bounds = size.width() <= area.width() && size.height() <= area.height() ? area : QRectF(rect());
    auto around = [](const QPointF &c, double r) { return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r); };
    // The pointer, the ring on the curve and the points near the pointer
    // stay in sight; the other points too where there is room.
    QList<QRectF> mustClear{around(m_hoverPos, 6), around(f.toPixel(m_hoverDuty, valueAt(m_hoverDuty)), 6)};
    QList<QRectF> otherPoints;
    for (int i = 0; m_model && i < m_model->rowCount(); ++i) {
        // Points within 32 pixels of the pointer (4 times grabRadius) go on the strict list, the
        // rest on the other. Each is covered by a square reaching 10 pixels from its centre.
        const QPointF at = pointPixel(i);
        (QLineF(at, m_hoverPos).length() <= 4 * grabRadius ? mustClear : otherPoints) << around(at, grabRadius + 2);
    }
    return placeReadOut(size, m_hoverPos, bounds, mustClear, otherPoints);
}

int CurvePlot::currentRow() const
{
    if (!m_selection || !m_model)
        return -1;
    const QModelIndex current = m_selection->currentIndex();
    // The row is checked against the count as well, because callers use the result to index
    // points().
    return current.isValid() && current.row() < m_model->rowCount() ? current.row() : -1;
}

// A row out of range gives (0, 0), which is also a real place in the widget, so the callers here
// make sure of the row first.
QPointF CurvePlot::pointPixel(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    const CurvePoint &p = m_model->points().at(row);
    return frame().toPixel(p.duty, p.rpm);
}

bool CurvePlot::isRowSelected(int row) const
{
    return m_selection && m_model && m_selection->isRowSelected(row, QModelIndex());
}

QString CurvePlot::pointName(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    const CurvePoint &p = m_model->points().at(row);
    const QLocale locale;
    return tr("%1 %, %2 rpm").arg(locale.toString(p.duty), locale.toString(p.rpm));
}

QList<int> CurvePlot::rowsByDuty() const
{
    QList<int> rows;
    if (!m_model)
        return rows;
    for (int i = 0; i < m_model->rowCount(); ++i)
        rows << i;
    const QList<CurvePoint> &points = m_model->points();
    // The stable sort keeps rows of equal duty in table order, so Tab and the accessible items go
    // through them in a fixed order. Duties 60, 20, 40 in rows 0 to 2 give 1, 2, 0.
    std::stable_sort(rows.begin(), rows.end(), [&](int l, int r) { return points.at(l).duty < points.at(r).duty; });
    return rows;
}

int CurvePlot::rowAt(const QPointF &pos) const
{
    int best = -1;
    double bestDistance = grabRadius;
    for (int i = 0; m_model && i < m_model->rowCount(); ++i) {
        const QPointF d = pointPixel(i) - pos;
        const double distance = std::hypot(d.x(), d.y());
        // The nearest point wins. A point at exactly 8 pixels still counts, and of two at the same
        // distance the later row is taken.
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void CurvePlot::selectRow(int row)
{
    if (!m_selection || !m_model)
        return;
    // One call sets the current index and replaces the selection with the whole row. If the
    // current index changes, the connections made in setModel repaint and notify the accessibility
    // side.
    m_selection->setCurrentIndex(m_model->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Needs a model and a valid row, which the callers ensure. For the 40 among duties 20, 40 and 60
// the range is 21 to 59, so a move can neither reach nor pass a neighbour. A side without a
// neighbour is limited by 0 or maxDuty. Another point of the same duty sets no limit.
QPair<quint32, quint32> CurvePlot::dutyRange(int row) const
{
    const QList<CurvePoint> &points = m_model->points();
    const quint32 duty = points.at(row).duty;
    qint64 low = 0, high = maxDuty;
    for (int i = 0; i < points.size(); ++i) {
        if (i == row)
            continue;
        const quint32 other = points.at(i).duty;
        if (other < duty)
            low = std::max<qint64>(low, other + 1);
        else if (other > duty)
            high = std::min<qint64>(high, qint64(other) - 1);
    }
    // low exceeds high only if the row's own duty is above maxDuty. high is then raised to low,
    // since std::clamp in movePoint needs an ordered pair.
    return {quint32(low), quint32(std::max(low, high))};
}

// The targets are signed so that they can be below zero before the clamp: Shift+Left from duty 4
// asks for -6 and gets the lower limit. Converted to quint32 first, -6 would be a huge number and
// end at the upper limit.
void CurvePlot::movePoint(int row, qint64 duty, qint64 rpm, qint64 rpmLow, qint64 rpmHigh)
{
    const auto range = dutyRange(row);
    const CurvePoint moved{quint32(std::clamp<qint64>(duty, range.first, range.second)),
                           quint32(std::clamp<qint64>(rpm, rpmLow, std::max(rpmLow, rpmHigh)))};
    // An unchanged point is not written, so pointer moves that round to the same whole numbers
    // leave the model alone.
    if (moved != m_model->points().at(row) && m_model->setPoint(row, moved))
        CurvePlotAccessible::pointChanged(this, row);
}

void CurvePlot::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // A further press during a drag goes to the base class, so the saved start and frame are not
    // overwritten.
    if (event->button() != Qt::LeftButton || !m_model || m_dragRow >= 0)
        return QWidget::mousePressEvent(event);
    const int row = rowAt(event->localPos());
    if (row < 0)
        return;
    selectRow(row);
    // Has to come before m_dragRow is set: from then on frame() returns m_dragFrame itself, and
    // this would copy the previous drag's frame onto itself.
    m_dragFrame = frame();
    m_dragStart = m_model->points().at(row);
    m_dragRow = row;
    // A box that opens while the button is held takes the release.
    m_dragWindow = window();
    m_dragWindow->installEventFilter(this);
    // Paired with end() in finishDrag; the moves in between belong to this step.
    if (m_history)
        m_history->begin(tr("Move Point"));
    event->accept();
}

void CurvePlot::dragTo(const QPointF &pos, Qt::KeyboardModifiers modifiers)
{
    // Above or below the plot the point stops at the edge's value.
    const qint64 low = std::max<qint64>(0, m_dragFrame.rpmBottom());
    // The frame can reach past what a point may hold: a bottom at -200 still gives a lowest rpm of
    // 0, and the top is cut to maxRpm in the same way.
    const qint64 high = std::min<qint64>(maxRpm, m_dragFrame.rpmTop());
    // The modifiers use the value at the press, not the current one, so pressing Shift halfway
    // through a drag takes the duty back to where it began.
    const qint64 duty =
        modifiers & Qt::ShiftModifier ? qint64(m_dragStart.duty) : std::llround(m_dragFrame.dutyAt(pos.x()));
    const qint64 rpm =
        modifiers & Qt::ControlModifier ? qint64(m_dragStart.rpm) : std::llround(m_dragFrame.rpmAt(pos.y()));
    movePoint(m_dragRow, duty, rpm, low, high);
}

void CurvePlot::mouseMoveEvent(QMouseEvent *event)
{
    // The release went elsewhere (a box took it): the drag is over, and a
    // pointer moved without the button moves nothing.
    if (m_dragRow >= 0 && !(event->buttons() & Qt::LeftButton))
        finishDrag();
    const QRectF area = frame().plotArea();
    // Set before the drag moves the point. The read-out's rpm is worked out when painting, so it
    // still matches the new fit.
    m_hovering = area.contains(event->localPos());
    m_hoverPos = event->localPos();
    m_hoverDuty = std::clamp(frame().dutyAt(event->localPos().x()), 0.0, 100.0);
    if (m_dragRow >= 0 && m_model)
        dragTo(event->localPos(), event->modifiers());
    update();
}

void CurvePlot::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragRow >= 0) {
        finishDrag();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// QWidget's default handler calls mousePressEvent, which is how a second click on a point starts a
// drag.
void CurvePlot::mouseDoubleClickEvent(QMouseEvent *event)
{
    // On a point the second click picks it up like the first.
    if (event->button() != Qt::LeftButton || !m_model || m_dragRow >= 0 || rowAt(event->localPos()) >= 0)
        return QWidget::mouseDoubleClickEvent(event);
    if (!frame().plotArea().contains(event->localPos()))
        return;
    event->accept();
    addPointAt(event->localPos());
}

void CurvePlot::addPointAt(const QPointF &pos)
{
    const CurvePoint added{quint32(std::clamp<qint64>(std::llround(frame().dutyAt(pos.x())), 0, maxDuty)),
                           quint32(std::clamp<qint64>(std::llround(frame().rpmAt(pos.y())), 0, maxRpm))};
    // The new point was computed beforehand, since inserting a row refits and can change the
    // frame. A negative row means there is nothing to select, and the selection stays as it was.
    const int row = addPoint(m_model, m_history, added, this);
    if (row >= 0)
        selectRow(row);
}

void CurvePlot::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_model || m_dragRow >= 0)
        return;
    // A menu opened from the keyboard has no meaningful pointer position, so it goes by the
    // current point and opens there.
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    const int row = byMouse ? rowAt(event->pos()) : currentRow();
    if (row < 0)
        return;
    // A point outside the selection is the one meant; one inside it takes
    // the selection along, as Delete does.
    if (!m_selection || !m_selection->isRowSelected(row, QModelIndex()))
        selectRow(row);
    QMenu menu(this);
    QAction *remove = menu.addAction(tr("Delete"));
    // Puts the key's name beside the entry; with the menu closed, keyPressEvent handles the key.
    remove->setShortcut(QKeySequence::Delete);
    const QPoint at = byMouse ? event->globalPos() : mapToGlobal(pointPixel(row).toPoint());
    // exec waits until the menu closes and returns null when it is dismissed. The row is not used
    // after it: the removal goes by the selection as it then stands.
    if (menu.exec(at) == remove)
        removeSelectedPoints(m_model, m_selection, m_history);
}

// Returns at once without a drag, so the focus, hide and refit paths can call it freely.
void CurvePlot::finishDrag(bool cancel)
{
    if (m_dragRow < 0)
        return;
    const int row = m_dragRow;
    // Cleared before the model is touched: setPoint can lead back into refit, which must find no
    // drag. From here on frame() returns the live frame again.
    m_dragRow = -1;
    if (m_dragWindow)
        m_dragWindow->removeEventFilter(this);
    m_dragWindow = nullptr;
    // Inside the step, so that a cancelled drag leaves none.
    if (cancel && m_model && row < m_model->rowCount() && m_model->points().at(row) != m_dragStart)
        m_model->setPoint(row, m_dragStart);
    if (m_history)
        m_history->end();
    // Repaints through the live frame, even when the drag changed no value.
    refit();
}

bool CurvePlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dragWindow && m_dragRow >= 0) {
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
            finishDrag();
            break;
        default:
            break;
        }
    }
    // The filter only watches; the window still gets the event.
    return QWidget::eventFilter(watched, event);
}

void CurvePlot::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The point the keys move is what the reader says first.
    CurvePlotAccessible::pointSelected(this, currentRow());
}

void CurvePlot::focusOutEvent(QFocusEvent *event)
{
    finishDrag();
    QWidget::focusOutEvent(event);
}

void CurvePlot::hideEvent(QHideEvent *event)
{
    finishDrag();
    // Otherwise the plot could be shown again with a read-out for a pointer that has since moved
    // away.
    m_hovering = false;
    QWidget::hideEvent(event);
}

void CurvePlot::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

bool CurvePlot::focusNextPrevChild(bool next)
{
    const QList<int> rows = rowsByDuty();
    if (hasFocus() && !rows.isEmpty() && m_dragRow < 0) {
        const int at = rows.indexOf(currentRow());
        // Without a current point, Tab starts at the lowest duty and Shift+Tab at the highest.
        // Otherwise it goes one place on: with rows in the order 1, 2, 0 and row 2 current, Tab
        // selects row 0. A place outside the list falls through to the base class, which moves the
        // focus on.
        const int to = at < 0 ? (next ? 0 : rows.size() - 1) : at + (next ? 1 : -1);
        if (to >= 0 && to < rows.size()) {
            selectRow(rows.at(to));
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void CurvePlot::keyPressEvent(QKeyEvent *event)
{
    // Tested first, because the next check passes the other keys on during a drag. Without a drag,
    // Escape reaches the base class, so a dialog around the plot can still close on it.
    if (m_dragRow >= 0 && event->key() == Qt::Key_Escape) {
        finishDrag(true);
        event->accept();
        return;
    }
    if (!m_model || m_dragRow >= 0)
        return QWidget::keyPressEvent(event);
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        removeSelectedPoints(m_model, m_selection, m_history);
        return;
    }
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = step;
        break;
    case Qt::Key_Down:
        dy = -step;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    int row = currentRow();
    // With no current point, the first arrow key just selects the point of lowest duty; the next
    // one moves it.
    if (row < 0) {
        const QList<int> rows = rowsByDuty();
        if (rows.isEmpty())
            return;
        row = rows.first();
        selectRow(row);
        return;
    }
    const CurvePoint p = m_model->points().at(row);
    // Lives until the method returns, so the move below falls within it.
    CurveHistory::Step stepOfHistory(m_history, tr("Move Point"));
    movePoint(row, qint64(p.duty) + dx, qint64(p.rpm) + dy);
}

void CurvePlot::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const PlotFrame &f = frame();
    // selectedIndexes lists each selected cell; the set reduces the cells of a row to one entry.
    QSet<int> selected;
    if (m_selection)
        for (const QModelIndex &index : m_selection->selectedIndexes())
            selected.insert(index.row());
    // Stays empty when there is no fit, and likewise the device function below when that curve is
    // not shown.
    std::function<double(double)> curve;
    if (hasCurve())
        curve = [this](double x) { return valueAt(x); };
    std::function<double(double)> device;
    if (showsDeviceCurve())
        device = [this](double x) { return deviceValueAt(x); };
    PlotPainter::paintPlot(p, f, m_colors, event->rect(), m_shape, curve,
                           m_model ? m_model->points() : QList<CurvePoint>(), selected, device);

    const QRectF area = f.plotArea();
    // The current point, ringed, so the keyboard user sees what the keys move.
    const int current = currentRow();
    if (current >= 0) {
        // Solid with the keyboard focus and dotted without, so the current point stays visible
        // while the user works in the table.
        QPen ring(m_colors.foreground, 1, hasFocus() ? Qt::SolidLine : Qt::DotLine);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(pointPixel(current), 8, 8);
    }
    if (hasFocus()) {
        QPen focus(m_colors.foreground, 1, Qt::DotLine);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        p.drawRect(area.adjusted(1, 1, -1, -1));
    }
    const QString hover = hoverText();
    if (!hover.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        // Over a point the point itself shows where the read-out is taken.
        if (rowAt(m_hoverPos) < 0) {
            p.setPen(QPen(m_colors.foreground, 1));
            p.setBrush(m_colors.background);
            p.drawEllipse(f.toPixel(m_hoverDuty, valueAt(m_hoverDuty)), 3, 3);
        }
        // Painted last and filled with the background colour, so that the curve and grid do not
        // run through the text.
        const QRectF box = hoverBox();
        p.setPen(Qt::NoPen);
        p.setBrush(m_colors.background);
        p.drawRect(box);
        p.setPen(m_colors.foreground);
        p.drawText(box, Qt::AlignCenter, hover);
    }
}
