/*
 * Plays the device end of a small boot protocol: handle() picks an action by the payload's first
 * byte and works on an image buffer, a write address, a status code and busy flags. Identify,
 * status and description requests are answered through send(), which frames the payload and emits
 * reply(). Address, erase and write commands get no answer of their own; their outcome shows in a
 * later status reply. A host therefore sets the address, erases, polls until the busy bit falls,
 * then writes blocks, and each accepted block moves the address on.
 */
#include "uartbootdevice.h"

namespace {

// Least significant byte first: 0x1234 goes out as 34 12 00 00.
void put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

quint32 get32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Codes the bootloader reports.
constexpr quint8 InvalidAddress = 3;
constexpr quint8 NotErased = 5;
constexpr quint8 Overrun = 8;

} // namespace

// The image starts as 0xA5, not 0xFF, so a write before any erase ends in NotErased.
UartBootDevice::UartBootDevice(const UartBootConfig &config, QObject *parent)
    : QObject(parent), m_config(config), m_image(int(config.capacity), char(0xA5)) // old firmware
{
    m_busy.setSingleShot(true);
    // One timer serves erase and write, so its end clears both busy bits.
    connect(&m_busy, &QTimer::timeout, this, [this] { m_flags &= ~0x03; });
}

void UartBootDevice::setImage(const QByteArray &image)
{
    // Cut or padded to exactly the capacity, because write() indexes the buffer up to that bound.
    m_image = image.left(int(m_config.capacity));
    m_image.append(QByteArray(int(m_config.capacity) - m_image.size(), char(0xA5)));
}

QByteArray UartBootDevice::frame(quint8 addr, const QByteArray &payload, bool badChecksum)
{
    QByteArray f;
    f.append(char(0x7E));
    f.append(char(payload.size()));
    f.append(char(addr));
    f.append(payload);
    // The sum covers everything before it, start byte included, modulo 256: address 16 with
    // payload 06 gives 7E 01 10 06 and checksum 95.
    quint8 sum = 0;
    for (char c : f)
        sum = quint8(sum + quint8(c));
    f.append(char(badChecksum ? sum + 1 : sum));
    return f;
}

void UartBootDevice::send(const QByteArray &payload)
{
    if (m_config.silent)
        return;
    const quint8 from = m_config.replyFrom >= 0 ? quint8(m_config.replyFrom) : m_config.address;
    emit reply(frame(from, payload, m_config.badChecksum));
}

QByteArray UartBootDevice::statusPayload() const
{
    QByteArray p;
    p.append(char(0x03));
    p.append(char(m_flags | m_config.extraFlags));
    p.append(char(m_status));
    put32(p, m_writeAddr);
    put32(p, m_config.capacity);
    put32(p, m_config.boardId);
    if (m_config.replyLength >= 0)
        p = p.leftJustified(m_config.replyLength, '\0', true);
    return p;
}

QByteArray UartBootDevice::identifyPayload() const
{
    QByteArray p = m_config.name.toLatin1().leftJustified(24, '\0', true);
    if (m_config.replyLength >= 0)
        p = p.leftJustified(m_config.replyLength, '\0', true);
    return p;
}

void UartBootDevice::busyFor(quint8 bit, int ms)
{
    m_flags |= bit;
    if (ms < 0)
        m_busy.stop(); // a bootloader that never finishes
    else
        m_busy.start(ms);
}

void UartBootDevice::handle(const QByteArray &payload, bool broadcast)
{
    if (payload.isEmpty())
        return;
    const quint8 cmd = quint8(payload.at(0));
    // Counted before the dispatch, so a matching status request can trigger the failure itself.
    if (m_config.lineFailCount >= 0 && !m_config.lineFailAfter.isEmpty() && payload.startsWith(m_config.lineFailAfter))
        ++m_lineFailSeen;
    switch (cmd) {
    case 0x06:
        if (broadcast) {
            // One reply slot per address, so that devices do not talk at once.
            QTimer::singleShot(m_slotMs * m_config.address, this, [this] { send(identifyPayload()); });
        } else {
            send(identifyPayload());
        }
        return;
    case 0x03:
        if (m_config.lineFailCount >= 0 && m_lineFailSeen >= m_config.lineFailCount) {
            m_config.lineFailCount = -1;
            emit lineFails();
        }
        send(statusPayload());
        return;
    case 0x04: {
        QByteArray p;
        p.append(char(0x04));
        p.append(m_config.description.toLatin1());
        send(p);
        return;
    }
    default:
        break;
    }
    if (broadcast)
        return; // only identify is taken from the broadcast address
    if (cmd == 0x01 && payload.size() == 6 && quint8(payload.at(1)) == 0x01) {
        // Four little-endian address bytes: 01 01 00 04 00 00 sets 0x400.
        const quint32 a = get32(payload, 2);
        m_writeAddr = a;
        m_status = a >= m_config.capacity ? InvalidAddress : 0;
    } else if (cmd == 0x01 && payload.size() == 2 && quint8(payload.at(1)) == 0x02) {
        ++m_erases;
        m_status = m_config.eraseError;
        m_image.fill(char(0xFF));
        busyFor(0x01, m_config.eraseMs);
    } else if (cmd == 0x01) {
        // The exact address and erase forms must be tested first, or they would be taken for
        // restarts.
        m_restart = payload.size() > 1 ? quint8(payload.at(1)) : 0;
    } else if (cmd == 0x02) {
        write(payload.mid(1));
    } else if (cmd == 0x08 && payload.size() == 2) {
        ++m_configErases;
        m_status = m_config.configEraseError;
        busyFor(0x01, m_config.eraseMs);
    }
}

void UartBootDevice::write(const QByteArray &data)
{
    const qint64 from = m_writeAddr;
    const qint64 to = from + data.size();
    // Ranges are half-open: a 256-byte write at 0 does not cover offset 256, and -1 matches no
    // write.
    if (m_config.dropAt >= from && m_config.dropAt < to) {
        emit vanished();
        return;
    }
    if (m_config.writeErrorAt >= from && m_config.writeErrorAt < to) {
        m_status = m_config.writeErrorCode;
        return;
    }
    if (to > qint64(m_config.capacity)) {
        m_status = Overrun;
        return;
    }
    // Each byte is checked before the first is stored, so a refused block leaves image and address
    // as they were.
    for (int i = 0; i < data.size(); ++i) {
        if (quint8(m_image.at(int(from) + i)) != 0xFF) {
            m_status = NotErased;
            return;
        }
    }
    m_image.replace(int(from), data.size(), data);
    m_writeAddr = quint32(to);
    m_status = 0;
    // The block is already stored; only the busy bit stays set, with no timer to clear it.
    if (m_config.stallAt >= from && m_config.stallAt < to) {
        m_flags |= 0x02;
        m_busy.stop();
        return;
    }
    busyFor(0x02, m_config.writeMs);
}
