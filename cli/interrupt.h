#pragma once

#include <QObject>

class QSocketNotifier;

// Ctrl+C (SIGINT, and SIGTERM) as a signal of the event loop. The handler
// only writes one byte into a pipe; everything else happens in the loop.
class Interrupt : public QObject
{
    Q_OBJECT
public:
    // The one instance, installing the handlers on the first call.
    static Interrupt *instance();
    bool happened() const { return m_happened; }

signals:
    void interrupted();

private:
    Interrupt();
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_happened = false;
};
