#pragma once

#include "dfustatus.h"

#include <QByteArray>
#include <QString>

// The UART/RS485 bootloader's requests and replies, as payloads of the
// link's frames: the opcodes, how requests are laid out and how replies are
// read. Pure functions over bytes; the worker only sends and receives.
namespace uartproto {

// First byte of a request payload (and of the matching reply).
enum Opcode : quint8 {
    Control = 0x01, // followed by a control code (below), or a restart kind
    Write = 0x02,   // followed by up to BlockSize image bytes
    Status = 0x03,
    Info = 0x04,
    Identify = 0x06,
    ConfigErase = 0x08, // followed by the storage code
};

// Second byte of a Control request.
enum ControlCode : quint8 {
    SetAddress = 0x01, // followed by the offset, u32 little-endian
    Erase = 0x02,
};

constexpr int BlockSize = 248;
constexpr int StatusReplySize = 15;   // opcode, flags, status, address, capacity, board id
constexpr int IdentifyReplySize = 24; // the device name, zero-padded
constexpr quint8 ConfigStorage = 0x10;

QByteArray statusRequest();
QByteArray infoRequest();
QByteArray identifyRequest();
QByteArray eraseRequest();
QByteArray setAddressRequest(quint32 address);
QByteArray writeRequest(const QByteArray &block);
QByteArray configEraseRequest(quint8 storage);
// Restart in the way kind selects; kind 0 is the bare Control byte.
QByteArray restartRequest(quint8 kind);

// A status reply: false unless it is exactly StatusReplySize bytes.
bool decodeStatus(const QByteArray &payload, DFUStatus *status);
// An info reply: Latin-1 text after the opcode, up to the first zero byte.
QString decodeInfo(const QByteArray &payload);
// An identify reply of a broadcast counts only when it is whole.
bool isWholeIdentify(const QByteArray &payload);
// The device name of an identify reply: Latin-1 up to the first zero byte.
QString decodeIdentify(const QByteArray &payload);

} // namespace uartproto
