// The grey series: its exposures, texts, the four-level picture, the question and the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "capture/capture_state.h"
#include "capture/series.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "tests/capture_store_fixture.h"

using pc::testing::TestMachine;
using namespace stores_test;

namespace {

// The program body for m.run, working on the global capture that the test has prepared. A status
// other than 0 means the series did not return: 3 after the failed store, pc::breakStatus when the
// typed input runs out at the question.
int runGreySeries() {
    InitGraph();
    takeGreySeries(capture.seriesCounter);
    return 0;
}

TEST(GreySeries, ExposuresAreTheTimeDividedAndMultipliedByTheFactorTruncated) {
    struct Case {
        long double exposureMs, factor;
        std::uint64_t shortMs, longMs;
    };
    // The short time is exposure / factor and the long one exposure * factor, both truncated: 100
    // / 1.5 = 66.67 gives 66, and 100 times the stored 1.4 falls just short of 140 and gives 139.
    // Division by 0 counts as too long and gives 65535, except that an exposure of 0 stays 0.
    const Case cases[] = {
        {100, 1.4L, 71, 139},  // the 48-bit 1.4 lies a little below 1.4
        {100, 2, 50, 200},
        {100, 1.5L, 66, 150},
        {100, 1, 100, 100},
        {100, 0.5L, 200, 50},      // a factor below 1 swaps the roles, not the places
        {60000, 2, 30000, 65535},  // beyond 16 bits the capture waits the longest it can
        {40000, 1e30L, 0, 65535},
        {100, 0, 65535, 0},  // a factor worn down to 0 by the k key
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestMachine m;
        ExposureRecorder sensor(m);
        m.attach(sensor);
        startCapture(c.exposureMs, c.factor, false);
        // The series ends with a question, so each run needs an answer typed in advance; n keeps
        // the pass from writing a file.
        m.typeKeys("n");
        ASSERT_EQ(m.run(runGreySeries), 0);
        // Two exposures are expected, not three: the middle picture is the live frame already in
        // memory.
        EXPECT_EQ(sensor.exposuresMs, (std::vector<std::uint64_t>{c.shortMs, c.longMs}))
            << "E " << static_cast<double>(c.exposureMs) << " K " << static_cast<double>(c.factor);
    }
}

TEST(GreySeries, StoresShortMiddleLongAfterJInBothModes) {
    for (const bool half : {false, true}) {
        TestMachine m;
        ExposureRecorder sensor(m, 150);  // the short 50 ms reads dark, the long 200 bright
        m.attach(sensor);
        startCapture(100, 2, half);
        // A pattern that is neither all dark nor all bright tells the middle picture apart from
        // the other two in the file. The cast wraps the values modulo 256.
        for (int i = 0; i < frameBufferSize; ++i)
            capture.liveFrame[i] = static_cast<std::uint8_t>(i * 7 + i / 16);
        m.typeKeys("xj");  // typed before the question: x is passed over, j answers it
        ASSERT_EQ(m.run(runGreySeries), 0);

        const std::size_t size = frameSize(half);
        std::vector<std::uint8_t> expected = uniform(0x00, size);
        // Only the first size bytes of the live frame belong to the picture; in half mode the rest
        // of the buffer stays out of the file.
        expected.insert(expected.end(), capture.liveFrame, capture.liveFrame + size);
        const auto bright = uniform(0xFF, size);
        expected.insert(expected.end(), bright.begin(), bright.end());
        const auto file = readFile(m.pictureDir() + "/bild00.3");
        // Three frames of 4096 bytes each, or of 2048 in half mode.
        EXPECT_EQ(file.size(), half ? 6144u : 12288u) << "half " << half;
        EXPECT_TRUE(file == expected) << "half " << half;

        EXPECT_EQ(capture.seriesCounter, 1);
        ASSERT_EQ(m.tones().size(), 1u);
        EXPECT_EQ(m.tones()[0].toneHz, 50);
        EXPECT_EQ(m.tones()[0].durationMs, 45u);
        // Here the status line shows the name with its extension, whereas the dither series shows
        // it without.
        EXPECT_EQ(statusArea(m.vga()), expectedStatus("bild00.3"));
        EXPECT_FALSE(m.inputLeft());
    }
}

TEST(GreySeries, TextsComeInTheirOrderAndColoursAndAreErasedAfter) {
    TestMachine m;
    ExposureRecorder sensor(m);
    m.attach(sensor);
    startCapture(100, 1.4L, false);
    // The capital letter is accepted as an answer too.
    m.typeKeys("J");
    ASSERT_EQ(m.run(runGreySeries), 0);
    ASSERT_EQ(sensor.textsSeen.size(), 2u);
    // The texts count from 2 because just the short and the long picture are exposed. The number
    // stands behind 14 blanks, the length of the label, and so has its own colour without touching
    // the label's text.
    EXPECT_EQ(sensor.textsSeen[0],
              expectedSeriesText({{15, "Belichtung Nr "}, {4, "              2"}}));
    EXPECT_EQ(sensor.textsSeen[1],
              expectedSeriesText({{15, "Belichtung Nr "}, {4, "              3"}}));
    EXPECT_EQ(seriesTextArea(m.vga()), expectedSeriesText({}));
}

TEST(GreySeries, QuestionStandsUntilAnswered) {
    TestMachine m;
    startCapture(100, 1.4L, false);
    m.typeKeys("a\x7f");
    m.typeBytes(std::string_view("\0H", 2));  // an extended key: both bytes are passed over
    // No key typed here is an answer, so the run can only end by running out of input. That leaves
    // the question on the screen for the check below, and nothing has been stored yet.
    EXPECT_EQ(m.run(runGreySeries), pc::breakStatus);  // the input ran out while asking
    EXPECT_EQ(seriesTextArea(m.vga()), expectedSeriesText({{15, "Speichern (J/N)"}}));
    EXPECT_TRUE(std::filesystem::is_empty(m.pictureDir()));
}

TEST(GreySeries, AnswerNStoresNothingAndKeepsTheNumber) {
    TestMachine m;
    startCapture(100, 1.4L, true);
    capture.seriesCounter = 4;
    m.typeKeys("n");
    ASSERT_EQ(m.run(runGreySeries), 0);
    EXPECT_TRUE(std::filesystem::is_empty(m.pictureDir()));
    EXPECT_EQ(capture.seriesCounter, 4);
    EXPECT_TRUE(m.tones().empty());
    EXPECT_EQ(seriesTextArea(m.vga()), expectedSeriesText({}));
}

TEST(GreySeries, MissingPictureDirectoryStopsWithThreeAndKeepsTheNumber) {
    TestMachine m(false);
    startCapture(100, 1.4L, false);
    // Without this answer the run would end at the question with pc::breakStatus and never reach
    // the store that fails.
    m.typeKeys("j");
    EXPECT_EQ(m.run(runGreySeries), 3);
    EXPECT_EQ(capture.seriesCounter, 0);
    EXPECT_TRUE(m.tones().empty());
}

TEST(StoreNumbering, GreyAndDitherShareACounterAndSinglePicturesCountApart) {
    TestMachine m;
    // One answer for each of the three grey series below, in their order; the dither series asks
    // nothing and takes no key.
    m.typeKeys("jnj");
    ASSERT_EQ(m.run([] {
        startCapture(100, 1.4L, false);
        InitGraph();
        storeNextPicture(capture.liveFrame, capture.singleCounter);
        storeNextPicture(capture.liveFrame, capture.singleCounter);
        takeGreySeries(capture.seriesCounter);  // j
        takeDitherSeries(capture.seriesCounter);
        takeGreySeries(capture.seriesCounter);  // n keeps the number
        takeGreySeries(capture.seriesCounter);  // j
        return 0;
    }),
              0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m.pictureDir())) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order. Sorted by character code, the digit extensions
    // come before BMP.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bild00.3", "bild00.BMP", "bild01.9", "bild01.BMP",
                                               "bild02.3"}));
    EXPECT_EQ(capture.seriesCounter, 3);
    EXPECT_EQ(capture.singleCounter, 2);
}

