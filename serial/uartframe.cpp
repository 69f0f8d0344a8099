/*
 * Turns messages into frames and picks frames out of a byte stream, with build() and extract()
 * sharing checksum() and the same four bytes around each payload. Nothing is remembered here: an
 * unfinished frame waits in the caller's buffer between calls to extract().
 */
#include "uartframe.h"

namespace uartframe {

QByteArray syncPattern()
{
    return QByteArray::fromHex("55005500"
                               "7EFF7EFF");
}

quint8 checksum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (char c : bytes)
        sum = quint8(sum + quint8(c));
    return sum;
}

QByteArray build(quint8 addr, const QByteArray &payload)
{
    if (payload.size() > MaxPayload)
        return QByteArray();
    QByteArray frame;
    frame.reserve(payload.size() + 4);
    frame.append(Start);
    frame.append(char(payload.size()));
    frame.append(char(addr));
    frame.append(payload);
    // The sum is taken before the append, so it covers all bytes so far: address 1 with payload 02
    // gives 7E 01 01 02, then 82.
    frame.append(char(checksum(frame)));
    return frame;
}

QList<UARTMessage> extract(QByteArray &buffer)
{
    QList<UARTMessage> out;
    while (!buffer.isEmpty()) {
        const int start = buffer.indexOf(Start);
        if (start < 0) {
            buffer.clear();
            break;
        }
        if (start > 0)
            buffer.remove(0, start);
        if (buffer.size() < 4)
            break;
        // Plain char may be signed: without quint8 a length of 200 would read as -56.
        const int n = quint8(buffer.at(1));
        if (buffer.size() < n + 4)
            break;
        // A bad sum costs the whole frame its length byte claims; no start
        // byte is searched inside it.
        if (checksum(buffer.left(n + 3)) == quint8(buffer.at(n + 3)))
            out.append({quint8(buffer.at(2)), buffer.mid(3, n)});
        buffer.remove(0, n + 4);
    }
    return out;
}

} // namespace uartframe
