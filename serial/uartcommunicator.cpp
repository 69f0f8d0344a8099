/*
 * Exchanges addressed messages over a serial port. Incoming bytes gather in m_rxBuffer,
 * uartframe::extract() turns them into messages, and these wait in m_rxQueue until get() fetches
 * them; readyRead is emitted for each one. Outgoing messages pass through sendto() to writeAll(),
 * which needs an open port. waitMessageReady() blocks its caller on that same signal in a local
 * event loop, so other events and slots run meanwhile.
 */
#include "uartcommunicator.h"

#include "linetrace.h"
#include "tracelog.h"

#include "portaccess.h"
#include "serialports.h"
#include "serialsettings.h"
#include "settingskeys.h"
#include "settingsstore.h"

#include <QEventLoop>
#include <QSettings>
#include <QTimer>

UARTCommunicator::UARTCommunicator(QObject *parent) : QObject(parent), m_port(new QSerialPort(this))
{
    // The target property and sendto() are also reached by name.
    qRegisterMetaType<uint8_t>("uint8_t");
    qRegisterMetaType<UARTMessage>("UARTMessage");
    connect(m_port, &QSerialPort::readyRead, this, &UARTCommunicator::hnd_readyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &UARTCommunicator::hnd_error);
    connect(m_port, &QSerialPort::aboutToClose, this, &UARTCommunicator::disconnected);
}

UARTCommunicator::~UARTCommunicator()
{
    // Cut the signals first: the close below would otherwise emit disconnected from an object that
    // is being destroyed.
    m_port->disconnect(this);
    if (m_port->isOpen())
        m_port->flush();
    m_port->close();
    m_rxBuffer.clear();
    m_rxQueue.clear();
}

void UARTCommunicator::setBaud(int baud)
{
    m_baud = baud;
    if (m_port->isOpen())
        m_port->setBaudRate(baud, QSerialPort::AllDirections);
}

QString UARTCommunicator::portName() const
{
    if (!m_port->isOpen())
        return QString();
    return m_port->portName() + QLatin1Char(':') + QString::number(m_target);
}

bool UARTCommunicator::isOpen() const
{
    return m_port->isOpen();
}

bool UARTCommunicator::open(QString port, QVariantHash cfg)
{
    // Half a frame from an earlier connection must not be joined to the new one's bytes. Messages
    // already in m_rxQueue stay there until get() or drop() removes them.
    m_rxBuffer.clear();
    if (!cfg.isEmpty())
        return openSerialPort(port, cfg, settingskeys::Rs485Group, *m_port);
    // A damaged speed is repaired in the store on the way.
    QSettings settings;
    const bool opened = openSerialPortFromSettings(port, settings, settingskeys::Rs485Group, *m_port);
    settingsstore::sync(settings);
    return opened;
}

bool UARTCommunicator::open(QString port)
{
    return open(port, QVariantHash());
}

void UARTCommunicator::close()
{
    if (m_port->isOpen())
        m_port->flush();
    m_port->close();
    m_rxBuffer.clear();
}

void UARTCommunicator::drop()
{
    m_rxQueue.clear();
}

void UARTCommunicator::clear()
{
    if (!m_port->isOpen())
        return;
    // Discards what the port holds unread; m_rxBuffer and m_rxQueue keep their contents.
    while (!m_port->read(4096).isEmpty()) {
    }
}

bool UARTCommunicator::pending() const
{
    return !m_rxQueue.isEmpty();
}

int UARTCommunicator::queue() const
{
    return m_rxQueue.size();
}

UARTMessage UARTCommunicator::get()
{
    // An empty queue gives a default-constructed message, so ask pending() first to tell it from a
    // received one.
    if (m_rxQueue.isEmpty())
        return UARTMessage();
    return m_rxQueue.takeFirst();
}

bool UARTCommunicator::waitMessageReady(int ms)
{
    if (ms == 0)
        return pending();
    // A negative ms starts no timer, and the wait lasts until readyRead or waitInterrupted. With
    // 1000 the timer ends it after about 1500 ms.
    QEventLoop loop;
    connect(this, &UARTCommunicator::readyRead, &loop, &QEventLoop::quit);
    connect(this, &UARTCommunicator::waitInterrupted, &loop, &QEventLoop::quit);
    QTimer timer;
    if (ms > 0) {
        // The extra half second covers the line's own latency.
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(ms + 500);
    }
    loop.exec();
    // The wait ended by timeout or interruption and left no message: true then means only that
    // unread bytes remain in the open port.
    if (ms > 0 && m_rxQueue.isEmpty())
        return m_port->isOpen() && m_port->bytesAvailable() > 0;
    return true;
}

bool UARTCommunicator::waitMessageReady()
{
    return waitMessageReady(30000);
}

bool UARTCommunicator::writeAll(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        return false;
    qCDebug(lcSerial).noquote() << QStringLiteral("> %1: %2").arg(m_port->portName(), linetrace::hex(bytes));
    // write() only hands the bytes to the port's buffer; flush() pushes them towards the device
    // without waiting for the event loop.
    if (m_port->write(bytes) != bytes.size())
        return false;
    return m_port->flush();
}

bool UARTCommunicator::sendPattern()
{
    return writeAll(uartframe::syncPattern());
}

bool UARTCommunicator::sendto(uint8_t addr, QByteArray msg)
{
    // A length byte cannot describe more; a truncated frame would make every
    // device on the bus misread what follows.
    if (msg.size() > uartframe::MaxPayload)
        return false;
    return writeAll(uartframe::build(addr, msg));
}

bool UARTCommunicator::sendto(UARTMessage msg)
{
    return sendto(msg.addr, msg.payload);
}

bool UARTCommunicator::send(QByteArray msg)
{
    return sendto(m_target, msg);
}

void UARTCommunicator::readAll()
{
    if (m_port->isOpen())
        hnd_readyRead();
}

void UARTCommunicator::hnd_readyRead()
{
    // One signal may stand for more than 4096 bytes, so read until the port has nothing left
    // before looking for frames.
    for (;;) {
        const QByteArray chunk = m_port->read(4096);
        if (chunk.isEmpty())
            break;
        qCDebug(lcSerial).noquote() << QStringLiteral("< %1: %2").arg(m_port->portName(), linetrace::hex(chunk));
        m_rxBuffer.append(chunk);
    }
    const QList<UARTMessage> frames = uartframe::extract(m_rxBuffer);
    for (const UARTMessage &m : frames) {
        // Queued before the signal, so that a slot calling get() finds the message. Three frames
        // in one burst give three signals.
        m_rxQueue.append(m);
        emit readyRead();
    }
}

void UARTCommunicator::hnd_error(QSerialPort::SerialPortError error)
{
    // A failed open reports an error too, but with the port not open; the isOpen() test keeps that
    // from counting as a lost link. Faults other than Gone leave the port as it is.
    if (portaccess::classify(error, m_port->portName()) == portaccess::Fault::Gone && m_port->isOpen()) {
        m_port->close();
        emit disconnected();
    }
}
