#include "barpacer.h"

#include <QProgressBar>

BarPacer::BarPacer(QProgressBar *bar, int intervalMs, QObject *parent) : QObject(parent), m_bar(bar)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, m_bar, qOverload<>(&QWidget::update));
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
        quietly([&] { m_bar->setValue(value); });
    else
        m_bar->setValue(value);
}

void BarPacer::setFormat(const QString &format)
{
    if (m_pacing && format != m_bar->format())
        quietly([&] { m_bar->setFormat(format); });
    else
        m_bar->setFormat(format);
}

void BarPacer::quietly(const std::function<void()> &change)
{
    if (!m_bar->updatesEnabled()) {
        change();
        return;
    }
    // With its updates off the bar only takes the change. They go on again
    // by their attributes, which unlike setUpdatesEnabled(true) asks for no
    // paint: the frame timer asks for one.
    m_bar->setUpdatesEnabled(false);
    change();
    m_bar->setAttribute(Qt::WA_UpdatesDisabled, false);
    m_bar->setAttribute(Qt::WA_ForceUpdatesDisabled, false);
    if (!m_timer.isActive())
        m_timer.start();
}

void BarPacer::flush()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    // Now, not at the next pass of the event loop: the end of a flash hides
    // the bar right after its last value.
    m_bar->repaint();
}
