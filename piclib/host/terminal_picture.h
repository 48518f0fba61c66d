// Where the screen's picture lies in a terminal that draws pixels, and which part of it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "piclib/host/terminal_abilities.h"
#include "piclib/host/window_mailbox.h"

namespace pc {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// The picture's top left cell, its size in pixels, and the cell size that a part of it is
// placed by. A terminal that does not tell its cell size gets the screen at its own size in the
// top left corner, and only whole pictures.
struct PicturePlacement {
    int column = 0;
    int row = 0;
    int width = screenWidth;
    int height = screenHeight;
    int cellWidth = 0;
    int cellHeight = 0;
    int rows = 24;  // the terminal's, the last one left for the cursor
    bool placesParts() const { return cellWidth > 0 && cellHeight > 0; }
};

// Fitted into the terminal above its last line as the window fits it (whole-number scales where
// there is room, else scaled down with the aspect kept) and centred on whole cells.
PicturePlacement placePicture(const TerminalGeometry& geometry);

// The screen pixels in which two pictures differ, whole plane bytes wide; empty when none.
PixelRect changedPart(const VisiblePlanes& before, const VisiblePlanes& after);

// The picture pixels that show the screen part, grown to whole cells where the placement
// places parts, else the whole picture.
PixelRect pictureArea(const PicturePlacement& placement, const PixelRect& screenPart);

// The colour indices of the picture's pixels in the area, row by row: each picture pixel shows
// the screen pixel under it, so colours stay exact at every scale.
std::vector<std::uint8_t> pictureIndices(const VisiblePlanes& planes,
                                         const PicturePlacement& placement, const PixelRect& area);

// The sequence that puts the cursor on a cell, counted from 0.
std::string cursorTo(int row, int column);

}  // namespace pc
