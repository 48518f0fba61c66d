// A grey series to the 4-bit pixels of a 16-colour picture.
#include <bit>
#include <cstring>

#include "grey2bmp/grey2bmp.h"
#include "piclib/frames.h"

namespace {

// Sixteen frame bytes side by side, each operation on all of them at once: the compiler gives
// them to the processor's vector unit where it has one.
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Words = std::uint16_t __attribute__((vector_size(16)));

void storeBytes(std::uint8_t* bytes, Bytes v) {
    std::memcpy(bytes, &v, sizeof v);
}

// Each byte shifted by n bits, left for n > 0, as pairs of bytes: the bits that cross into the
// neighbour byte are those the masks after it clear.
template <int n>
Bytes shifted(Bytes v) {
    const auto words = std::bit_cast<Words>(v);
    if constexpr (n >= 0) return std::bit_cast<Bytes>(static_cast<Words>(words << n));
    return std::bit_cast<Bytes>(static_cast<Words>(words >> -n));
}

// In this palette the grey levels 3, 2, 1, 0 are indices 15, 8, 7, 0: bit 3 of a nibble marks
// levels 3 and 2, the bits 0 to 2 together mark levels 3 and 1.
// Pixel pair k of each frame byte (bits 7 - 2k and 6 - 2k) at bits 7 and 3 of a picture byte,
// the high nibble for the left pixel.
template <int k>
Bytes pairMarks(Bytes frameBytes) {
    return (shifted<2 * k>(frameBytes) & 0x80) | (shifted<2 * k - 3>(frameBytes) & 0x08);
}

// The picture bytes of pixel pair k: 8 in a nibble for a bright pixel, 7 for an odd level.
template <int k>
Bytes pictureBytes(Bytes bright, Bytes oddLevel) {
    const Bytes odd = pairMarks<k>(oddLevel);
    return pairMarks<k>(bright) | static_cast<Bytes>(odd - shifted<-3>(odd));
}

// The four picture bytes of each frame byte one after the other, from the bytes of each pair.
void storeInOrder(std::uint8_t* picture, Bytes pair0, Bytes pair1, Bytes pair2, Bytes pair3) {
    const Bytes low01 = __builtin_shufflevector(pair0, pair1, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                                21, 6, 22, 7, 23);
    const Bytes high01 = __builtin_shufflevector(pair0, pair1, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                 13, 29, 14, 30, 15, 31);
    const Bytes low23 = __builtin_shufflevector(pair2, pair3, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                                21, 6, 22, 7, 23);
    const Bytes high23 = __builtin_shufflevector(pair2, pair3, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                 13, 29, 14, 30, 15, 31);
    storeBytes(picture, __builtin_shufflevector(low01, low23, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20,
                                                21, 6, 7, 22, 23));
    storeBytes(picture + 16, __builtin_shufflevector(low01, low23, 8, 9, 24, 25, 10, 11, 26, 27, 12,
                                                     13, 28, 29, 14, 15, 30, 31));
    storeBytes(picture + 32, __builtin_shufflevector(high01, high23, 0, 1, 16, 17, 2, 3, 18, 19, 4,
                                                     5, 20, 21, 6, 7, 22, 23));
    storeBytes(picture + 48, __builtin_shufflevector(high01, high23, 8, 9, 24, 25, 10, 11, 26, 27,
                                                     12, 13, 28, 29, 14, 15, 30, 31));
}

// The grey rule's planes of sixteen frame bytes from byte j on, eight bytes at a time.
struct RulePlanes {
    Bytes bright, oddLevel;
};
RulePlanes rulePlanesAt(const std::uint8_t* series, unsigned j) {
    FrameWord bright[2];
    FrameWord oddLevel[2];
    for (unsigned half = 0; half < 2; ++half) {
        const auto [s, m, l] = exposureWordsAt(series, j + half * unsigned{sizeof(FrameWord)});
        bright[half] = greyLowPlanes(s, m);
        oddLevel[half] = greyTopPlane(s, m, l);
    }
    return {std::bit_cast<Bytes>(bright), std::bit_cast<Bytes>(oddLevel)};
}

}  // namespace

// Sixteen frame bytes of each exposure go through the grey rule at once.
void seriesToNibbles(const std::uint8_t* series, std::uint8_t* picture, bool halfFrame) {
    static_assert(frameSize(true) % sizeof(Bytes) == 0);
    for (unsigned j = 0; j < frameSize(halfFrame); j += sizeof(Bytes)) {
        const auto [bright, oddLevel] = rulePlanesAt(series, j);
        storeInOrder(picture + 4 * j, pictureBytes<0>(bright, oddLevel),
                     pictureBytes<1>(bright, oddLevel), pictureBytes<2>(bright, oddLevel),
                     pictureBytes<3>(bright, oddLevel));
    }
}
