// Feature reports from the USB bootloader: status and description.
#include "fuzzinput.h"
#include "usbreports.h"

// Runs both decoders on the same bytes, so each also meets short and overlong reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    DFUStatus st;
    const bool ok = usbreports::decodeStatus(input, &st);
    // A longer report still decodes; only a short one is refused.
    FUZZ_CHECK(ok == (input.size() >= usbreports::StatusReportSize));
    if (ok)
        FUZZ_CHECK(st.flags == quint8(input.at(0)) && st.status == quint8(input.at(1)));
    const QString text = usbreports::decodeInfo(input);
    // The limit is the report size, however long the input.
    FUZZ_CHECK(text.size() <= usbreports::InfoReportSize && !text.contains(QChar(0)));
    return 0;
}
