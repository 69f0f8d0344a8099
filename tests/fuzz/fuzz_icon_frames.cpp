// The window icons' frames, as the icon code reads them from a resource.
#include "fuzzinput.h"
#include "iconframes.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QImage> frames = iconframes::read(data, qint64(size));
    FUZZ_CHECK(frames.size() <= iconframes::kMaxFrames);
    if (frames.isEmpty())
        return 0;
    size_t at = iconframes::kFileHeaderSize;
    for (const QImage &frame : frames) {
        FUZZ_CHECK(!frame.isNull() && frame.format() == QImage::Format_ARGB32_Premultiplied);
        FUZZ_CHECK(frame.width() <= iconframes::kMaxSide && frame.height() <= iconframes::kMaxSide);
        at += iconframes::kFrameHeaderSize;
        // Every pixel is compared with the input bytes it came from (the
        // fuzzing hosts are little-endian, as the file is), which also shows
        // a frame reaching past the input under AddressSanitizer.
        const size_t line = size_t(frame.width()) * 4;
        for (int y = 0; y < frame.height(); ++y) {
            FUZZ_CHECK(at + line <= size);
            FUZZ_CHECK(std::memcmp(frame.constScanLine(y), data + at, line) == 0);
            at += line;
        }
    }
    // Frames cover the input exactly.
    FUZZ_CHECK(at == size);
    return 0;
}
