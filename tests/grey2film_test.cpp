// grey2film on the test machine: the grey rule, the dialogue, the run of series and its frames.
#include "grey2film/grey2film.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "grey_series_fixture.h"
#include "piclib/codepage.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"

using namespace grey_series_test;
using pc::testing::TestMachine;

namespace {

// Each plane has a full frame's room, also in half-frame mode, where just the first half of it is
// used.
constexpr std::size_t planeBufferBytes = 4 * frameBufferSize;
const std::string dialogue =
    "Generierung von .4 Dateien aus .3 - Files\nfür Filme mit 4 Graustufen.\n\n"
    "von welchen Dateien (NAME ohne Nummer): ";

// Both SeriesToPlanes tests work in these buffers; each sets up the series before it converts.
alignas(16) std::uint8_t series[seriesBufferBytes];
alignas(16) std::uint8_t planes[planeBufferBytes];

// Plane k of a pixel holds bit k of the screen colour index of its grey level.
void expectPlanes(const std::uint8_t* planeImages, std::size_t planeSpacing,
                  const std::uint8_t* seriesBuffer, bool halfFrame) {
    for (int row = 0; row < rowsOf(halfFrame); ++row) {
        for (int p = 0; p < frameWidth; ++p) {
            // Level 2 is colour 7, so planes 0 to 2 are set and plane 3 is clear; level 1 is
            // colour 8, which sets plane 3 alone. The spacing is a parameter because planes stand
            // frameBufferSize apart in memory but directly one after the other in a file.
            const int colour = screenIndexOfLevel[greyLevelAt(seriesBuffer, row, p)];
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(pixelBit(planeImages + k * planeSpacing, row, p),
                          ((colour >> k) & 1) != 0)
                    << "row " << row << " pixel " << p << " plane " << k;
            }
        }
    }
}

void expectFilmFrame(const std::string& path, const Bytes& seriesBuffer, bool halfFrame) {
    SCOPED_TRACE(path);
    const Bytes file = readFile(path);
    // The file is four planes with no header: 8192 bytes for a half frame, 16384 for a full one.
    // The check comes first because the comparison reads that many bytes.
    ASSERT_EQ(file.size(), 4u * frameSize(halfFrame));
    expectPlanes(file.data(), frameSize(halfFrame), seriesBuffer.data(), halfFrame);
}

// The entry point, extension and output check with which the shared tests run this converter.
const Converter grey2film{runGrey2film, ".4", expectFilmFrame};

TEST(SeriesToPlanes, FollowsTheGreyRuleForEveryBitCombinationAtEveryPixel) {
    for (bool halfFrame : {false, true}) {
        SCOPED_TRACE(halfFrame ? "half frame" : "full frame");
        const Bytes bytes = seriesWithEveryCombination(halfFrame ? 17 : 13);
        std::copy(bytes.begin(), bytes.end(), series);
        // The filler shows a write past the part of each plane that the mode uses.
        std::memset(planes, 0xEE, sizeof planes);
        seriesToPlanes(series, planes, halfFrame);
        expectEveryBitCombinationAtEveryPixel(series, halfFrame);
        expectPlanes(planes, frameBufferSize, series, halfFrame);
        // With half frames, bytes 2048 to 4095 of each plane must keep the filler. With full
        // frames the range is empty and the check passes by itself.
        for (int k = 0; k < 4; ++k) {
            const auto* plane = planes + k * frameBufferSize;
            EXPECT_TRUE(std::all_of(plane + frameSize(halfFrame), plane + frameBufferSize,
                                    [](std::uint8_t b) { return b == 0xEE; }))
                << "plane " << k << " changed beyond the mode's frame";
        }
    }
}

TEST(SeriesToPlanes, ByteExamples) {
    struct Case {
        std::uint8_t shortBits, middleBits, longBits;
        std::array<std::uint8_t, 4> planeBytes;
    };
    // In the first case pixels 0 and 1, colours 15 and 7, both have bits 0 to 2, which makes 0xC0
    // in three planes. Bit 3 is set in colours 15 and 8, pixels 0 and 2, which makes 0xA0.
    const Case cases[] = {
        {0x80, 0xC0, 0xE0, {0xC0, 0xC0, 0xC0, 0xA0}},  // colours 15, 7, 8, then 0
        {0x00, 0xFF, 0x00, {0xFF, 0xFF, 0xFF, 0x00}},  // middle without long: 7
        {0xF0, 0xFF, 0xFF, {0xFF, 0xFF, 0xFF, 0xF0}},
        {0x00, 0x00, 0x01, {0x00, 0x00, 0x00, 0x01}},
    };
    for (const Case& c : cases) {
        std::memset(series, 0, sizeof series);
        const int j = 4095;  // the last byte of a full frame
        series[j] = c.shortBits;
        series[frameBufferSize + j] = c.middleBits;
        series[2 * frameBufferSize + j] = c.longBits;
        seriesToPlanes(series, planes, false);
        // One series byte gives one byte in each plane at the same offset, here the last of each
        // plane.
        const std::array<std::uint8_t, 4> got = {planes[j], planes[frameBufferSize + j],
                                                 planes[2 * frameBufferSize + j],
                                                 planes[3 * frameBufferSize + j]};
        EXPECT_EQ(got, c.planeBytes)
            << std::hex << int(c.shortBits) << " " << int(c.middleBits) << " " << int(c.longBits);
    }
}

