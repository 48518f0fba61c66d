// A grey series to the 4-bit pixels of a 16-colour picture.
#include <array>

#include "grey2bmp/grey2bmp.h"
#include "piclib/frames.h"

namespace {

// Bit b of a byte moved to bit 4b, so that pixel 0 (bit 7) lands in the top nibble of a word
// whose big-endian bytes are the picture's four bytes for these eight pixels.
constexpr std::array<std::uint32_t, 256> nibbleSpread = [] {
    std::array<std::uint32_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((byte >> bit) & 1) table[byte] |= 1u << (4 * bit);
        }
    }
    return table;
}();

// In this palette the grey levels 3, 2, 1, 0 are indices 15, 8, 7, 0: bit 3 marks levels 3 and
// 2, the bits 0 to 2 together mark levels 3 and 1.
constexpr std::uint32_t brightBits = 8;
constexpr std::uint32_t oddLevelBits = 7;

}  // namespace

void seriesToNibbles(const std::uint8_t* series, std::uint8_t* picture, bool halfFrame) {
    const std::uint8_t* shortExposure = series;
    const std::uint8_t* middleExposure = series + frameBufferSize;
    const std::uint8_t* longExposure = series + 2 * frameBufferSize;
    for (unsigned j = 0; j < frameSize(halfFrame); ++j) {
        const unsigned shortBits = shortExposure[j];
        const unsigned middleBits = middleExposure[j];
        const unsigned longBits = longExposure[j];
        const std::uint8_t bright = static_cast<std::uint8_t>(shortBits | middleBits);
        const std::uint8_t oddLevel =
            static_cast<std::uint8_t>(shortBits | (longBits & ~middleBits));
        const std::uint32_t nibbles =
            nibbleSpread[bright] * brightBits | nibbleSpread[oddLevel] * oddLevelBits;
        std::uint8_t* out = picture + 4 * j;
        out[0] = static_cast<std::uint8_t>(nibbles >> 24);
        out[1] = static_cast<std::uint8_t>(nibbles >> 16);
        out[2] = static_cast<std::uint8_t>(nibbles >> 8);
        out[3] = static_cast<std::uint8_t>(nibbles);
    }
}
