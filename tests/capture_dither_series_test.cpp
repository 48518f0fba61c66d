// The dither series: its exposure ladder, the file written frame by frame, texts and numbering.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capture/capture_state.h"
#include "capture/series.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "tests/capture_store_fixture.h"

using pc::testing::TestMachine;
using namespace stores_test;

namespace {

// The program body handed to m.run. It takes no arguments, so a test fills the global capture
// before the run and reads the results from it afterwards. The 0 comes back only when the series
// reaches its end; a run stopped by a runtime error gives that error's number, such as the 3 for a
// missing directory.
int runDitherSeries() {
    InitGraph();
    takeDitherSeries(capture.seriesCounter);
    return 0;
}

// Runs one series on a machine of its own and returns the milliseconds of its exposures in the
// order taken. The status is checked with EXPECT because ASSERT needs a function that returns
// void.
std::vector<std::uint64_t> ladderOf(long double exposureMs, long double factor) {
    TestMachine m;
    ExposureRecorder sensor(m);
    m.attach(sensor);
    startCapture(exposureMs, factor, true);
    EXPECT_EQ(m.run(runDitherSeries), 0);
    return sensor.exposuresMs;
}

TEST(DitherSeries, LadderRunsInQuarterStepsOfTheFactor) {
    struct Case {
        long double exposureMs, factor;
        std::vector<std::uint64_t> middleSevenMs;  // indices 1 to 7
    };
    // Index i gets exposure * factor^((i - 4) / 4), cut to whole milliseconds: for 100 and 2,
    // index 1 is 100 * 2^-0.75 = 59.46, so 59, and index 7 is 168.18, so 168.
    const Case cases[] = {
        {100, 2, {59, 70, 84, 100, 118, 141, 168}},
        {100, 1.4L, {77, 84, 91, 100, 108, 118, 128}},
        {100, 1, {100, 100, 100, 100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        const auto ladder = ladderOf(c.exposureMs, c.factor);
        ASSERT_EQ(ladder.size(), 9u);
        // The two ends stay out of the comparison: their exact values, 50 and 200 for a factor of
        // 2, are whole numbers, where the smallest error in the power decides between 199 and 200.
        EXPECT_EQ(std::vector<std::uint64_t>(ladder.begin() + 1, ladder.end() - 1), c.middleSevenMs)
            << "K " << static_cast<double>(c.factor);
    }
}

TEST(DitherSeries, ExposuresBeyondSixteenBitsOrAnOverflowingPowerTakeTheLongest) {
    const auto longLadder = ladderOf(60000, 2);
    EXPECT_EQ(longLadder[4], 60000u);
    // 60000 * 2^0.75 is about 100908, more than 16 bits hold, so the wait is capped at 65535.
    EXPECT_EQ(longLadder[7], 65535u);
    EXPECT_EQ(longLadder[8], 65535u);
    // A factor worn down to 0: its logarithm stands at the end of the range, and the powers
    // below the middle overflow.
    EXPECT_EQ(ladderOf(100, 0),
              (std::vector<std::uint64_t>{65535, 65535, 65535, 65535, 100, 0, 0, 0, 0}));
    // An exposure of 0 wins over the overflowing powers: all nine stay 0 instead of 65535.
    EXPECT_EQ(ladderOf(0, 0), std::vector<std::uint64_t>(9, 0));
}

TEST(DitherSeries, StoresTheNineFramesInLadderOrderInBothModes) {
    for (const bool half : {false, true}) {
        TestMachine m;
        ExposureRecorder sensor(m, 100);  // indices 0 to 3 read dark, 4 to 8 bright
        m.attach(sensor);
        startCapture(100, 2, half);
        capture.seriesCounter = 3;
        ASSERT_EQ(m.run(runDitherSeries), 0);

        const std::size_t size = frameSize(half);
        // Index 3 lasts 84 ms and reads dark, index 4 lasts exactly the recorder's 100 ms and
        // already reads bright, hence four dark frames and then five bright ones.
        auto expected = uniform(0x00, 4 * size);
        const auto bright = uniform(0xFF, 5 * size);
        expected.insert(expected.end(), bright.begin(), bright.end());
        const auto file = readFile(m.pictureDir() + "/bild03.9");
        EXPECT_EQ(file.size(), half ? 18432u : 36864u) << "half " << half;
        EXPECT_TRUE(file == expected) << "half " << half;

        EXPECT_EQ(capture.liveFrame[size - 1], 0xFF);  // the ninth frame stays live
        EXPECT_EQ(pc::colourAt(m.vga(), 0, 0), 15);    // and on the screen
        EXPECT_EQ(statusArea(m.vga()), expectedStatus("bild03"));
        EXPECT_EQ(capture.seriesCounter, 4);
        // The nine frames share one tone.
        ASSERT_EQ(m.tones().size(), 1u);
        EXPECT_EQ(m.tones()[0].toneHz, 50);
        EXPECT_EQ(m.tones()[0].durationMs, 45u);
    }
}

TEST(DitherSeries, RedDigitsRunZeroToEightAndNothingIsLeftAfter) {
    TestMachine m;
    ExposureRecorder sensor(m);
    m.attach(sensor);
    startCapture(100, 1.4L, false);
    ASSERT_EQ(m.run(runDitherSeries), 0);
    // The loop below indexes up to 8, so a shorter list has to end the test here.
    ASSERT_EQ(sensor.textsSeen.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(
            sensor.textsSeen[i],
            expectedSeriesText({{15, "Belichtung Nr "}, {4, "              " + std::to_string(i)}}))
            << "exposure " << i;
    }
    EXPECT_EQ(seriesTextArea(m.vga()), expectedSeriesText({}));
}

TEST(DitherSeries, MissingPictureDirectoryStopsBeforeTheFirstExposure) {
    TestMachine m(false);
    ExposureRecorder sensor(m);
    m.attach(sensor);
    startCapture(100, 1.4L, false);
    EXPECT_EQ(m.run(runDitherSeries), 3);
    // The file is opened before the sensor is first read, so a failure costs no exposure and
    // leaves the number unused.
    EXPECT_EQ(sensor.accesses, 0u);
    EXPECT_EQ(capture.seriesCounter, 0);
    EXPECT_TRUE(m.tones().empty());
    EXPECT_NE(m.transcript().find("Runtime error 003"), std::string::npos);
}

}  // namespace
