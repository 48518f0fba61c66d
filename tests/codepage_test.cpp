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

}  // namespace
