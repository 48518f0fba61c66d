// The greys of the indices, and the enlargement of a picture by whole pixels.
#include "exporter/picture.h"

#include <algorithm>

#include "piclib/picture_kinds.h"

namespace {

// Brightness of a colour 0xRRGGBB, weighted as the eye sees it.
constexpr std::uint8_t brightness(std::uint32_t rgb) {
    const std::uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The weights add up to 1000, so a grey keeps its own value, and the 500 rounds to the nearest
    // step: 0xAA5500 gives (50830 + 49895 + 500) / 1000 = 101.
    return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// The screen's default palette with the two greys of the 16-colour picture in place of its own.
constexpr std::array<std::uint32_t, 16> screenColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xC0C0C0,
    0x808080, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr GreyPalette greysOf(const std::array<std::uint32_t, 16>& colours) {
    GreyPalette palette{{}, 16};
    for (std::size_t i = 0; i < colours.size(); ++i) palette.shades[i] = brightness(colours[i]);
    return palette;
}

constexpr GreyPalette evenGreys(int count) {
    GreyPalette palette{{}, count};
    for (int i = 0; i < count; ++i) {
        // Adding half the divisor rounds to nearest: with ten greys, index 1 gives (255 + 4) / 9 =
        // 28 and index 9 exactly 255. The count must lie between 2 and 16, since 1 would divide by
        // zero and shades has 16 places.
        palette.shades[i] = static_cast<std::uint8_t>((255 * i + (count - 1) / 2) / (count - 1));
    }
    return palette;
}

}  // namespace

const GreyPalette screenGreys = greysOf(screenColours);
const GreyPalette colourPictureGreys = greysOf(colourPicturePalette);
const GreyPalette ditherGreys = evenGreys(10);

int enlargedWidth(const Picture& picture, const Enlargement& enlargement) {
    return picture.width * enlargement.scale;
}

int enlargedRows(const Picture& picture, const Enlargement& enlargement) {
    return picture.rows * enlargement.rowRepeat();
}

void enlargeRow(const Picture& picture, int sourceRow, const Enlargement& enlargement,
                std::uint8_t* out) {
    const std::uint8_t* in = picture.indices.data() + sourceRow * picture.width;
    if (enlargement.scale == 1) {
        std::copy_n(in, picture.width, out);
        return;
    }
    // fill_n returns the end of what it wrote, so each pixel's run starts where the last one
    // ended: at scale 3, indices 0 and 15 become 0 0 0 15 15 15.
    for (int x = 0; x < picture.width; ++x) out = std::fill_n(out, enlargement.scale, in[x]);
}

std::vector<std::uint8_t> enlargedGreys(const Picture& picture, const Enlargement& enlargement) {
    const int width = enlargedWidth(picture, enlargement);
    const int repeat = enlargement.rowRepeat();
    std::vector<std::uint8_t> greys(static_cast<std::size_t>(width) *
                                    enlargedRows(picture, enlargement));
    const auto& shades = picture.palette->shades;
    std::uint8_t* out = greys.data();
    for (int row = 0; row < picture.rows; ++row, out += repeat * width) {
        enlargeRow(picture, row, enlargement, out);
        // The row still holds indices here and is turned into greys in place, before the copies,
        // so that each byte is looked up just once. An index must be below 16, as the lookup has
        // no bounds check.
        for (std::uint8_t* grey = out; grey != out + width; ++grey) *grey = shades[*grey];
        for (int copy = 1; copy < repeat; ++copy) std::copy_n(out, width, out + copy * width);
    }
    return greys;
}
