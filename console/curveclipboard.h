#pragma once

#include "curvepoint.h"

#include <QList>
#include <QObject>

class CurveHistory;
class QWidget;
class RPMCurveModel;

// The whole curve as text on the clipboard, in the preset files' lines:
// Ctrl+C anywhere on the page (the table or the plot) copies it, Ctrl+V
// reads such text back. A cell being edited keeps the keys for its own text.
class CurveClipboard : public QObject
{
    Q_OBJECT
public:
    // The shortcuts cover page and every widget on it.
    CurveClipboard(QWidget *page, RPMCurveModel *model, CurveHistory *history);

    void copy();
    // Reads the clipboard; pasted() with its points, or a warning that says
    // why the text is no curve (the table is not touched then). Nothing
    // during a drag: the table is the drag's until the button is released.
    void paste();

signals:
    void pasted(const QList<CurvePoint> &points);

private:
    void refuse(const QString &why);

    QWidget *m_page;
    RPMCurveModel *m_model;
    CurveHistory *m_history;
};
