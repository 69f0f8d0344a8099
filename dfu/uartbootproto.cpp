/*
 * Translates between bootloader commands and payload bytes, keeping no state. Requests start with
 * their opcode, and multi-byte numbers are little-endian whatever the host's byte order. Decoders
 * leave the opcode unchecked, so the caller must match a reply to its request.
 */
#include "uartbootproto.h"

#include <QtEndian>

namespace uartproto {

namespace {

QString latin1UpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero >= 0 ? bytes.left(zero) : bytes);
}

QByteArray bytes(std::initializer_list<quint8> list)
{
    QByteArray out;
    for (quint8 b : list)
        out.append(char(b));
    return out;
}

} // namespace

QByteArray statusRequest()
{
    return bytes({Status});
}

QByteArray infoRequest()
{
    return bytes({Info});
}

QByteArray identifyRequest()
{
    return bytes({Identify});
}

QByteArray eraseRequest()
{
    return bytes({Control, Erase});
}

QByteArray setAddressRequest(quint32 address)
{
    QByteArray p = bytes({Control, SetAddress, 0, 0, 0, 0});
    // Written behind the two code bytes: address 496 (0x1F0) gives 01 01 F0 01 00 00.
    qToLittleEndian<quint32>(address, p.data() + 2);
    return p;
}

QByteArray writeRequest(const QByteArray &block)
{
    return bytes({Write}) + block;
}

QByteArray configEraseRequest(quint8 storage)
{
    return bytes({ConfigErase, storage});
}

QByteArray restartRequest(quint8 kind)
{
    return kind ? bytes({Control, kind}) : bytes({Control});
}

bool decodeStatus(const QByteArray &payload, DFUStatus *status)
{
    // The fixed offsets below need all 15 bytes; on any other size status stays untouched.
    if (payload.size() != StatusReplySize)
        return false;
    const char *p = payload.constData();
    status->flags = quint8(p[1]);
    status->status = quint8(p[2]);
    status->address = qFromLittleEndian<qint32>(p + 3);
    status->capacity = qFromLittleEndian<quint32>(p + 7);
    status->board_id = qFromLittleEndian<quint32>(p + 11);
    return true;
}

QString decodeInfo(const QByteArray &payload)
{
    // Skips the opcode; an empty payload gives an empty text.
    return latin1UpToZero(payload.mid(1));
}

bool isWholeIdentify(const QByteArray &payload)
{
    return payload.size() == IdentifyReplySize;
}

QString decodeIdentify(const QByteArray &payload)
{
    // Unlike an info reply, the name starts at the first byte.
    return latin1UpToZero(payload);
}

} // namespace uartproto
