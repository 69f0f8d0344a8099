#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

// What a simulated bootloader is and which faults it shows.
struct UartBootConfig
{
    quint8 address = 16;
    quint32 boardId = 0x1234;
    quint32 capacity = 65536;
    QString description = QStringLiteral("NV Boot 1.3");
    QString name = QStringLiteral("NV-FAN-EMU"); // identify reply, padded to 24 bytes
    int eraseMs = 120;                           // erase in progress (flags bit 0); < 0: for ever
    int writeMs = 5;                             // block write in progress (flags bit 1)

    bool silent = false;      // never answers
    int replyFrom = -1;       // >= 0: replies carry this address instead of the device's own
    quint8 extraFlags = 0;    // reported on top of the device's own state bits
    bool badChecksum = false; // every reply carries a wrong checksum
    int replyLength = -1;     // >= 0: status and identify replies cut or padded to this length
    qint64 writeErrorAt = -1; // a write covering this image offset fails with writeErrorCode
    quint8 writeErrorCode = 7;
    qint64 dropAt = -1;          // a write covering this offset makes the device vanish
    qint64 stallAt = -1;         // a write covering this offset stays in progress for good (a hung device)
    quint8 configEraseError = 0; // status code of a failing configuration erase
    quint8 eraseError = 0;       // status code of a failing erase of the image
    // The line fails between two requests, as when the USB adapter is
    // pulled out: once lineFailCount requests starting with lineFailAfter
    // have come (0: from now on; a status request counts itself), the
    // reply to the next status request is the last thing the line carries,
    // and the program's next write fails.
    int lineFailCount = -1;
    QByteArray lineFailAfter;
};

// One bootloader on the simulated bus: an image buffer that is really
// erased and written at the address it is given, and a status that shows
// erase and write in progress for a while.
class UartBootDevice : public QObject
{
    Q_OBJECT
public:
    explicit UartBootDevice(const UartBootConfig &config, QObject *parent = nullptr);

    UartBootConfig &config() { return m_config; }
    quint8 address() const { return m_config.address; }

    // Handles one payload meant for this device (or broadcast).
    void handle(const QByteArray &payload, bool broadcast);

    QByteArray image() const { return m_image; }
    void setImage(const QByteArray &image);
    quint8 flags() const { return m_flags; }
    quint8 status() const { return m_status; }
    quint32 writeAddress() const { return m_writeAddr; }
    int eraseCount() const { return m_erases; }
    int configErases() const { return m_configErases; }
    int lastRestart() const { return m_restart; } // -1: none yet

    // The delay before this device answers a broadcast identify.
    void setBroadcastSlotMs(int ms) { m_slotMs = ms; }

    static QByteArray frame(quint8 addr, const QByteArray &payload, bool badChecksum = false);

signals:
    // A whole frame for the line.
    void reply(const QByteArray &frame);
    // The device has gone away (unplugged); the bus hangs the line up.
    void vanished();
    // The line is to fail once the reply that follows has been read.
    void lineFails();

private:
    void send(const QByteArray &payload);
    QByteArray statusPayload() const;
    QByteArray identifyPayload() const;
    void busyFor(quint8 bit, int ms);
    void write(const QByteArray &data);

    UartBootConfig m_config;
    QByteArray m_image;
    quint8 m_flags = 0;
    quint8 m_status = 0;
    quint32 m_writeAddr = 0;
    int m_erases = 0;
    int m_configErases = 0;
    int m_restart = -1;
    int m_lineFailSeen = 0;
    int m_slotMs = 43;
    QTimer m_busy;
};
