// The identification text after "I": the firmware version class.
#include "fanprotocol.h"
#include "fuzzinput.h"

using FanProtocol::FirmwareInfo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    for (const QString &text : {QString::fromLatin1(input), QString::fromUtf8(input)}) {
        const FirmwareInfo info = FanProtocol::classifyFirmware(text);
        FUZZ_CHECK((info.versionClass == FirmwareInfo::NoVersion) == info.version.isNull());
        if (info.versionClass != FirmwareInfo::NoVersion) {
            FUZZ_CHECK(text.contains(info.text));
            // The same text classifies the same way on its own.
            FUZZ_CHECK(FanProtocol::classifyFirmware(info.text).versionClass == info.versionClass);
        }
    }
    return 0;
}
