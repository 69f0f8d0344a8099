// A ".fancfg" preset file chosen by the user.
#include "fuzzinput.h"
#include "presetfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PresetFile::ReadResult r = PresetFile::parse(fuzzinput::bytes(data, size));
    FUZZ_CHECK(r.ok == r.invalidLine.isNull() || (r.ok && r.invalidLine.isEmpty()));
    if (!r.ok) {
        FUZZ_CHECK(r.points.isEmpty());
        return 0;
    }
    // What was read is written back and reads the same.
    const QByteArray saved = PresetFile::serialize(r.points, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    const PresetFile::ReadResult again = PresetFile::parse(saved);
    FUZZ_CHECK(again.ok && again.points == r.points);
    return 0;
}
