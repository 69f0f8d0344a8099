#pragma once

#include "curvefit.h"
#include "curvepoint.h"

#include <QList>
#include <QObject>
#include <QString>

class CurveHistory;
class CurvePlot;
class QAbstractButton;
class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QMainWindow;
class QMenu;
class QTableView;
class QTimer;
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
        // The flags the device is written with ("Reverse Polarity", "Manual Override").
        QAbstractButton *polarity = nullptr;
        QAbstractButton *manual = nullptr;
    };
    // What a write puts on the device: the curve (sorted by duty), the fit
    // that turns it into segments, and the flags word.
    struct DeviceConfig
    {
        QList<CurvePoint> points;
        CurveFit fit = CurveFit::Clamped;
        quint32 flags = 0;
        bool operator==(const DeviceConfig &o) const { return points == o.points && fit == o.fit && flags == o.flags; }
        bool operator!=(const DeviceConfig &o) const { return !(*this == o); }
    };
    explicit CurveEditing(const Parts &parts);
    ~CurveEditing() override;

    CurveHistory *history() const { return m_history; }
    CurvePlot *plot() const { return m_plot; }
    QCheckBox *monotoneCheck() const { return m_monotone; }
    CurveFit fit() const;

    // The table, the fit and the flags as the page shows them now.
    DeviceConfig shownConfig() const;
    // What the device holds, as last read or written and verified; until
    // one is known nothing counts as unwritten.
    void setDeviceConfig(const DeviceConfig &config);
    // The flags shown, taken from the device with its curve: part of the
    // step that puts the curve read into the table.
    void showDeviceFlags(quint32 flags);
    // A new connection may be another device: what was read before says
    // nothing about the curve it holds (a curve lost by a failed write
    // stays unknown).
    void forgetDeviceCurve();
    // A write that failed may have left anything on the device (after "W"
    // its curve is erased): until the next complete read every table counts
    // as unwritten.
    void deviceCurveLost();
    QList<CurvePoint> deviceCurve() const { return m_device.points; }
    // True only while the device's curve is known (read or written).
    bool hasDeviceCurve() const { return m_deviceKnown == Known; }
    bool hasUnwrittenChanges() const { return m_unwritten; }
    // What a write is sending (empty points once it has ended): while it is
    // on its way, a page that shows it holds nothing to lose.
    void setConfigInFlight(const DeviceConfig &config);
    // A message that stays until the next change or message, also beside
    // unwritten changes (what went wrong with a write).
    void showLastingMessage(const QString &message);
    // True when there is nothing to lose or the user agrees to go on.
    bool confirmDiscard();

    // The overshoot check before a write: true when the fit stays within
    // its points or the user wants it written anyway.
    bool confirmShape(const QList<CurvePoint> &points, const QList<SplineSegment> &segments);

    // The table is edited, undone and dropped on only where it is shown.
    void setTableShown(bool shown);

    // Stores the window's size and position (the next window starts so).
    void saveGeometry();
    // Without a remembered geometry: a size where the table with its
    // headers, the plot (at least 320 × 240) and each of the messages beside
    // readings permanentWidth pixels wide fit.
    void openAtFirstSize(const QStringList &messages, int permanentWidth);
    // After the window's own texts, whose tool tips name the icon buttons.
    void retranslate();

signals:
    void unwrittenChanged(bool unwritten);
    // The device's curve to draw behind the table's (empty when none is
    // known), with the fit it was written with.
    void deviceCurveChanged(const QList<CurvePoint> &points, CurveFit fit);
    // A preset file was dropped on the window.
    void presetDropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum DeviceKnowledge { Nothing, Known, Unknown };
    void updateUnwritten();
    void updateUnwrittenLabel();
    void fitTableHeaders();
    void nameIconButtons();
    quint32 shownOptions() const;
    void showOptions(quint32 options);
    void optionToggled(QAbstractButton *button);
    void setDeviceKnowledge(DeviceKnowledge knowledge);

    Parts m_parts;
    CurveHistory *m_history = nullptr;
    CurvePlot *m_plot = nullptr;
    QCheckBox *m_monotone = nullptr;
    QMenu *m_editMenu = nullptr;
    QLabel *m_unwrittenLabel = nullptr;
    QTimer *m_messageTimer = nullptr;
    DeviceConfig m_device;
    DeviceConfig m_inFlight;
    DeviceKnowledge m_deviceKnown = Nothing;
    bool m_showingOptions = false; // the buttons follow the history, not the user
    bool m_unwritten = false;
    bool m_geometryRestored = false;
    bool m_lastingMessage = false;
    DeviceConfig m_lastShown; // as the last check saw the page
};
