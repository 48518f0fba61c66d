// Where the picture lies in windows of every size: as large as fits with the aspect kept, or a
// whole-number scale with borders where that reaches 90 % of it.
#include "piclib/host/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using pc::PictureRect;

TEST(PictureFit, WindowSizesGiveTheirRectangles) {
    struct Case {
        int windowWidth, windowHeight;
        PictureRect expected;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1279, 960, {0, 0, 1279, 959}},     // one pixel short of twice: once would fill half
        {1366, 768, {171, 0, 1024, 768}},   // once fills 62 %: the largest fit
        {1920, 1080, {240, 0, 1440, 1080}},  // twice fills 89 %
        {2560, 1440, {320, 0, 1920, 1440}},  // three times fills it
        {1400, 1000, {60, 20, 1280, 960}},  // twice fills 96 %
        {1000, 2000, {0, 625, 1000, 750}},  // once fills 64 %
        {800, 300, {200, 0, 400, 300}},  // too low: the height decides
        {320, 240, {0, 0, 320, 240}},
        {300, 800, {0, 287, 300, 225}},  // too narrow: the width decides
        {639, 480, {0, 0, 639, 479}},    // rounded: 479.25
        {640, 479, {0, 0, 639, 479}},    // rounded: 638.67
        {2, 1, {0, 0, 1, 1}},            // never less than a pixel
        {0, 0, {0, 0, 0, 0}},            // a window with no drawing area shows nothing
    };
    for (const Case& c : cases) {
        const PictureRect rect = pc::pictureRect(c.windowWidth, c.windowHeight);
        EXPECT_EQ(rect, c.expected) << c.windowWidth << "x" << c.windowHeight << " gives " << rect.x
                                    << "," << rect.y << " " << rect.width << "x" << rect.height;
    }
}

// Every size from a sliver to beyond twice 640x480: inside the window, 4:3 to within the
// rounding, and touching two of its sides or scaled by a whole number that fills 90 % of them.
TEST(PictureFit, EveryWindowHoldsTheWholePictureInItsAspect) {
    for (int width = 1; width <= 1400; width += 7) {
        for (int height = 1; height <= 1100; height += 5) {
            const PictureRect rect = pc::pictureRect(width, height);
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            ASSERT_GE(rect.x, 0);
            ASSERT_GE(rect.y, 0);
            ASSERT_LE(rect.x + rect.width, width);
            ASSERT_LE(rect.y + rect.height, height);
            ASSERT_LE(std::abs(rect.x - (width - rect.x - rect.width)), 1);
            ASSERT_LE(std::abs(rect.y - (height - rect.y - rect.height)), 1);
            ASSERT_LE(std::abs(3 * rect.width - 4 * rect.height), 4);
            const bool touches = rect.width == width || rect.height == height;
            if (!touches) {
                ASSERT_EQ(rect.width % 640, 0);
                ASSERT_GE(10 * rect.width, 9 * std::min(width, height * 4 / 3));
            }
        }
    }
}

}  // namespace
