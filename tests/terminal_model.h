// Terminals that draw pictures, for the tests: cursor moves, screen clears, and sixel images and
// kitty graphics decoded into their pixels, each pixel kept as the VGA colour it shows; and one
// of character cells with the 16 ANSI colours.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <sixel.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/host/terminal_abilities.h"
#include "piclib/vga.h"

namespace terminal_model {

// Plays the receiving end of the terminal's output, so that tests can ask what a person would see.
// Both models read a byte stream through take, which splits it into escape sequences and the rest,
// and keep a cursor that later drawing starts from. The pixel model decodes pictures into a grid
// of VGA colour numbers; the cell model stores characters with the colours in force when they
// came. Both expect whole sequences in one call, as nothing of a cut one is carried over. The two
// markers are negative so that they equal no palette index.
inline constexpr int unpainted = -1;
inline constexpr int offPalette = -2;

// The VGA colour nearest to a decoded one: sixel gives colours in percent, so a channel may be
// off by a step.
inline int vgaColour(int red, int green, int blue) {
    // The first entry within 2 on all three channels wins; distances are not compared. One percent
    // is 2.55 steps, so a channel of 170 travels as 67 percent and comes back as about 171, which
    // still matches.
    for (std::size_t i = 0; i < pc::defaultPalette.size(); ++i) {
        const std::uint32_t rgb = pc::defaultPalette[i];
        if (std::abs(red - int(rgb >> 16 & 0xFF)) <= 2 && std::abs(green - int(rgb >> 8 & 0xFF)) <= 2 &&
            std::abs(blue - int(rgb & 0xFF)) <= 2) {
            return int(i);
        }
    }
    // A colour outside the palette gets its own marker, so a comparison with an expected colour
    // fails instead of passing by luck.
    return offPalette;
}

class PixelTerminal {
public:
    explicit PixelTerminal(const pc::TerminalGeometry& geometry)
        : geometry_(geometry),
          width_(geometry.columns * geometry.cellWidth),
          height_(geometry.rows * geometry.cellHeight),
          pixels_(std::size_t(width_) * std::size_t(height_), unpainted) {}

    void take(std::string_view bytes) {
        while (!bytes.empty()) {
            if (bytes.starts_with("\x1bP") || bytes.starts_with("\x1b_G")) {
                const std::size_t end = bytes.find("\x1b\\");
                ASSERT_NE(end, std::string_view::npos) << "an unfinished picture";
                if (bytes[1] == 'P') {
                    // The sixel decoder parses the introducer and the terminator itself, so it
                    // gets them too; the kitty parser below gets the text between ESC _ G and ESC
                    // \.
                    draw(bytes.substr(0, end + 2));
                } else {
                    kitty(bytes.substr(3, end - 3));
                }
                bytes.remove_prefix(end + 2);
            } else if (bytes.starts_with("\x1b[")) {
                // Parameters lie below 0x40 and the first byte from 0x40 to 0x7E ends the command:
                // in ESC [ 1 2 ; 5 H the scan stops at index 6, giving "12;5" and H.
                std::size_t end = 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
                command(bytes.substr(2, end - 2), bytes[end]);
                bytes.remove_prefix(end + 1);
            } else {
                // Plain text leaves no trace in this model, and does not move the cursor.
                bytes.remove_prefix(1);
            }
        }
    }

