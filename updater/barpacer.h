#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QProgressBar;

// Sets a progress bar's value and text at once but lets it redraw at most
// once per interval while pacing is on. QProgressBar repaints synchronously
// on every visible change; fed hundreds of values a second it keeps the GUI
// thread painting frames that nobody sees. A paint for another reason (the
// window uncovered, a grab) shows the bar as it is, except inside a slot on
// its valueChanged(), which runs while the bar takes the value quietly.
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
    bool redrawPending() const { return m_timer.isActive(); }
    // Draws what is held back now.
    void flush();

private:
    void quietly(const std::function<void()> &change);

    QProgressBar *m_bar;
    QTimer m_timer;
    bool m_pacing = false;
};
