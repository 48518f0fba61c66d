// Where the 640x480 picture lies in a window of any size.
#pragma once

namespace pc {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PictureRect&) const = default;
};

// Centred in the window's drawing area, in its pixels, as large as fits with the aspect kept.
// Where a whole-number scale reaches 90 % of that, it is taken instead, so every screen pixel
// stays a square of equal size and the rest is border.
PictureRect pictureRect(int windowWidth, int windowHeight);

}  // namespace pc
