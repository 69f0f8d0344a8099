#include "barpacer.h"

#include <QProgressBar>

BarPacer::BarPacer(QProgressBar *bar, int intervalMs, QObject *parent) : QObject(parent), m_bar(bar)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BarPacer::flush);
}

void BarPacer::setPacing(bool on)
{
    m_pacing = on;
    if (!on)
        flush();
}

void BarPacer::setValue(int value)
{
    if (m_pacing && value != m_bar->value())
        hold();
    m_bar->setValue(value);
}

void BarPacer::setFormat(const QString &format)
{
    if (m_pacing && format != m_bar->format())
        hold();
    m_bar->setFormat(format);
}

void BarPacer::hold()
{
    if (m_held)
        return;
    // With its updates off, the bar's own repaint() and update() do nothing;
    // turning them on again asks for one redraw of everything set meanwhile.
    // A window that is uncovered meanwhile still paints the bar as it is.
    m_bar->setUpdatesEnabled(false);
    m_held = true;
    m_timer.start();
}

void BarPacer::flush()
{
    m_timer.stop();
    if (!m_held)
        return;
    m_held = false;
    m_bar->setUpdatesEnabled(true);
    // Now, not at the next pass of the event loop: the end of a flash hides
    // the bar right after its last value.
    m_bar->repaint();
}
