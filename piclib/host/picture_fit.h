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

// Centred in the window's drawing area, in its pixels. Where 640x480 fits, the picture is
// scaled by the largest whole number that fits, so every screen pixel stays a square of equal
// size and the rest is border; in a smaller window it is scaled down to fit, aspect kept.
PictureRect pictureRect(int windowWidth, int windowHeight);

}  // namespace pc
