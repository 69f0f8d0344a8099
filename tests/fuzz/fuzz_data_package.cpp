// A data package (.dfu with keyed blocks), read from a device as the
// updater does and from the bytes.
#include "dfupackage.h"
#include "fuzzinput.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = fuzzinput::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    const dfupkg::DataPackage p = dfupkg::parseDataPackage(buffer);
    const dfupkg::DataPackage b = dfupkg::parseDataPackage(input);
    FUZZ_CHECK(p.error == b.error && p.text == b.text && p.entries.size() == b.entries.size());
    if (p.error == dfupkg::DataError::None) {
        FUZZ_CHECK(!p.entries.isEmpty());
        // Every block the updater will send lies inside the file.
        for (const PackageEntry &e : p.entries)
            FUZZ_CHECK(qint64(e.offset) + qint64(e.length) <= input.size());
    }
    return 0;
}
