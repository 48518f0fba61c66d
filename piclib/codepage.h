// Code page 437 inside the programs, UTF-8 outside.
#pragma once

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
