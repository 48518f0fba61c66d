// Code page 437 inside the programs, UTF-8 outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code page 437 text from UTF-8; a character the code page lacks becomes '?'.
std::string cp437(std::string_view utf8);
// UTF-8 text from code page 437.
std::string utf8(std::string_view cp437Text);
// The Unicode code point of one code page 437 byte, and back (-1 when the code page lacks it).
char32_t unicodeOf(std::uint8_t cp437Byte);
int cp437Of(char32_t codePoint);

// One UTF-8 sequence from the front of bytes (which must not be empty): a character; a malformed
// sequence, spanning its lead byte and the continuation bytes that still fitted it, so that each
// broken sequence counts once; or the start of a sequence that the bytes end in the middle of,
// which more bytes may finish. Only the shortest form, outside the surrogates and up to U+10FFFF,
// is a character, and a second byte that rules this out makes the sequence malformed at once.
struct Utf8Step {
    enum class Kind { character, malformed, needsMore };
    Kind kind;
    char32_t codePoint;  // of a character
    std::size_t length;  // bytes taken; for needsMore, the bytes there are
};
Utf8Step decodeUtf8(std::string_view bytes);
// UTF-8 text with its control bytes (0 to 31 and 127) as the glyphs that the screen shows for
// them (☺, ♥, ←, ⌂, …; a blank for 0), so that no terminal takes them as commands.
std::string withControlGlyphs(std::string_view utf8Text);
