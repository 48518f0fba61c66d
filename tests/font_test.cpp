// The 8x8 screen font: orientation, blanks, and a glyph for every printable byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "piclib/detail/font8x8.h"

namespace {

bool isBlank(std::uint8_t byte) {
    return std::all_of(font8x8[byte], font8x8[byte] + 8, [](std::uint8_t row) { return row == 0; });
}

bool sameGlyph(std::uint8_t a, std::uint8_t b) {
    return std::equal(font8x8[a], font8x8[a] + 8, font8x8[b]);
}

TEST(Font, BlanksAndLetters) {
    EXPECT_TRUE(isBlank(0x00));
    EXPECT_TRUE(isBlank(' '));
    EXPECT_FALSE(isBlank('A'));
    EXPECT_FALSE(sameGlyph(0x8E, 'A'));  // Ä
    EXPECT_FALSE(sameGlyph(0x84, 'a'));  // ä
    EXPECT_FALSE(sameGlyph(0xE1, 'B'));  // ß
}

TEST(Font, RowZeroIsTheTopAndBitSevenTheLeft) {
    // '_' lies on the bottom row; the half blocks fill the left and the right four columns.
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(font8x8['_'][row], 0) << "row " << row;
    }
    EXPECT_NE(font8x8['_'][7], 0);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(font8x8[0xDD][row], 0xF0) << "left half block, row " << row;
        EXPECT_EQ(font8x8[0xDE][row], 0x0F) << "right half block, row " << row;
    }
}

TEST(Font, EveryPrintableByteHasAGlyph) {
    // The source fonts have no peseta sign (0x9E) and no reversed not sign (0xA9).
    for (int b = 0x21; b <= 0xFE; ++b) {
        const bool missingInSource = b == 0x9E || b == 0xA9;
        EXPECT_EQ(isBlank(static_cast<std::uint8_t>(b)), missingInSource) << "byte " << b;
    }
}

TEST(Font, NoTwoBytesShareAGlyph) {
    // A glyph taken under a wrong or a stand-in name shows up as the twin of another byte.
    for (int a = 0x01; a <= 0xFE; ++a) {
        for (int b = a + 1; b <= 0xFE; ++b) {
            if (!isBlank(static_cast<std::uint8_t>(a))) {
                EXPECT_FALSE(sameGlyph(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)))
                    << "bytes " << a << " and " << b;
            }
        }
    }
}

TEST(Font, TheGlyphsOfTheControlBytesAreDrawn) {
    for (int b = 0x01; b <= 0x1F; ++b) {
        EXPECT_FALSE(isBlank(static_cast<std::uint8_t>(b))) << "byte " << b;
    }
    EXPECT_FALSE(isBlank(0x7F));
}

}  // namespace
