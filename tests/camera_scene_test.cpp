// The simulated camera's scene as a user first meets it: a grey and a dither series taken by the
// camera program at its start values, the grey series converted by grey2bmp.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "grey2bmp/grey2bmp.h"
#include "grey_series_fixture.h"
#include "piclib/formats.h"
#include "piclib/host/simulated_camera.h"
#include "piclib/testing/test_machine.h"

using namespace grey_series_test;
using pc::testing::TestMachine;

namespace {

constexpr std::size_t pixels = 128 * 256;
constexpr std::size_t frameBytes = pixels / 8;

double percentOf(unsigned count) {
    return 100.0 * count / pixels;
}

bool pixelSet(const Bytes& frames, std::size_t frame, std::size_t pixel) {
    return (frames[frame * frameBytes + pixel / 8] >> (7 - pixel % 8) & 1) != 0;
}

// Full pictures at 100 ms and the factor 1.400: g with J, then 9; grey2bmp converts the grey
// series. The files are bild00.3, its bild00.BMP, and bild01.9.
struct StartSeries {
    Bytes colourPicture;
    Bytes ditherFrames;
};

StartSeries takeSeriesAtStartValues() {
    TestMachine m;
    pc::SimulatedCamera camera(m.clock());
    m.attach(camera);
    m.typeLine("bild");
    m.typeLine("V");
    m.typeKeys("gJ9E");
    m.typeLine("");
    EXPECT_EQ(m.run(runCapture), 0) << m.transcript();
    m.typeLine("bild");
    m.typeLine("");
    EXPECT_EQ(m.run(runGrey2bmp), 0) << m.transcript();
    return {readFile(m.pictureDir() + "/bild00.BMP"), readFile(m.pictureDir() + "/bild01.9")};
}

// Both series come from one run, taken once for the tests below.
const StartSeries& startSeries() {
    static const StartSeries series = takeSeriesAtStartValues();
    return series;
}

TEST(SceneAtStartValues, EachGreyCoversAtLeastFifteenPercent) {
    const Bytes& picture = startSeries().colourPicture;
    ASSERT_EQ(picture.size(), fullColourBmpSize);
    std::array<unsigned, 16> ofIndex{};
    for (std::size_t i = colourHeaderSize; i < picture.size(); ++i) {
        ++ofIndex[picture[i] >> 4];
        ++ofIndex[picture[i] & 15];
    }
    for (int index : {15, 8, 7, 0}) {
        EXPECT_GE(percentOf(ofIndex[index]), 15) << "palette index " << index;
    }
    EXPECT_EQ(ofIndex[15] + ofIndex[8] + ofIndex[7] + ofIndex[0], pixels);
}

// A pixel's level is the first of the nine exposures in which it is set, or 9 for none.
TEST(SceneAtStartValues, DitherFramesDifferAndEachLevelCoversAtLeastThreePercent) {
    const Bytes& frames = startSeries().ditherFrames;
    ASSERT_EQ(frames.size(), 9 * frameBytes);
    std::array<unsigned, 10> ofLevel{};
    std::array<unsigned, 8> changedAfter{};
    for (std::size_t p = 0; p < pixels; ++p) {
        std::size_t level = 0;
        while (level < 9 && !pixelSet(frames, level, p)) ++level;
        ++ofLevel[level];
        for (std::size_t f = 0; f < 8; ++f) {
            changedAfter[f] += pixelSet(frames, f, p) != pixelSet(frames, f + 1, p) ? 1 : 0;
        }
    }
    for (std::size_t level = 0; level < 10; ++level) {
        EXPECT_GE(percentOf(ofLevel[level]), 3) << "level " << level;
    }
    for (std::size_t f = 0; f < 8; ++f) {
        EXPECT_GE(percentOf(changedAfter[f]), 3) << "frames " << f << " and " << f + 1;
    }
}

}  // namespace
