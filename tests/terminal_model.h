// A terminal that draws pictures, for the tests: cursor moves, screen clears and sixel images
// decoded into its pixels, each pixel kept as the VGA colour it shows.
#pragma once

#include <sixel.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/host/terminal_abilities.h"
#include "piclib/vga.h"

namespace terminal_model {

inline constexpr int unpainted = -1;
inline constexpr int offPalette = -2;

// The VGA colour nearest to a decoded one: sixel gives colours in percent, so a channel may be
// off by a step.
inline int vgaColour(int red, int green, int blue) {
    for (std::size_t i = 0; i < pc::defaultPalette.size(); ++i) {
        const std::uint32_t rgb = pc::defaultPalette[i];
        if (std::abs(red - int(rgb >> 16 & 0xFF)) <= 2 && std::abs(green - int(rgb >> 8 & 0xFF)) <= 2 &&
            std::abs(blue - int(rgb & 0xFF)) <= 2) {
            return int(i);
        }
    }
    return offPalette;
}

class SixelTerminal {
public:
    explicit SixelTerminal(const pc::TerminalGeometry& geometry)
        : geometry_(geometry),
          width_(geometry.columns * geometry.cellWidth),
          height_(geometry.rows * geometry.cellHeight),
          pixels_(std::size_t(width_) * std::size_t(height_), unpainted) {}

    void take(std::string_view bytes) {
        while (!bytes.empty()) {
            if (bytes.starts_with("\x1bP")) {
                const std::size_t end = bytes.find("\x1b\\");
                ASSERT_NE(end, std::string_view::npos) << "an unfinished sixel image";
                draw(bytes.substr(0, end + 2));
                bytes.remove_prefix(end + 2);
            } else if (bytes.starts_with("\x1b[")) {
                std::size_t end = 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
                command(bytes.substr(2, end - 2), bytes[end]);
                bytes.remove_prefix(end + 1);
            } else {
                bytes.remove_prefix(1);
            }
        }
    }

    int at(int x, int y) const { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    int images() const { return images_; }
    // The size of the last image drawn.
    int lastWidth() const { return lastWidth_; }
    int lastHeight() const { return lastHeight_; }
    int cursorRow() const { return row_; }

private:
    void command(std::string_view parameters, char final) {
        if (final == 'H') {
            const std::size_t semicolon = parameters.find(';');
            row_ = std::atoi(std::string(parameters.substr(0, semicolon)).c_str()) - 1;
            column_ = std::atoi(std::string(parameters.substr(semicolon + 1)).c_str()) - 1;
        } else if (final == 'J' && parameters == "2") {
            std::fill(pixels_.begin(), pixels_.end(), unpainted);
        }
    }

    void draw(std::string_view image) {
        std::string copy(image);
        unsigned char* indices = nullptr;
        unsigned char* palette = nullptr;
        int width = 0;
        int height = 0;
        int colours = 0;
        ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                                     int(copy.size()), &indices, &width, &height,
                                                     &palette, &colours, nullptr)));
        const int left = column_ * geometry_.cellWidth;
        const int top = row_ * geometry_.cellHeight;
        for (int y = 0; y < height && top + y < height_; ++y) {
            for (int x = 0; x < width && left + x < width_; ++x) {
                const unsigned char* rgb = palette + 3 * indices[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                pixels_[std::size_t(top + y) * std::size_t(width_) + std::size_t(left + x)] =
                    vgaColour(rgb[0], rgb[1], rgb[2]);
            }
        }
        std::free(indices);
        std::free(palette);
        ++images_;
        lastWidth_ = width;
        lastHeight_ = height;
    }

    pc::TerminalGeometry geometry_;
    int width_;
    int height_;
    std::vector<int> pixels_;
    int row_ = 0;
    int column_ = 0;
    int images_ = 0;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
};

}  // namespace terminal_model