    // The caller keeps x and y inside the screen; the index is not checked.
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
            // The terminal counts from 1, the model from 0: "12;5" becomes row 11, column 4.
            row_ = std::atoi(std::string(parameters.substr(0, semicolon)).c_str()) - 1;
            column_ = std::atoi(std::string(parameters.substr(semicolon + 1)).c_str()) - 1;
        } else if (final == 'J' && parameters == "2") {
            // Clearing leaves the cursor and the stored kitty image as they are.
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
        // The decoder allocates both buffers: one palette index per pixel, and three bytes of red,
        // green and blue per palette entry. They belong to this method, which frees them below.
        ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                                     int(copy.size()), &indices, &width, &height,
                                                     &palette, &colours, nullptr)));
        const int left = column_ * geometry_.cellWidth;
        const int top = row_ * geometry_.cellHeight;
        // What reaches past the right or bottom edge is cut off; the model does not scroll, and
        // the cursor stays where it was.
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

    // One kitty command: its keys, then its data, which may come in chunks.
    void kitty(std::string_view command) {
        const std::size_t semicolon = command.find(';');
        std::map<std::string, std::string> keys;
        std::string_view list = command.substr(0, semicolon);
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view pair = list.substr(0, comma);
            const std::size_t equals = pair.find('=');
            keys[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
        // The first chunk carries the keys that describe the picture, so they are kept while later
        // chunks add their data.
        if (kittyData_.empty()) kittyKeys_ = keys;
        kittyData_ += command.substr(semicolon + 1);
        // m=1 announces another chunk. A missing m reads as an empty string and so ends the
        // picture, as m=0 does.
        if (keys["m"] == "1") return;
        // Decoding reads the collected keys and data, so it has to come before the two lines that
        // empty them for the next picture.
        const std::vector<int> data = kittyPixels();
        keys = std::exchange(kittyKeys_, {});
        kittyData_.clear();
        const int width = std::stoi(keys["s"]);
        const int height = std::stoi(keys["v"]);
        ASSERT_EQ(data.size(), std::size_t(width) * std::size_t(height));
        // T sends a new image and shows it at the cursor. The other accepted action, f, edits
        // frame 1 of that image, with x and y counted from the image's own corner, not the
        // screen's.
        if (keys["a"] == "T") {
            image_ = data;
            imageWidth_ = width;
            imageLeft_ = column_ * geometry_.cellWidth;
            imageTop_ = row_ * geometry_.cellHeight;
        } else {
            ASSERT_EQ(keys["a"], "f");
            ASSERT_EQ(keys["r"], "1");
            const int left = std::stoi(keys["x"]);
            const int top = std::stoi(keys["y"]);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    image_[std::size_t(top + y) * std::size_t(imageWidth_) + std::size_t(left + x)] =
                        data[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                }
            }
        }
        // The whole image is painted again, even after a small edit, at the place stored when it
        // was first shown; the cursor may have moved since. With a width of 640, index 645 is
        // column 5 of row 1.
        for (std::size_t i = 0; i < image_.size(); ++i) {
            const int x = imageLeft_ + int(i) % imageWidth_;
            const int y = imageTop_ + int(i) / imageWidth_;
            if (x < width_ && y < height_) pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = image_[i];
        }
        ++images_;
        // After an edit this is the size of the part sent, not of the whole image.
        lastWidth_ = width;
        lastHeight_ = height;
    }

    std::vector<int> kittyPixels() {
        EXPECT_EQ(kittyKeys_["f"], "24");
        EXPECT_EQ(kittyKeys_["o"], "z");
        gsize packedSize = 0;
        guchar* packed = g_base64_decode(kittyData_.c_str(), &packedSize);
        // Three bytes per pixel: a part of 8 by 1 unpacks to 24 bytes.
        std::vector<Bytef> rgb(std::size_t(std::stoi(kittyKeys_["s"]) * std::stoi(kittyKeys_["v"]) * 3));
        // Goes in as the room available and comes out as the bytes unpacked. Too little data thus
        // yields too few colours, which the size check in kitty catches.
        uLongf size = uLongf(rgb.size());
        EXPECT_EQ(uncompress(rgb.data(), &size, packed, uLong(packedSize)), Z_OK);
        g_free(packed);
        std::vector<int> colours;
        for (std::size_t i = 0; i + 2 < size; i += 3) colours.push_back(vgaColour(rgb[i], rgb[i + 1], rgb[i + 2]));
        return colours;
    }

    pc::TerminalGeometry geometry_;
    int width_;
    int height_;
    // Row by row from the top left, so pixel (x, y) is at y * width_ + x.
    std::vector<int> pixels_;
    int row_ = 0;
    int column_ = 0;
    int images_ = 0;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    std::map<std::string, std::string> kittyKeys_;
    std::string kittyData_;
    // Outlives the command that sent it, because later edits change parts of it.
    std::vector<int> image_;
    int imageWidth_ = 1;
    int imageLeft_ = 0;
    int imageTop_ = 0;
};

