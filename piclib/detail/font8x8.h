// The 8x8 font of the graphics screen, one glyph for each code page 437 byte.
#pragma once

#include <cstdint>

// Row 0 is the glyph's top row; bit 7 of a row is its leftmost pixel.
extern const std::uint8_t font8x8[256][8];
