#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QtGlobal>

// One addressed message on the UART/RS485 bus.
struct UARTMessage
{
    quint8 addr = 255; // 255 reaches every device
    QByteArray payload;
};
Q_DECLARE_METATYPE(UARTMessage)

// Frame layout: 7E, length, address, payload, sum of all bytes before it.
namespace uartframe {

constexpr char Start = 0x7E;
constexpr int MaxPayload = 255;

// Written once, unframed, so that receivers lose any half-read frame.
QByteArray syncPattern();

quint8 checksum(const QByteArray &bytes);

// The frame for addr and payload; empty when the payload cannot be framed
// (more than 255 bytes).
QByteArray build(quint8 addr, const QByteArray &payload);

// Takes every complete frame off the front of buffer: bytes before a start
// byte are dropped, a frame with a bad checksum is dropped whole, and an
// incomplete frame stays in the buffer for the next call. Good frames are
// returned oldest first.
QList<UARTMessage> extract(QByteArray &buffer);

} // namespace uartframe
