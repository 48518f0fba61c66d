// Where the 640x480 picture lies in a window of any size.
#include "piclib/host/picture_fit.h"

#include <algorithm>

#include "piclib/vga.h"

namespace pc {
namespace {

// A whole-number scale is kept where it reaches this share of the largest fit, in tenths.
constexpr int wholeScaleTenths = 9;

PictureRect centred(int windowWidth, int windowHeight, int width, int height) {
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// As large as the window allows with the aspect kept: the side that runs out first sets the
// scale, and the other follows it, rounded.
PictureRect largestFit(int windowWidth, int windowHeight) {
    const long long across = static_cast<long long>(windowWidth) * screenHeight;
    const long long down = static_cast<long long>(windowHeight) * screenWidth;
    if (across <= down) {
        const auto height = static_cast<int>((across + screenWidth / 2) / screenWidth);
        return centred(windowWidth, windowHeight, windowWidth, std::max(height, 1));
    }
    const auto width = static_cast<int>((down + screenHeight / 2) / screenHeight);
    return centred(windowWidth, windowHeight, std::max(width, 1), windowHeight);
}

}  // namespace

PictureRect pictureRect(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const PictureRect fit = largestFit(windowWidth, windowHeight);
    const int scale = std::min(windowWidth / screenWidth, windowHeight / screenHeight);
    if (scale >= 1 && 10 * scale * screenWidth >= wholeScaleTenths * fit.width) {
        return centred(windowWidth, windowHeight, scale * screenWidth, scale * screenHeight);
    }
    return fit;
}

}  // namespace pc