// The four-level picture against a plain reference: every pixel of the picture area, with
// frames whose pixels run through all eight combinations of the three exposures.
struct Exposures {
    alignas(16) std::uint8_t shortFrame[frameBufferSize];
    alignas(16) std::uint8_t middleFrame[frameBufferSize];
    alignas(16) std::uint8_t longFrame[frameBufferSize];
};

// The odd multipliers vary the bytes along a row, and the added row number i / 16 keeps the rows
// apart. Without it the bytes would repeat every 16 rows, since 16 * 16 * 37 is a multiple of 256,
// and a picture shifted by 16 rows could pass. With it, the first byte of the short frame grows by
// 81 per row and takes 256 different values.
void fillCompositeFixture(Exposures& e) {
    for (int i = 0; i < frameBufferSize; ++i) {
        e.shortFrame[i] = static_cast<std::uint8_t>(i * 37 + i / 16);
        e.middleFrame[i] = static_cast<std::uint8_t>(i * 11 + 3 * (i / 16) + 0x5A);
        e.longFrame[i] = static_cast<std::uint8_t>(i * 101 + (i / 16) * 5 + 0xC3);
    }
}

// The shortest exposure that has the pixel set decides its level, so the order of the tests
// matters. Bit 7 is the leftmost pixel: x 10 in row 2 is bit 5 of byte 33. In row 0 the first
// bytes are 0x00, 0x5A and 0xC3, which makes pixel 0 colour 8, pixel 1 colour 7 and pixel 2 colour
// 0.
int expectedLevelColour(const Exposures& e, int row, int x) {
    const int byte = row * frameRowBytes + x / 8;
    const int bit = 7 - x % 8;
    if ((e.shortFrame[byte] >> bit) & 1) return 15;
    if ((e.middleFrame[byte] >> bit) & 1) return 7;
    if ((e.longFrame[byte] >> bit) & 1) return 8;
    return 0;
}

