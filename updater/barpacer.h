#pragma once

#include <QObject>
#include <QTimer>

class QProgressBar;

// Sets a progress bar's value and text at once but lets it redraw at most
// once per interval while pacing is on. QProgressBar repaints synchronously
// on every visible change; fed hundreds of values a second it keeps the GUI
// thread painting frames that nobody sees.
class BarPacer : public QObject
{
    Q_OBJECT
public:
    BarPacer(QProgressBar *bar, int intervalMs, QObject *parent = nullptr);

    // Pacing applies to the values set from then on; turning it off draws
    // what is held back at once.
    void setPacing(bool on);
    bool pacing() const { return m_pacing; }
    void setValue(int value);
    void setFormat(const QString &format);
    // A change is set but not drawn yet.
    bool redrawPending() const { return m_held; }
    // Draws what is held back now.
    void flush();

private:
    void hold();

    QProgressBar *m_bar;
    QTimer m_timer;
    bool m_pacing = false;
    bool m_held = false;
};
