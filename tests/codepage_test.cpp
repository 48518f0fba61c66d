// Code page 437 and UTF-8: letters and box characters both ways, controls, '?' for the rest.
#include "piclib/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Pair {
    std::string_view utf8Text;
    std::string_view cp437Text;
};

TEST(Codepage, GermanLettersAndBoxCharactersConvertBothWays) {
    // clang-format off
    const Pair pairs[] = {
        {"ä", "\x84"},  {"ö", "\x94"},  {"ü", "\x81"},  {"Ä", "\x8E"},   {"Ö", "\x99"},
        {"Ü", "\x9A"},  {"ß", "\xE1"},  {"é", "\x82"},  {"─", "\xC4"},   {"│", "\xB3"},
        {"┌", "\xDA"},  {"╬", "\xCE"},  {"═", "\xCD"},  {"█", "\xDB"},   {"░", "\xB0"},
        {"■", "\xFE"},  {"²", "\xFD"},  {"µ", "\xE6"},  {"\u00A0", "\xFF"},
        {"Return drücken", "Return dr\x81" "cken"},
    };
    // clang-format on
    for (const Pair& p : pairs) {
        EXPECT_EQ(cp437(p.utf8Text), p.cp437Text) << p.utf8Text;
        EXPECT_EQ(utf8(p.cp437Text), p.utf8Text) << p.utf8Text;
    }
}

TEST(Codepage, ControlCodesPassThroughUnchanged) {
    std::string controls;
    for (int b = 0; b < 0x20; ++b) {
        controls.push_back(static_cast<char>(b));
    }
    controls.push_back('\x7F');
    EXPECT_EQ(utf8(controls), controls);
    EXPECT_EQ(cp437(controls), controls);
    EXPECT_EQ(utf8("Name:\tbild\r\n"), "Name:\tbild\r\n");
}

TEST(Codepage, ScreenSymbolsOfTheControlBytesConvertToThoseBytes) {
    EXPECT_EQ(cp437("☺♥►◄▲▼⌂"), "\x01\x03\x10\x11\x1E\x1F\x7F");
}

// Every control byte becomes the symbol that stands for it in the code page, which maps back
// to the byte; text around it, umlauts too, stays as it is.
TEST(Codepage, ControlBytesCanBeShownAsTheirGlyphs) {
    for (int b = 1; b < 0x20; ++b) {
        const std::string glyph = withControlGlyphs(std::string(1, static_cast<char>(b)));
        EXPECT_EQ(cp437(glyph), std::string(1, static_cast<char>(b))) << "byte " << b;
        EXPECT_GT(glyph.size(), 1u) << "byte " << b;
    }
    EXPECT_EQ(withControlGlyphs(std::string("a\0b\x1b]0;Bäume\x07\x7f", 15)), "a b←]0;Bäume•⌂");
}

TEST(Codepage, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(cp437(utf8(byte)), byte) << "byte " << b;
        EXPECT_EQ(cp437Of(unicodeOf(static_cast<std::uint8_t>(b))), b) << "byte " << b;
    }
}

TEST(Codepage, CharactersThePageLacksAndBrokenUtf8BecomeQuestionMarks) {
    // clang-format off
    const Pair pairs[] = {
        {"€", "?"},
        {"łóż", "?\xA2?"},
        {"😀x", "?x"},                   // four bytes, one character
        {"a\x80z", "a?z"},              // stray continuation byte
        {"a\xC3", "a?"},                // cut off at the end
        {"\xC3Z", "?Z"},                // cut off before a letter
        {"\xE2\x82Z", "?Z"},            // a started three-byte sequence counts once
        {"\xC0\xAF", "??"},             // overlong '/'
        {"\xED\xA0\x80", "???"},        // a surrogate
        {"\xF4\x90\x80\x80", "????"},   // above U+10FFFF
        {"\xFFz", "?z"},
    };
    // clang-format on
    for (const Pair& p : pairs) {
        EXPECT_EQ(cp437(p.utf8Text), p.cp437Text)
            << testing::PrintToString(std::string(p.utf8Text));
    }
    EXPECT_EQ(cp437Of(U'€'), -1);
}

// The decoder that the console and the keyboard share: where a character ends, how far a
// broken sequence reaches, and when more bytes may still finish one.
TEST(Codepage, Utf8StepsAtTheEdgesOfTheForms) {
    using Kind = Utf8Step::Kind;
    struct Case {
        std::string_view bytes;
        Kind kind;
        char32_t codePoint;
        std::size_t length;
    };
    // clang-format off
    const Case cases[] = {
        {"A", Kind::character, U'A', 1},
        {"\xC3\x84Z", Kind::character, U'Ä', 2},
        {"\xE0\xA0\x80", Kind::character, 0x800, 3},         // the shortest three-byte form
        {"\xED\x9F\xBF", Kind::character, 0xD7FF, 3},        // below the surrogates
        {"\xEE\x80\x80", Kind::character, 0xE000, 3},        // above them
        {"\xF0\x9F\x98\x80", Kind::character, 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", Kind::character, 0x10FFFF, 4},
        {"\xC3", Kind::needsMore, 0, 1},
        {"\xE2\x82", Kind::needsMore, 0, 2},
        {"\xF0\x9F\x98", Kind::needsMore, 0, 3},
        {"\x80", Kind::malformed, 0, 1},                      // a stray continuation byte
        {"\xC1\xBF", Kind::malformed, 0, 1},                  // overlong two-byte lead
        {"\xE0\x80", Kind::malformed, 0, 1},                  // overlong, known at the second byte
        {"\xED\xA0", Kind::malformed, 0, 1},                  // a surrogate, known at the second byte
        {"\xF4\x90", Kind::malformed, 0, 1},                  // above U+10FFFF
        {"\xE2\x82Z", Kind::malformed, 0, 2},                 // the fitting bytes belong to it
        {"\xF5\x80\x80\x80", Kind::malformed, 0, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Utf8Step step = decodeUtf8(c.bytes);
        const std::string shown = testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(step.kind, c.kind) << shown;
        EXPECT_EQ(step.length, c.length) << shown;
        if (c.kind == Kind::character) {
            EXPECT_EQ(step.codePoint, c.codePoint) << shown;
        }
    }
}

}  // namespace
