#pragma once

#include <QAccessibleWidget>
#include <QHash>

class CurvePlot;

// What a screen reader finds in the curve plot: a list whose items are the
// table's points in duty order, each named by its duty and rpm as the table
// shows them ("40 %, 2000 rpm"), the current point focused while the plot
// has focus. The plot's value is the current point's name.
class CurvePlotAccessible : public QAccessibleWidget
{
public:
    explicit CurvePlotAccessible(CurvePlot *plot);
    ~CurvePlotAccessible() override;

    // Installed once, from the plot's constructor.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // Tells the screen reader about the point of a row: that it changed,
    // or that it became the current one.
    static void pointChanged(CurvePlot *plot, int row);
    static void pointSelected(CurvePlot *plot, int row);
    // Rows came or went: the list's items are others now.
    static void pointsReordered(CurvePlot *plot);

private:
    CurvePlot *plot() const;
    // Items are created when asked for and kept until the plot goes.
    mutable QHash<int, QAccessible::Id> m_items;
};
