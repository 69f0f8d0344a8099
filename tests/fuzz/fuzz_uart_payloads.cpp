// Reply payloads of the UART bootloader as the worker reads them: status,
// description and identify.
#include "fuzzinput.h"
#include "uartbootproto.h"

#include <QtEndian>

// Hands the same raw bytes to every decoder whatever their length, and checks each result against
// the input itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    DFUStatus st;
    const bool ok = uartproto::decodeStatus(input, &st);
    FUZZ_CHECK(ok == (input.size() == uartproto::StatusReplySize));
    if (ok) {
        FUZZ_CHECK(st.flags == quint8(input.at(1)) && st.status == quint8(input.at(2)));
        // The id is the payload's last four bytes, low byte first: 34 12 00 00 gives 0x1234.
        FUZZ_CHECK(st.board_id == qFromLittleEndian<quint32>(input.constData() + 11));
    }
    const QString info = uartproto::decodeInfo(input);
    // The first byte never counts as text; qMax keeps the bound at 0 for empty input.
    FUZZ_CHECK(info.size() <= qMax(0, input.size() - 1) && !info.contains(QChar(0)));
    FUZZ_CHECK(uartproto::isWholeIdentify(input) == (input.size() == uartproto::IdentifyReplySize));
    const QString name = uartproto::decodeIdentify(input);
    FUZZ_CHECK(name.size() <= input.size() && !name.contains(QChar(0)));
    return 0;
}
