#pragma once

#include "ptymaster.h"
#include "uartbootdevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

// A simulated RS485 bus on the device side of a pseudo-terminal: frames
// from the program go to the device they address (every device for 255),
// and the devices' replies go back on the same line.
class UartBootBus : public QObject
{
    Q_OBJECT
public:
    struct Frame
    {
        quint8 addr = 0;
        QByteArray payload;
    };

    explicit UartBootBus(QObject *parent = nullptr);
    ~UartBootBus() override;

    bool open();
    QString slavePath() const { return m_pty.slavePath(); }
    bool isOpen() const { return m_pty.isOpen(); }

    // The device's reply slot for a broadcast identify follows the speed
    // the program uses: qRound(5000000 / baud) ms per address.
    void setBaud(int baud);

    // Paces the line as a real one at this speed (10 bits a byte) in both
    // directions: a frame from the program reaches the devices only once its
    // last byte would have arrived, and replies leave no faster than the
    // line carries them. 0 (the default) delivers everything at once.
    void setLineRate(int baud);

    UartBootDevice *addDevice(const UartBootConfig &config);
    UartBootDevice *device(quint8 address) const;
    QList<UartBootDevice *> devices() const { return m_devices; }

    // Every byte the program has written, and the frames found in them
    // (the synchronisation pattern is not a frame).
    QByteArray received() const { return m_raw; }
    QList<Frame> frames() const { return m_frames; }
    void clearLog();

    // Writes raw bytes to the program, bypassing every device.
    bool inject(const QByteArray &bytes) { return m_pty.write(bytes); }

    // Unplugs the line: the program's port loses its device.
    void hangUp();

    // Unplugs the line between a reply and the program's next request: the
    // program's writes stop getting through at once, and the line is hung
    // up once the program has read everything sent to it (a hang-up takes
    // unread bytes with it), or after 5 s.
    void failLine();

signals:
    void frameReceived(quint8 addr, const QByteArray &payload);
    void hungUp();

private:
    struct Timed
    {
        qint64 due; // ns on m_clock when the chunk's last byte is through
        QByteArray bytes;
    };

    void onReceived(const QByteArray &data);
    void take(const QByteArray &data);
    void parse();
    void toProgram(const QByteArray &bytes);
    qint64 schedule(QList<Timed> &queue, qint64 &lineFree, const QByteArray &bytes);
    void deliver();
    void armPacer();
    void hangUpOnceRead();

    PtyMaster m_pty;
    QList<UartBootDevice *> m_devices;
    QByteArray m_raw;
    QByteArray m_buffer;
    QList<Frame> m_frames;
    QTimer m_idle; // a line idle this long forgets a half-received frame
    int m_slotMs = 43;

    qint64 m_byteNs = 0; // 0: no pacing
    QElapsedTimer m_clock;
    QList<Timed> m_rxQueue;
    QList<Timed> m_txQueue;
    qint64 m_rxFree = 0;
    qint64 m_txFree = 0;
    // A timerfd rather than a QTimer: a byte at 115200 bit/s lasts 87 us and
    // a millisecond timer would add its rounding to every frame.
    int m_pacerFd = -1;
    QSocketNotifier *m_pacer = nullptr;

    int m_stopFd = -1; // the program's side of the line, held stopped by failLine()
    QTimer m_drain;
    QElapsedTimer m_failingSince;
};
