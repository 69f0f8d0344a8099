#pragma once

#include "uartframe.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QVariantHash>

// Addressed, checksummed messages over one serial line. Good frames are
// queued until the owner takes them; waitMessageReady() lets request/reply
// exchanges be written as straight-line code while the thread keeps
// delivering its events.
class UARTCommunicator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int baud READ baud WRITE setBaud)
    Q_PROPERTY(uint8_t target READ target WRITE setTarget)
    Q_PROPERTY(QString portName READ portName)
public:
    explicit UARTCommunicator(QObject *parent = nullptr);
    ~UARTCommunicator() override;

    int baud() const { return m_baud; }
    void setBaud(int baud);
    uint8_t target() const { return m_target; }
    void setTarget(uint8_t target) { m_target = target; }
    QString portName() const;

    Q_INVOKABLE bool isOpen() const;
    Q_INVOKABLE bool open(QString port, QVariantHash cfg);
    Q_INVOKABLE bool open(QString port);
    Q_INVOKABLE void close();
    Q_INVOKABLE void drop();
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool pending() const;
    Q_INVOKABLE int queue() const;
    Q_INVOKABLE UARTMessage get();
    Q_INVOKABLE bool waitMessageReady(int ms);
    Q_INVOKABLE bool waitMessageReady();

    // The port itself, for flushing by owners that drop the link.
    QSerialPort *serialPort() { return m_port; }
    // Bytes received that do not yet form a whole frame.
    int bufferedBytes() const { return m_rxBuffer.size(); }

signals:
    void readyRead();
    void disconnected();
    // Ends a running waitMessageReady() at once; see interruptWait().
    void waitInterrupted();

public slots:
    // Ends a running waitMessageReady() now, as if its time were up; for an
    // owner that has been asked to stop.
    void interruptWait() { emit waitInterrupted(); }
    bool sendPattern();
    bool sendto(uint8_t addr, QByteArray msg);
    bool sendto(UARTMessage msg);
    bool send(QByteArray msg);
    void readAll();

private slots:
    void hnd_readyRead();
    void hnd_error(QSerialPort::SerialPortError error);

private:
    bool writeAll(const QByteArray &bytes);

    QSerialPort *m_port = nullptr;
    QByteArray m_rxBuffer;
    QList<UARTMessage> m_rxQueue;
    int m_baud = 115200;
    uint8_t m_target = 0;
};
