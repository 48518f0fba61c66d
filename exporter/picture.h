// A picture on its way out: palette indices from the top row down, and the grey of each index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The greys that stand for the indices of a picture, 0 black to 255 white.
struct GreyPalette {
    std::array<std::uint8_t, 16> shades;
    int count;
};

// Indices are the screen's colour indices: 0 black, 8 dark grey, 7 light grey, 15 white. The
// greys are those the suite's 16-colour picture gives other software, so a grey series, its
// 16-colour picture and its film frame come out alike. A colour no grey level makes (a file of
// another kind under a film's name) gets the brightness of its colour on the screen.
extern const GreyPalette screenGreys;
// Indices of the 16-colour picture's palette, each as bright as its colour.
extern const GreyPalette colourPictureGreys;
// Ten evenly spaced greys of a dither series: 9 set in its first exposure, 0 set in none.
extern const GreyPalette ditherGreys;

struct Picture {
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> indices;  // width * rows, the top row first
    const GreyPalette* palette = &screenGreys;
};

// How a picture is enlarged: rows doubled as on the screen unless square, then every pixel
// made scale by scale.
struct Enlargement {
    int scale = 1;
    bool square = false;
    int rowRepeat() const { return square ? scale : 2 * scale; }
};

int enlargedWidth(const Picture& picture, const Enlargement& enlargement);
int enlargedRows(const Picture& picture, const Enlargement& enlargement);
// One enlarged row of indices, from the source row it repeats.
void enlargeRow(const Picture& picture, int sourceRow, const Enlargement& enlargement,
                std::uint8_t* out);
// The whole enlarged picture as greys, the top row first.
std::vector<std::uint8_t> enlargedGreys(const Picture& picture, const Enlargement& enlargement);
