// The planar screen written as an RGB PNG in the default palette, for a person to look at.
#include <png.h>

#include <cstdint>
#include <vector>

#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"

namespace pc::testing {

// Turns the four planes into packed RGB, one palette lookup per pixel from the top row down, and
// has libpng write the buffer as a file. The result is false when libpng reports a failure.
bool writeScreenPng(const VgaScreen& screen, const std::string& path) {
    constexpr int bytesPerPixel = 3;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(screenWidth) * screenHeight *
                                  bytesPerPixel);
    std::size_t at = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const std::uint32_t colour = defaultPalette[colourAt(screen, x, y)];
            // The palette holds 0xRRGGBB, so index 6, 0xAA5500, becomes the bytes AA, 55, 00: the
            // order PNG_FORMAT_RGB asks for.
            rgb[at++] = static_cast<std::uint8_t>(colour >> 16);
            rgb[at++] = static_cast<std::uint8_t>(colour >> 8);
            rgb[at++] = static_cast<std::uint8_t>(colour);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = screenWidth;
    image.height = screenHeight;
    image.format = PNG_FORMAT_RGB;
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace pc::testing
