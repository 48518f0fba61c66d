// The correction of every read-out at the seam between the sensor's two halves.
#include "capture/seam.h"

#include "piclib/frames.h"
#include "piclib/pc.h"

namespace {

// The seam lies between pixel 63 (bit 0 of row byte 7) and pixel 64 (bit 7 of row byte 8).
constexpr int leftByte = 7;
constexpr int rightByte = 8;

// The cells beside the seam are unreliable: they are dropped where the picture three and four
// pixels further in is dark.
constexpr std::uint8_t leftTestPixels = 0x18;   // pixels 59 and 60
constexpr std::uint8_t leftKeptPixels = 0xFC;   // pixels 62 and 63 cleared
constexpr std::uint8_t rightTestPixels = 0x18;  // pixels 67 and 68
constexpr std::uint8_t rightKeptPixels = 0x3F;  // pixels 64 and 65 cleared

// The right half of the sensor sits five pixels further right than it reads.
constexpr int gapWidth = 5;
constexpr std::uint8_t carriedPixels = 0x1F;  // the five pixels that pass into the next byte

constexpr std::uint8_t leftNeighbour = 0x01;   // pixel 63
constexpr std::uint8_t rightNeighbour = 0x04;  // pixel 69, the former pixel 64
constexpr std::uint8_t gapBright = 0xF8;       // pixels 64 to 68
constexpr std::uint8_t gapBrightLeft = 0xC0;   // pixels 64 and 65
constexpr std::uint8_t gapBrightRight = 0x18;  // pixels 67 and 68
constexpr int gapMiddleShift = 5;              // pixel 66

int rowCount(bool halfFrame) {
    return halfFrame ? halfFrameRows : fullFrameRows;
}

void shiftRightHalf(std::uint8_t* row) {
    std::uint8_t carry = 0;
    for (int j = rightByte; j < frameRowBytes; ++j) {
        const std::uint8_t old = row[j];
        row[j] = static_cast<std::uint8_t>((carry << (8 - gapWidth)) | (old >> gapWidth));
        carry = old & carriedPixels;
    }
}

// Where the neighbours disagree, the gap's middle pixel is left to chance.
std::uint8_t gapFill(bool left, bool right) {
    if (left == right) return left ? gapBright : 0;
    const auto middle = static_cast<std::uint8_t>(randomBelow(2) << gapMiddleShift);
    return static_cast<std::uint8_t>((left ? gapBrightLeft : gapBrightRight) | middle);
}

}  // namespace

void trimSeamEdges(std::uint8_t* frame, bool halfFrame) {
    const int rows = rowCount(halfFrame);
    for (std::uint8_t* row = frame; row < frame + rows * frameRowBytes; row += frameRowBytes) {
        if ((row[leftByte] & leftTestPixels) == 0) row[leftByte] &= leftKeptPixels;
        if ((row[rightByte] & rightTestPixels) == 0) row[rightByte] &= rightKeptPixels;
    }
}

// All rows are shifted before any is filled.
void fillSeamGap(std::uint8_t* frame, bool halfFrame) {
    std::uint8_t* const end = frame + rowCount(halfFrame) * frameRowBytes;
    for (std::uint8_t* row = frame; row < end; row += frameRowBytes) shiftRightHalf(row);
    for (std::uint8_t* row = frame; row < end; row += frameRowBytes) {
        row[rightByte] |= gapFill(row[leftByte] & leftNeighbour, row[rightByte] & rightNeighbour);
    }
}
