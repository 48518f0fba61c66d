// The planar VGA model's read side: colour indices and the default palette.
#include "piclib/vga.h"

namespace pc {

const std::array<std::uint32_t, 16> defaultPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

int colourAt(const VgaScreen& screen, int x, int y) {
    const int offset = y * bytesPerLine + x / 8;
    const int bit = 7 - x % 8;
    int colour = 0;
    for (int k = 0; k < planeCount; ++k) {
        colour |= ((screen.planes[k][offset] >> bit) & 1) << k;
    }
    return colour;
}

}  // namespace pc
