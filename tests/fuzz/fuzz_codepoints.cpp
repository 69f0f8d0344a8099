// The icon font's glyph table, as the icon provider reads it.
#include "fuzzinput.h"
#include "qmaterialicon.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = fuzzinput::bytes(data, size);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QHash<QString, uint> table;
    QMaterialIcon::readCodepoints(buffer, table);
    FUZZ_CHECK(buffer.atEnd());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        FUZZ_CHECK(!it.key().isEmpty() && !it.key().contains(QLatin1Char(' ')));
    return 0;
}
