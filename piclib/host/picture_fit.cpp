// Where the 640x480 picture lies in a window of any size.
#include "piclib/host/picture_fit.h"

#include <algorithm>

#include "piclib/vga.h"

namespace pc {
namespace {

PictureRect centred(int windowWidth, int windowHeight, int width, int height) {
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

}  // namespace

PictureRect pictureRect(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    if (windowWidth >= screenWidth && windowHeight >= screenHeight) {
        const int scale = std::min(windowWidth / screenWidth, windowHeight / screenHeight);
        return centred(windowWidth, windowHeight, scale * screenWidth, scale * screenHeight);
    }
    // The side that runs out first sets the scale; the other follows it, rounded.
    const long long across = static_cast<long long>(windowWidth) * screenHeight;
    const long long down = static_cast<long long>(windowHeight) * screenWidth;
    if (across <= down) {
        const auto height = static_cast<int>((across + screenWidth / 2) / screenWidth);
        return centred(windowWidth, windowHeight, windowWidth, std::max(height, 1));
    }
    const auto width = static_cast<int>((down + screenHeight / 2) / screenHeight);
    return centred(windowWidth, windowHeight, std::max(width, 1), windowHeight);
}

}  // namespace pc
