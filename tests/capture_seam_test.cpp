// The seam correction: edge trim, the shifted right half, the gap and its chance pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture/seam.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "tests/support.h"

using pc::testing::TestMachine;

namespace {

struct Span {
    int first;
    int last;
};
using Pixels = std::vector<Span>;

// One row before and after the correction; pixel 66 of a mixed row is left to chance.
struct RowCase {
    const char* name;
    Pixels before;
    Pixels after;
    bool chancePixel;
};

const Pixels all = {{0, 127}};
const Pixels none = {};

const RowCase rowCases[] = {
    {"all clear", none, none, false},
    {"all set", all, all, false},
    {"only 62", {{62, 62}}, none, false},
    {"only 63", {{63, 63}}, none, false},
    {"only 64", {{64, 64}}, none, false},
    {"only 65", {{65, 65}}, none, false},
    {"only 61", {{61, 61}}, {{61, 61}}, false},
    {"only 66", {{66, 66}}, {{71, 71}}, false},
    {"only 127", {{127, 127}}, none, false},
    {"left half set", {{0, 63}}, {{0, 65}}, true},
    {"right half set", {{64, 127}}, {{67, 127}}, true},
    {"63 trimmed, right half set", {{63, 127}}, {{67, 127}}, true},
    {"59 keeps 62 and 63", {{59, 59}, {62, 63}}, {{59, 59}, {62, 65}}, true},
    {"68 keeps 64 and 65", {{64, 65}, {68, 68}}, {{67, 70}, {73, 73}}, true},
    {"shifted by five",
     {{70, 72}, {100, 100}, {122, 122}},
     {{75, 77}, {105, 105}, {127, 127}},
     false},
};

void setPixels(std::uint8_t* row, const Pixels& pixels) {
    std::memset(row, 0, frameRowBytes);
    for (const Span& s : pixels) {
        for (int p = s.first; p <= s.last; ++p)
            row[p / 8] |= static_cast<std::uint8_t>(0x80 >> p % 8);
    }
}

std::string picture(const std::uint8_t* row) {
    std::string text;
    for (int p = 0; p < frameWidth; ++p) text += support::pixelBit(row, 0, p) ? '#' : '.';
    return text;
}

// The generator as the PC's: seed * 134775813 + 1, the high word modulo n.
struct ReferenceRandom {
    std::uint32_t seed = 0;
    int below2() {
        seed = seed * 134775813u + 1u;
        return static_cast<int>((seed >> 16) % 2);
    }
};

// Every case in a row of its own, repeated over the frame, so that the chance pixels of the
// mixed rows show the generator's sequence in row order.
void checkRows(bool halfFrame) {
    const int rows = halfFrame ? halfFrameRows : fullFrameRows;
    const int caseCount = static_cast<int>(std::size(rowCases));
    alignas(16) Frame frame{};
    std::memset(frame, 0xC3, sizeof frame);
    for (int r = 0; r < rows; ++r)
        setPixels(frame + r * frameRowBytes, rowCases[r % caseCount].before);
    TestMachine m;
    std::uint16_t nextDraw = 0;
    m.run([&] {
        trimSeamEdges(frame, halfFrame);
        fillSeamGap(frame, halfFrame);
        nextDraw = randomBelow(2);
        return 0;
    });

    ReferenceRandom random;
    std::uint8_t expected[frameRowBytes];
    for (int r = 0; r < rows; ++r) {
        const RowCase& c = rowCases[r % caseCount];
        setPixels(expected, c.after);
        if (c.chancePixel && random.below2()) expected[8] |= 0x20;
        ASSERT_EQ(picture(frame + r * frameRowBytes), picture(expected)) << c.name << ", row " << r;
    }
    // Exactly one draw per mixed row: the program's next draw is the reference's next value.
    EXPECT_EQ(nextDraw, random.below2());
    for (int b = frameSize(halfFrame); b < frameBufferSize; ++b) {
        ASSERT_EQ(frame[b], 0xC3) << "byte " << b << " beyond the half frame";
    }
}

TEST(Seam, CorrectsEveryRowOfAFullFrame) {
    checkRows(false);
}
TEST(Seam, CorrectsOnlyTheRowsOfAHalfFrame) {
    checkRows(true);
}

TEST(Seam, TrimAloneLeavesTheRightHalfInPlace) {
    alignas(16) Frame frame{};
    setPixels(frame, {{63, 65}, {70, 70}});
    TestMachine m;
    m.run([&] {
        trimSeamEdges(frame, true);
        return 0;
    });
    std::uint8_t expected[frameRowBytes];
    setPixels(expected, {{70, 70}});
    EXPECT_EQ(picture(frame), picture(expected));
}

}  // namespace