TEST(Grey2film, ConvertsEverySeriesReplacingOldFramesAndShowsTheLastOne) {
    for (bool halfFrame : {false, true}) {
        SCOPED_TRACE(halfFrame ? "half frame" : "full frame");
        TestMachine m;
        // The old file is longer than a frame of either mode, so a tail left behind would fail the
        // size check of the new one.
        writeFile(picturePathIn(m, "grau00.4"), noise(20000, 1));
        const std::size_t size = halfFrame ? 6144 : 12288;
        const Bytes last =
            runOnTwoSeries(m, grey2film, noise(size, 41), noise(size, 42), halfFrame);
        // No question stands between the name and the end, although grau00.4 was there: this
        // converter overwrites without asking.
        EXPECT_EQ(m.transcript(), dialogue + "grau\n\n");
        const pc::VgaScreen& screen = m.vga();
        const int top = rowsOf(halfFrame) - 1;
        const int lines = halfFrame ? 256 : 480;
        // Everything outside the single frame must be black, including the lines below a half
        // frame. The scan stops at x = 440, where the end prompt begins.
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 440; ++x) {
                const bool inFrame = x < frameWidth && y < lines;
                const int expected =
                    inFrame ? screenIndexOfLevel[greyLevelAt(last.data(), top - y / 2, x)] : 0;
                ASSERT_EQ(pc::colourAt(screen, x, y), expected) << "x " << x << " y " << y;
            }
        }
        expectEndOfBatch(m);
    }
}

TEST(Grey2film, TakesTheModeFromSeriesZeroAloneAndKeepsWhatAShortSeriesLacks) {
    expectModeFromSeriesZeroAlone(grey2film);
}

TEST(Grey2film, ARerunOverOutputsOfTheOtherModeLeavesFreshOnes) {
    // No keys are needed for the second run, as the existing outputs raise no question.
    expectRerunOverOutputsOfTheOtherModeToLeaveFreshOnes(grey2film, "");
}

TEST(Grey2film, ConvertsHundredsOfSeriesAndEndsAtTheFirstMissingNumber) {
    TestMachine m;
    constexpr int count = 300;
    for (int n = 0; n < count; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", n);
        writeFile(picturePathIn(m, std::string("f") + number + ".3"),
                  noise(6144, static_cast<std::uint32_t>(n)));
    }
    writeFile(picturePathIn(m, "f301.3"), noise(6144, 1));  // after the gap at 300
    m.typeLine("f");
    m.typeLine("");
    ASSERT_EQ(m.run(runGrey2film), 0);
    int frames = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m.pictureDir())) {
        // The series files lie in the same folder and are passed over.
        if (entry.path().extension() != ".4") continue;
        ++frames;
        EXPECT_EQ(entry.file_size(), 8192u) << entry.path();
    }
    // Exactly 300 frames, 0 to 299: the run neither stopped early nor went on past the gap.
    EXPECT_EQ(frames, count);
    for (const char* name : {"f08.4", "f09.4", "f10.4", "f100.4", "f299.4"}) {
        EXPECT_TRUE(std::filesystem::exists(picturePathIn(m, name))) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(picturePathIn(m, "f301.4")));
    // The noise seed is the series number, so this shows that the last output came from its own
    // series. An empty start buffer is enough, since 6144 bytes fill all three half frames.
    expectFilmFrame(picturePathIn(m, "f299.4"),
                    bufferAfterReading(Bytes(seriesBufferBytes), noise(6144, 299), true), true);
}

TEST(Grey2film, WithoutSeriesZeroStopsInTextMode) {
    TestMachine m;
    writeFile(picturePathIn(m, "film01.3"), noise(12288, 1));
    m.typeLine("film");
    EXPECT_EQ(m.run(runGrey2film), 2);
    // The error follows directly on the typed name, with nothing asked in between.
    EXPECT_TRUE(m.transcript().starts_with(dialogue + "film\nRuntime error 002 at "))
        << m.transcript();
    EXPECT_TRUE(endsWithRuntimeError(m.transcript(), 2)) << m.transcript();
    // Series zero is missed before the switch to graphics, so the report appears in text mode and
    // the tone that ends a batch does not sound.
    EXPECT_FALSE(m.vga().graphicsOn);
    EXPECT_TRUE(m.tones().empty());
    EXPECT_FALSE(std::filesystem::exists(picturePathIn(m, "film01.4")));
}

TEST(Grey2film, AFailedWriteStopsInGraphicsModeAndKeepsTheFramesWritten) {
    // The shared check makes the second output fail on create, on write and on close in turn, each
    // on a new machine.
    expectFailedWriteToStop(grey2film);
}

}  // namespace