TEST(GreyComposite, LevelColoursRowsAndLinesInBothModes) {
    Exposures e;
    fillCompositeFixture(e);
    for (const bool half : {false, true}) {
        TestMachine m;
        ASSERT_EQ(m.run([&] {
            InitGraph();
            SetColor(5);  // something under the picture, to see what it leaves alone
            // The lines reach x 160, past the picture's last column 127, so the margin shows any
            // write too far right. Inside the picture, colour 5 must vanish even under dark
            // pixels, which proves that old plane bits are cleared.
            for (int y = 0; y < 480; ++y) Line(0, y, 160, y);
            showGreyComposite(e.shortFrame, e.middleFrame, e.longFrame, half);
            return 0;
        }),
                  0);
        const int bottomLine = half ? 257 : 479;
        const int topLine = half ? 2 : 0;
        int mismatches = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 161; ++x) {
                const bool inPicture = x < frameWidth && y >= topLine && y <= bottomLine;
                const int expected =
                    inPicture ? expectedLevelColour(e, (bottomLine - y) / 2, x) : 5;
                // The count goes up for each wrong pixel, but only the first five are reported
                // singly; the total follows after the loops.
                if (pc::colourAt(m.vga(), x, y) != expected && ++mismatches <= 5) {
                    ADD_FAILURE() << "half " << half << " x " << x << " y " << y << ": colour "
                                  << pc::colourAt(m.vga(), x, y) << ", expected " << expected;
                }
            }
        }
        if (mismatches) {
            const std::string png =
                ::testing::TempDir() + (half ? "grey_half.png" : "grey_full.png");
            pc::testing::writeScreenPng(m.vga(), png);
            ADD_FAILURE() << mismatches << " pixels differ; the screen is in " << png;
        }
        // The drawing leaves the VGA map mask at 8, with plane 3 alone open for writing.
        EXPECT_EQ(m.vga().mapMask, 8) << "half " << half;
    }
}

TEST(GreyComposite, EachCombinationOfTheThreeExposuresGetsItsLevel) {
    struct Case {
        std::uint8_t s, m, l;
        int colour;
    };
    // Read as short, middle, long: a set short exposure gives 15 whatever the others say, and a
    // set middle one gives 7 whatever the long one says.
    const Case cases[] = {
        {0, 0, 0, 0},  {0, 0, 1, 8},  {0, 1, 0, 7},  {0, 1, 1, 7},
        {1, 0, 0, 15}, {1, 0, 1, 15}, {1, 1, 0, 15}, {1, 1, 1, 15},
    };
    for (const Case& c : cases) {
        Exposures e;
        std::memset(e.shortFrame, c.s ? 0xFF : 0, frameBufferSize);
        std::memset(e.middleFrame, c.m ? 0xFF : 0, frameBufferSize);
        std::memset(e.longFrame, c.l ? 0xFF : 0, frameBufferSize);
        TestMachine m;
        ASSERT_EQ(m.run([&] {
            InitGraph();
            showGreyComposite(e.shortFrame, e.middleFrame, e.longFrame, false);
            return 0;
        }),
                  0);
        // Two opposite corners stand for the evenly filled picture. The int{} in the message makes
        // the bytes print as numbers, not as characters.
        EXPECT_EQ(pc::colourAt(m.vga(), 0, 0), c.colour)
            << "short " << int{c.s} << " middle " << int{c.m} << " long " << int{c.l};
        EXPECT_EQ(pc::colourAt(m.vga(), 127, 479), c.colour);
    }
}

}  // namespace
