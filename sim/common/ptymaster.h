#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The device side of a pseudo-terminal pair. A simulated device owns the
// master; the program under test opens slavePath() as an ordinary serial
// port (through TACHRA2_EXTRA_PORTS). Data arrives through received() on
// the thread that owns the object.
class PtyMaster : public QObject
{
    Q_OBJECT
public:
    explicit PtyMaster(QObject *parent = nullptr);
    ~PtyMaster() override;

    bool open();
    // Serves an existing terminal instead of a new pair: the gadget side of
    // a USB serial function (/dev/ttyGS0), whose other end is a real
    // /dev/ttyACM0. slavePath() is then that terminal.
    bool attach(const QString &path);
    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Queues data for the program; what the line cannot take at once goes
    // out as soon as the program reads. False when the pair is closed.
    bool write(const QByteArray &data);
    // Bytes accepted by write() that the line has not taken yet.
    qint64 pendingOutput() const { return m_out.size(); }

    // Hangs up, as an unplugged USB device does: the program's port sees
    // its device vanish.
    void close();

signals:
    void received(const QByteArray &data);

private:
    void watch();
    void readMaster();
    void flushOut();

    int m_master = -1;
    bool m_attached = false; // serving an existing terminal, not a pair of our own
    int m_slaveHold = -1;    // keeps the line alive while the program reopens the port
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_out;
};
