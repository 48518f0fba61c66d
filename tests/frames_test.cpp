// Frames on the planar screen: line doubling, the rows shown, plane masks, the status line.
#include "piclib/frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "tests/support.h"

using pc::testing::TestMachine;
using support::pixelBit;

namespace {

// An asymmetric fixture: pixel (p, r) is set when p + 3r has a low bit pattern, and row r's
// first byte carries r, so a flipped or shifted row shows.
void fillFixture(Frame& frame) {
    for (int r = 0; r < fullFrameRows; ++r) {
        for (int b = 0; b < frameRowBytes; ++b) {
            // The cast keeps the low eight bits, so the other bytes of a row vary too: row 200,
            // byte 15 gives 1400 + 195 = 1595, stored as 59.
            frame[r * frameRowBytes + b] = static_cast<std::uint8_t>(b == 0 ? r : (r * 7 + b * 13));
        }
    }
}

TEST(ShowFrame, FullFrameShowsRows255To16OnLines0To479) {
    TestMachine m;
    alignas(16) Frame first;
    fillFixture(first);
    m.run([&] {
        InitGraph();
        showFrame(15, first, false, 0);
        return 0;
    });
    for (int y = 0; y < 480; ++y) {
        const int row = 255 - y / 2;
        for (int x = 0; x < 128; ++x) {
            ASSERT_EQ(pc::colourAt(m.vga(), x, y), pixelBit(first, row, x) ? 15 : 0)
                << "x " << x << " y " << y;
        }
        // Pixel 128 is the first one past a 16-byte row, so a write that ran too wide would show
        // here.
        ASSERT_EQ(pc::colourAt(m.vga(), 128, y), 0);
    }
    EXPECT_EQ(m.vga().mapMask, 15);
}

TEST(ShowFrame, BottomSixteenRowsOfAFullFrameNeverShow) {
    alignas(16) Frame first;
    alignas(16) Frame second;
    fillFixture(first);
    std::memcpy(second, first, sizeof first);
    std::memset(second, 0xA5, 16 * frameRowBytes);
    TestMachine m;
    m.run([&] {
        InitGraph();
        showFrame(15, first, false, 0);
        return 0;
    });
    TestMachine other;
    other.run([&] {
        InitGraph();
        showFrame(15, second, false, 0);
        return 0;
    });
    EXPECT_EQ(m.vga().planes, other.vga().planes);
}

TEST(ShowFrame, HalfFrameCoversLines0To255AndLeavesTheRest) {
    TestMachine m;
    alignas(16) Frame first;
    fillFixture(first);
    m.run([&] {
        InitGraph();
        SetColor(4);
        for (int y = 0; y < 480; ++y) Line(0, y, 200, y);
        showFrame(15, first, true, 0);
        return 0;
    });
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int expected = y < 256 ? (pixelBit(first, 127 - y / 2, x) ? 15 : 0) : 4;
            ASSERT_EQ(pc::colourAt(m.vga(), x, y), expected) << "x " << x << " y " << y;
        }
    }
}

TEST(ShowFrame, SinglePlaneMaskChangesOnlyItsPlane) {
    TestMachine m;
    alignas(16) Frame first{};
    alignas(16) Frame second{};
    // Pixel 0 set in both, pixel 1 only in the first, pixel 2 only in the second.
    first[255 * frameRowBytes] = 0xC0;
    second[255 * frameRowBytes] = 0xA0;
    m.run([&] {
        InitGraph();
        showFrame(15, first, false, 0);
        showFrame(2, second, false, 0);
        return 0;
    });
    EXPECT_EQ(pc::colourAt(m.vga(), 0, 0), 15);
    // Mask 2 rewrites plane 1 alone: pixel 1 loses that bit, 15 - 2 = 13, and pixel 2 gains
    // nothing but that bit.
    EXPECT_EQ(pc::colourAt(m.vga(), 1, 0), 13);
    EXPECT_EQ(pc::colourAt(m.vga(), 2, 1), 2);
    EXPECT_EQ(pc::colourAt(m.vga(), 3, 1), 0);
    EXPECT_EQ(m.vga().mapMask, 2);
}

TEST(ShowFrame, ByteColumnSixteenStartsAtPixel128) {
    TestMachine m;
    alignas(16) Frame first{};
    first[255 * frameRowBytes] = 0x80;
    m.run([&] {
        InitGraph();
        showFrame(15, first, false, 16);
        return 0;
    });
    // The last argument counts bytes of eight pixels, 16 * 8 = 128, so the pixel just before must
    // stay dark.
    EXPECT_EQ(pc::colourAt(m.vga(), 127, 0), 0);
    EXPECT_EQ(pc::colourAt(m.vga(), 128, 0), 15);
    EXPECT_EQ(pc::colourAt(m.vga(), 128, 1), 15);
}

TEST(ShowStatus, ErasesItsBarOnlyAndLeavesColour15) {
    TestMachine m;
    m.run([] {
        InitGraph();
        showStatus("bild00.3-and-a-long-tail");
        showStatus("b");
        OutTextXY(0, 300, "W");
        return 0;
    });
    const auto& s = m.vga();
    int inBar = 0;
    int beyondBar = 0;
    for (int y = 270; y <= 278; ++y) {
        // The scan starts at 238 because the eight pixels before it belong to the "b" itself.
        for (int x = 238; x <= 350; ++x) inBar += pc::colourAt(s, x, y) != 0;
        for (int x = 351; x < 430; ++x) beyondBar += pc::colourAt(s, x, y) != 0;
    }
    EXPECT_EQ(inBar, 0) << "the short text's bar erased the long one";
    EXPECT_GT(beyondBar, 0) << "past x = 350 the old text stays";
    int white = 0;
    // The text is drawn in the current colour. One pixel of colour 15 in the 8 by 8 cell is
    // enough, so the shape of the glyph does not matter.
    for (int x = 0; x < 8; ++x)
        for (int y = 300; y < 308; ++y) white += pc::colourAt(s, x, y) == 15;
    EXPECT_GT(white, 0);
}

}  // namespace
