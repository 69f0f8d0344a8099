/*
 * Presents the plot to screen readers as a list whose items are the points, numbered by duty order
 * and not by table row. CurvePlotAccessible stands for the widget and creates a PointItem when a
 * place is first asked for; items read from the plot at each query, so an edit leaves nothing
 * stale in them. The static notices at the end work the other way: the plot calls them on a
 * change, and they send events to the reader.
 */
#include "plotaccessible.h"

#include "curveplot.h"

#include <QAccessibleEvent>
#include <QPointer>
#include <QWindow>

namespace {

// One point of the plot; index is its place in duty order.
class PointItem : public QAccessibleInterface
{
public:
    PointItem(CurvePlot *plot, int index) : m_plot(plot), m_index(index) {}

    // The plot may be gone, or hold fewer points than when the item was made, so the methods that
    // read a point ask this first.
    bool isValid() const override { return m_plot && m_index < m_plot->rowsByDuty().size(); }
    // A point has no QObject, so events about it name the plot and a child number (see send).
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_plot ? m_plot->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_plot); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return m_plot->pointName(row());
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QPoint at = m_plot->mapToGlobal(m_plot->pointPixel(row()).toPoint());
        // Centred on the point: at (100, 50) it covers 94 to 106 across and 44 to 56 down.
        return QRect(at - QPoint(6, 6), QSize(13, 13));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.invisible = !m_plot->isVisible();
        s.selected = m_plot->isRowSelected(row());
        s.focused = m_plot->hasFocus() && m_plot->currentRow() == row();
        return s;
    }

private:
    // With duties 60, 20, 40 in the table, item 0 is row 1. at() needs an index in range, hence
    // the isValid() checks before it.
    int row() const { return m_plot->rowsByDuty().at(m_index); }

    QPointer<CurvePlot> m_plot;
    int m_index;
};

// The item of a row: its place in duty order, or -1.
int itemOf(CurvePlot *plot, int row)
{
    return row < 0 ? -1 : plot->rowsByDuty().indexOf(row);
}

void send(CurvePlot *plot, int row, QAccessible::Event type)
{
    const int item = itemOf(plot, row);
    if (item < 0)
        return;
    QAccessibleEvent event(plot, type);
    event.setChild(item);
    QAccessible::updateAccessibility(&event);
}

} // namespace

CurvePlotAccessible::CurvePlotAccessible(CurvePlot *plot) : QAccessibleWidget(plot, QAccessible::List) {}

CurvePlotAccessible::~CurvePlotAccessible()
{
    // Qt's accessibility registry owns the items, so they are deleted through it by id.
    for (QAccessible::Id id : qAsConst(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *CurvePlotAccessible::create(const QString &className, QObject *object)
{
    // Qt asks by class name, going up through the base classes; null lets it try elsewhere. The
    // name match is what justifies the cast.
    if (className == QLatin1String("CurvePlot") && object && object->isWidgetType())
        return new CurvePlotAccessible(static_cast<CurvePlot *>(object));
    return nullptr;
}

CurvePlot *CurvePlotAccessible::plot() const
{
    return static_cast<CurvePlot *>(widget());
}

QString CurvePlotAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return plot()->currentRow() >= 0 ? plot()->pointName(plot()->currentRow()) : QString();
    return QAccessibleWidget::text(t);
}

int CurvePlotAccessible::childCount() const
{
    return plot()->rowsByDuty().size();
}

QAccessibleInterface *CurvePlotAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    auto found = m_items.constFind(index);
    // A place keeps the same item once created, which indexOfChild relies on to find it.
    if (found != m_items.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *item = new PointItem(plot(), index);
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

// An item whose place no longer exists stays registered but gives -1; it counts again when the
// list grows.
int CurvePlotAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < childCount() ? it.key() : -1;
    return -1;
}

QAccessibleInterface *CurvePlotAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface *item = child(i); item->rect().contains(x, y))
            return item;
    return nullptr;
}

QAccessibleInterface *CurvePlotAccessible::focusChild() const
{
    if (!plot()->hasFocus())
        return nullptr;
    // Without a current point itemOf gives -1, which child turns into null.
    return child(itemOf(plot(), plot()->currentRow()));
}

void CurvePlotAccessible::pointChanged(CurvePlot *plot, int row)
{
    send(plot, row, QAccessible::NameChanged);
    // The list's own value is the current point's text, so moving that point changes both the
    // item's name and the list's value.
    if (row == plot->currentRow()) {
        QAccessibleValueChangeEvent value(plot, plot->pointName(row));
        QAccessible::updateAccessibility(&value);
    }
}

void CurvePlotAccessible::pointSelected(CurvePlot *plot, int row)
{
    send(plot, row, QAccessible::Selection);
    // Held back without keyboard focus, so that selecting a row in the table does not draw the
    // reader to the plot.
    if (plot->hasFocus())
        send(plot, row, QAccessible::Focus);
}

void CurvePlotAccessible::pointsReordered(CurvePlot *plot)
{
    QAccessibleEvent event(plot, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}
