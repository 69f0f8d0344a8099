#pragma once

#include "curvefit.h"
#include "curvepoint.h"

#include <QList>
#include <QObject>
#include <QString>

class CurveHistory;
class CurvePlot;
class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QMainWindow;
class QMenu;
class QTableView;
class RPMCurveModel;

// The Config page's editing around the curve table: the plot beside it, the
// undo history with its Edit menu, the "Monotone fit" choice, the mark for
// a table that differs from the device's curve, Delete in the table, the
// accessible names of the icon-only buttons, presets dropped on the window,
// and the window's remembered geometry. The window keeps the device
// conversation; this only edits the model both views show.
class CurveEditing : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QMainWindow *window = nullptr;
        RPMCurveModel *model = nullptr;
        QTableView *table = nullptr;
        QBoxLayout *tableRow = nullptr; // the plot goes in after the table
        QAction *menuBefore = nullptr;  // the Edit menu goes in before this menu
    };
    explicit CurveEditing(const Parts &parts);
    ~CurveEditing() override;

    CurveHistory *history() const { return m_history; }
    CurvePlot *plot() const { return m_plot; }
    QCheckBox *monotoneCheck() const { return m_monotone; }
    CurveFit fit() const;

    // The curve the device holds, as last read or written (sorted by duty);
    // until one is known nothing counts as unwritten.
    void setDeviceCurve(const QList<CurvePoint> &points);
    // A new connection may be another device: what was read before says
    // nothing about the curve it holds.
    void forgetDeviceCurve();
    QList<CurvePoint> deviceCurve() const { return m_deviceCurve; }
    bool hasDeviceCurve() const { return m_hasDeviceCurve; }
    bool hasUnwrittenChanges() const { return m_unwritten; }
    // The curve a write is sending (empty once it has ended): while it is on
    // its way, a table that shows it holds nothing to lose.
    void setCurveInFlight(const QList<CurvePoint> &points);
    // True when there is nothing to lose or the user agrees to go on.
    bool confirmDiscard();

    // The overshoot check before a write: true when the fit stays within
    // its points or the user wants it written anyway.
    bool confirmShape(const QList<CurvePoint> &points, const QList<SplineSegment> &segments);

    // The table is edited, undone and dropped on only where it is shown.
    void setTableShown(bool shown);

    // Stores the window's size and position (the next window starts so).
    void saveGeometry();
    // After the window's own texts, whose tool tips name the icon buttons.
    void retranslate();

signals:
    void unwrittenChanged(bool unwritten);
    // A preset file was dropped on the window.
    void presetDropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateUnwritten();
    void nameIconButtons();

    Parts m_parts;
    CurveHistory *m_history = nullptr;
    CurvePlot *m_plot = nullptr;
    QCheckBox *m_monotone = nullptr;
    QMenu *m_editMenu = nullptr;
    QLabel *m_unwrittenLabel = nullptr;
    QList<CurvePoint> m_deviceCurve;
    QList<CurvePoint> m_inFlight;
    bool m_hasDeviceCurve = false;
    bool m_unwritten = false;
};
