// USB string descriptors as the device returns them: the serial number the
// updater matches a bootloader by, among them.
#include "fuzzinput.h"
#include "usbstrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    QString text = QStringLiteral("left over");
    const bool ok = usbstrings::decode(input, &text);
    // Never more characters than the reply holds bytes after its header.
    const int length = input.isEmpty() ? 0 : qMin(int(quint8(input.at(0))), input.size());
    FUZZ_CHECK(text.size() <= qMax(0, length - 2));
    if (!ok)
        FUZZ_CHECK(text.isEmpty());
    return 0;
}
