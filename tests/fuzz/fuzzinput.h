#pragma once

// Helpers shared by the fuzz entry points: a property that fails aborts, so
// that libFuzzer (and the replay driver under CTest) reports the input.
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzzinput {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// Read sizes a serial port might hand over, drawn from a seed so that an
// input replays the same way: mostly small, now and then large.
class ChunkSizes
{
public:
    explicit ChunkSizes(uint8_t seed) : m_state(0x9E3779B9u ^ seed) {}
    int next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        const uint32_t r = m_state;
        return (r & 7) == 0 ? int(1 + (r >> 8) % 4096) : int(1 + (r >> 8) % 16);
    }

private:
    uint32_t m_state;
};

// The first byte seeds the chunk sizes, the rest is the stream.
template <typename Sink> void feedInChunks(const QByteArray &input, Sink sink)
{
    if (input.isEmpty())
        return;
    ChunkSizes sizes(uint8_t(input.at(0)));
    const QByteArray stream = input.mid(1);
    for (int at = 0; at < stream.size();) {
        const int n = sizes.next();
        sink(stream.mid(at, n));
        at += n;
    }
}

} // namespace fuzzinput
