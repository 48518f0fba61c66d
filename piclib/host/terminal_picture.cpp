// The picture's place in the terminal, its changed part, and its pixels at the terminal's scale.
#include "piclib/host/terminal_picture.h"

#include <algorithm>

#include "piclib/host/picture_fit.h"

namespace pc {
namespace {

// Relates the screen's pixels, held as bit planes, to the picture's pixels at the terminal's
// scale. placePicture settles the picture's place and size; changedPart finds the screen rectangle
// that differs, pictureArea turns it into picture pixels, and pictureIndices reads their colours.
// The two directions have to match: pictureIndices rounds down from picture to screen, so
// firstShowing rounds up from screen to picture.
int colourOf(const VisiblePlanes& planes, int x, int y) {
    const int offset = y * bytesPerLine + x / 8;
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of the line's second byte.
    const int bit = 7 - x % 8;
    int colour = 0;
    for (int k = 0; k < planeCount; ++k) colour |= ((planes[k][offset] >> bit) & 1) << k;
    return colour;
}

// The first picture pixel whose screen pixel lies at or beyond the screen position.
int firstShowing(int screenPosition, int pictureSize, int screenSize) {
    // For a screen 640 wide shown at 960, position 3 gives 4.5, rounded up to 5: picture pixel 4
    // still shows screen pixel 2. The product is taken in long long so that it cannot overflow an
    // int.
    return static_cast<int>((static_cast<long long>(screenPosition) * pictureSize + screenSize - 1) /
                            screenSize);
}

int roundedDown(int value, int step) {
    return value / step * step;
}

int roundedUp(int value, int step) {
    return (value + step - 1) / step * step;
}

}  // namespace

PicturePlacement placePicture(const TerminalGeometry& geometry) {
    PicturePlacement placement;
    placement.rows = geometry.rows;
    // Without a cell size the placement keeps its defaults, and placesParts() stays false.
    if (geometry.cellWidth <= 0 || geometry.cellHeight <= 0) return placement;
    placement.cellWidth = geometry.cellWidth;
    placement.cellHeight = geometry.cellHeight;
    const int areaWidth = geometry.columns * geometry.cellWidth;
    // The last row is left out for the cursor, except where the terminal has only one.
    const int areaHeight = std::max(geometry.rows - 1, 1) * geometry.cellHeight;
    const PictureRect fit = pictureRect(areaWidth, areaHeight);
    placement.width = fit.width;
    placement.height = fit.height;
    placement.column = fit.x / geometry.cellWidth;
    placement.row = fit.y / geometry.cellHeight;
    return placement;
}

PixelRect changedPart(const VisiblePlanes& before, const VisiblePlanes& after) {
    int top = screenHeight;
    int bottom = -1;
    int left = bytesPerLine;
    int right = -1;
    for (int y = 0; y < screenHeight; ++y) {
        for (int column = 0; column < bytesPerLine; ++column) {
            const std::size_t offset = std::size_t(y) * bytesPerLine + column;
            bool differs = false;
            for (int k = 0; k < planeCount; ++k) differs |= before[k][offset] != after[k][offset];
            if (!differs) continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, column);
            right = std::max(right, column);
        }
    }
    if (bottom < 0) return {};
    // left and right are byte columns, both inclusive: columns 3 to 5 give x = 24 and a width of
    // 24 pixels.
    return {left * 8, top, (right - left + 1) * 8, bottom - top + 1};
}

PixelRect pictureArea(const PicturePlacement& placement, const PixelRect& screenPart) {
    if (!placement.placesParts()) return {0, 0, placement.width, placement.height};
    int left = firstShowing(screenPart.x, placement.width, screenWidth);
    // The right and bottom edges are exclusive: each is the first picture pixel that shows what
    // lies just beyond the part.
    int right = firstShowing(screenPart.x + screenPart.width, placement.width, screenWidth);
    int top = firstShowing(screenPart.y, placement.height, screenHeight);
    int bottom = firstShowing(screenPart.y + screenPart.height, placement.height, screenHeight);
    left = roundedDown(left, placement.cellWidth);
    top = roundedDown(top, placement.cellHeight);
    // The picture may end inside a cell, so the grown edge is cut back to it: with cells 9 wide,
    // 640 grows to 648 and returns to 640.
    right = std::min(roundedUp(right, placement.cellWidth), placement.width);
    bottom = std::min(roundedUp(bottom, placement.cellHeight), placement.height);
    return {left, top, right - left, bottom - top};
}

std::vector<std::uint8_t> pictureIndices(const VisiblePlanes& planes,
                                         const PicturePlacement& placement, const PixelRect& area) {
    std::vector<std::uint8_t> indices;
    indices.reserve(std::size_t(area.width) * std::size_t(area.height));
    // The screen column of each picture column is the same in every row, so it is worked out once.
    std::vector<int> screenX(std::size_t(area.width));
    for (int i = 0; i < area.width; ++i) {
        screenX[std::size_t(i)] = (area.x + i) * screenWidth / placement.width;
    }
    for (int row = area.y; row < area.y + area.height; ++row) {
        const int y = row * screenHeight / placement.height;
        for (const int x : screenX) indices.push_back(static_cast<std::uint8_t>(colourOf(planes, x, y)));
    }
    return indices;
}

std::string cursorTo(int row, int column) {
    // The terminal counts cells from 1, so row 23 and column 0 become ESC [ 24 ; 1 H.
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace pc