// Character cells: the symbol in each, with its foreground and background as VGA colours.
class SymbolTerminal {
public:
    struct Cell {
        std::string symbol = " ";
        int foreground = 7;
        int background = 0;
        // The colours a person sees in it.
        std::set<int> seen() const {
            // A space shows no foreground and a full block no background; other symbols count as
            // showing both. If the two are equal, the set holds one colour.
            if (symbol == " ") return {background};
            if (symbol == "\u2588") return {foreground};
            return {foreground, background};
        }
    };

    SymbolTerminal(int columns, int rows)
        : columns_(columns), cells_(std::size_t(columns) * std::size_t(rows)) {}

    void take(std::string_view bytes) {
        while (!bytes.empty()) {
            if (bytes.starts_with("\x1b[")) {
                std::size_t end = 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
                command(std::string(bytes.substr(2, end - 2)), bytes[end]);
                bytes.remove_prefix(end + 1);
                continue;
            }
            // The lead byte tells the length of a UTF-8 character: the full block is E2 96 88, and
            // E2 means three bytes.
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(bytes[0]);
            if (lead >= 0xF0) length = 4; else if (lead >= 0xE0) length = 3; else if (lead >= 0xC0) length = 2;
            // One character fills one cell and moves the cursor right. There is no wrapping or
            // range check, so the sender must place the cursor for every line and stay inside the
            // grid.
            Cell& cell = cells_[std::size_t(row_) * std::size_t(columns_) + std::size_t(column_++)];
            cell = {std::string(bytes.substr(0, length)), foreground_, background_};
            bytes.remove_prefix(length);
        }
    }

    const Cell& at(int column, int row) const {
        return cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
    }
    int linesSent() const { return linesSent_; }

private:
    // The VGA colour of an ANSI colour number: the same sixteen, in another order.
    static int vgaOf(int ansi) {
        // ANSI has red as bit 0 and blue as bit 2, VGA the other way round: ANSI 1, red, is VGA 4,
        // and 3 becomes 6. The bright half repeats this with 8 added.
        constexpr std::array<int, 16> vga = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
        return vga[std::size_t(ansi)];
    }

    void command(const std::string& parameters, char final) {
        if (final == 'H') {
            row_ = std::atoi(parameters.c_str()) - 1;
            column_ = std::atoi(parameters.c_str() + parameters.find(';') + 1) - 1;
            // Counts cursor moves, whether or not text follows them.
            ++linesSent_;
        } else if (final == 'm') {
            // Codes take effect from left to right, so a 0 undoes what stood before it and not
            // what follows. "97;44" gives foreground 15 and background 1.
            for (std::size_t at = 0; at < parameters.size();) {
                const int code = std::atoi(parameters.c_str() + at);
                if (code >= 30 && code <= 37) foreground_ = vgaOf(code - 30);
                if (code >= 90 && code <= 97) foreground_ = vgaOf(code - 90 + 8);
                if (code >= 40 && code <= 47) background_ = vgaOf(code - 40);
                if (code >= 100 && code <= 107) background_ = vgaOf(code - 100 + 8);
                if (code == 0) foreground_ = 7, background_ = 0;
                const std::size_t next = parameters.find(';', at);
                at = next == std::string::npos ? parameters.size() : next + 1;
            }
        }
    }

    int columns_;
    std::vector<Cell> cells_;
    int row_ = 0;
    int column_ = 0;
    // The same colours that code 0 restores.
    int foreground_ = 7;
    int background_ = 0;
    int linesSent_ = 0;
};

}  // namespace terminal_model
