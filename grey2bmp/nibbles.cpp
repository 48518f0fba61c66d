// A grey series to the 4-bit pixels of a 16-colour picture.
#include <array>
#include <bit>
#include <cstring>

#include "grey2bmp/grey2bmp.h"
#include "piclib/frames.h"

namespace {

// The eight pixels of a frame byte, one bit each, widened to the picture's four bytes for them,
// one nibble each and pixel 0 (bit 7) in the high nibble of the first byte, as a word in the
// host's byte order.
constexpr std::uint32_t spreadToNibbles(std::uint32_t byte) {
    if constexpr (std::endian::native == std::endian::little) {
        // The first byte in memory is the word's lowest: pixel pairs in reverse order.
        byte = ((byte & 0x0Fu) << 4) | ((byte & 0xF0u) >> 4);
        byte = ((byte & 0x33u) << 2) | ((byte & 0xCCu) >> 2);
    }
    std::uint32_t v = (byte | (byte << 12)) & 0x000F000Fu;
    v = (v | (v << 6)) & 0x03030303u;
    return (v | (v << 3)) & 0x11111111u;  // bit b at bit 4b
}

// In this palette the grey levels 3, 2, 1, 0 are indices 15, 8, 7, 0: bit 3 marks levels 3 and
// 2, the bits 0 to 2 together mark levels 3 and 1.
constexpr std::uint32_t brightBits = 8;
constexpr std::uint32_t oddLevelBits = 7;

// The four picture bytes of a frame byte's eight pixels, for each byte value, with one of the
// two marks set where a pixel's bit is: a table lookup a byte is cheaper than the shifts.
constexpr std::array<std::uint32_t, 256> markTable(std::uint32_t mark) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) table[byte] = spreadToNibbles(byte) * mark;
    return table;
}
constexpr std::array<std::uint32_t, 256> brightTable = markTable(brightBits);
constexpr std::array<std::uint32_t, 256> oddLevelTable = markTable(oddLevelBits);

// Byte i of a word as it lies in memory.
unsigned byteOf(FrameWord word, unsigned i) {
    const unsigned shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
    return static_cast<unsigned>(word >> shift) & 0xFFu;
}

}  // namespace

// Eight frame bytes of each exposure go through the grey rule at once; the picture bytes of each
// then come from the tables.
void seriesToNibbles(const std::uint8_t* series, std::uint8_t* picture, bool halfFrame) {
    static_assert(frameSize(true) % sizeof(FrameWord) == 0);
    for (unsigned j = 0; j < frameSize(halfFrame); j += sizeof(FrameWord)) {
        const auto [s, m, l] = exposureWordsAt(series, j);
        const FrameWord bright = greyLowPlanes(s, m);
        const FrameWord oddLevel = greyTopPlane(s, m, l);
        for (unsigned i = 0; i < sizeof(FrameWord); ++i) {
            const std::uint32_t nibbles =
                brightTable[byteOf(bright, i)] | oddLevelTable[byteOf(oddLevel, i)];
            std::memcpy(picture + 4 * (j + i), &nibbles, sizeof nibbles);
        }
    }
}
