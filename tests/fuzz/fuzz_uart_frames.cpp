// Bytes from the UART/RS485 bus, handed to the frame parser in the read
// sizes a serial port might produce, the way the communicator's receive
// step does.
#include "fuzzinput.h"
#include "uartframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    QByteArray rx;
    QList<UARTMessage> chunked;
    fuzzinput::feedInChunks(input, [&](const QByteArray &chunk) {
        rx.append(chunk);
        chunked += uartframe::extract(rx);
        // Only the start of one incomplete frame may wait.
        FUZZ_CHECK(rx.size() < uartframe::MaxPayload + 4);
        FUZZ_CHECK(rx.isEmpty() || rx.at(0) == uartframe::Start);
    });

    QByteArray whole = input.mid(1);
    const QList<UARTMessage> once = uartframe::extract(whole);
    FUZZ_CHECK(once.size() == chunked.size());
    for (int i = 0; i < once.size(); ++i) {
        FUZZ_CHECK(once.at(i).addr == chunked.at(i).addr && once.at(i).payload == chunked.at(i).payload);
        // A frame accepted is one the sender could have built.
        QByteArray again = uartframe::build(once.at(i).addr, once.at(i).payload);
        const QList<UARTMessage> back = uartframe::extract(again);
        FUZZ_CHECK(back.size() == 1 && back.at(0).payload == once.at(i).payload && again.isEmpty());
    }
    FUZZ_CHECK(whole == rx);
    return 0;
}
