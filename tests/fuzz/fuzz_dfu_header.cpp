// The header of a firmware package (.dfu), read from a device as the
// updater does and from the bytes.
#include "dfupackage.h"
#include "fuzzinput.h"

#include <QBuffer>

using dfupkg::HeaderError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = fuzzinput::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    const dfupkg::FirmwareHeader h = dfupkg::parseFirmwareHeader(buffer);
    const dfupkg::FirmwareHeader b = dfupkg::parseFirmwareHeader(input);
    FUZZ_CHECK(h.error == b.error && h.boardId == b.boardId && h.description == b.description);
    if (h.error == HeaderError::None) {
        FUZZ_CHECK(h.imageOffset == b.imageOffset && h.imageLength == b.imageLength);
        FUZZ_CHECK(h.imageOffset >= 12 && h.imageLength >= 0);
        FUZZ_CHECK(h.imageOffset + h.imageLength <= input.size());
        FUZZ_CHECK(buffer.pos() == h.imageOffset);
    }
    return 0;
}
