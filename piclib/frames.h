// Frames, one bit per pixel, and how they reach the planar screen.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// 128 pixels a row, 16 bytes, most significant bit leftmost, set bit bright, bottom row first.
inline constexpr int frameWidth = 128;
inline constexpr int frameRowBytes = 16;
inline constexpr int fullFrameRows = 256;
inline constexpr int halfFrameRows = 128;
inline constexpr std::uint16_t frameBufferSize = 4096;

using Frame = std::uint8_t[frameBufferSize];

// Bytes of a frame that are read, written, shown or converted.
constexpr std::uint16_t frameSize(bool halfFrame) {
    return halfFrame ? 2048 : 4096;
}

// Four grey levels from three exposures as screen plane bytes: the shortest exposure that set a
// pixel decides. Planes 0 to 2 light from the middle exposure up (colours 15 and 7), plane 3
// for the short exposure and for the long one where the middle stayed dark (colours 15 and 8).
// The rule is the same for every bit, so a machine word takes several frame bytes at once.
template <std::unsigned_integral Bits>
constexpr Bits greyLowPlanes(Bits s, Bits m) {
    return static_cast<Bits>(s | m);
}
template <std::unsigned_integral Bits>
constexpr Bits greyTopPlane(Bits s, Bits m, Bits l) {
    return static_cast<Bits>(s | (l & ~m));
}

// Eight frame bytes as one word in the host's byte order, for the rules that treat every bit alike.
using FrameWord = std::uint64_t;
inline FrameWord loadFrameWord(const std::uint8_t* bytes) {
    FrameWord word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The words at byte offset j of a grey series' three frames, short, middle and long exposure.
struct ExposureWords {
    FrameWord shortBits, middleBits, longBits;
};
inline ExposureWords exposureWordsAt(const std::uint8_t* series, unsigned j) {
    return {loadFrameWord(series + j), loadFrameWord(series + frameBufferSize + j),
            loadFrameWord(series + 2 * frameBufferSize + j)};
}

// Rows 255 to 16 of a full frame on scan lines 0 to 479, a half frame on lines 0 to 255, each
// row on two lines; only the planes in planeMask change. Leaves the map mask at planeMask.
void showFrame(std::uint8_t planeMask, const std::uint8_t* frame, bool halfFrame,
               std::uint16_t xByte);

// The file-name status line at (230, 270) on a black bar; leaves the drawing colour at 15.
void showStatus(std::string text);
// Whether the black bar covers the whole text, so that the next status line leaves nothing of it.
bool statusErasesWhole(std::string_view text);
