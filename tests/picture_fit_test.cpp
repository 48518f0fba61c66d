// Where the picture lies in windows of every size: whole-number scales with borders where
// 640x480 fits, scaled down to fit with the aspect kept where it does not.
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
        {1279, 960, {319, 240, 640, 480}},  // one pixel short of twice: back to once
        {1920, 1080, {320, 60, 1280, 960}},
        {1000, 2000, {180, 760, 640, 480}},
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

// Every size from a sliver to beyond twice 640x480: inside the window, touching two of its sides
// or scaled by a whole number, and as wide as 4:3 allows to within the rounding.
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
            if (rect.width >= 640) {
                ASSERT_EQ(rect.width % 640, 0);
            } else {
                ASSERT_TRUE(rect.width == width || rect.height == height);
            }
        }
    }
}

}  // namespace
