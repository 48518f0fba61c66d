// The key commands of the live view: exposure and contrast keys, the stores, unknown keys.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "capture/capture.h"
#include "capture/capture_state.h"
#include "capture/real48.h"
#include "piclib/testing/test_machine.h"
#include "tests/capture_screens.h"

using namespace std::string_literals;
using capture_screens::drawnAfresh;
using capture_screens::expectSameScreen;
using capture_screens::liveViewTexts;
using pc::testing::TestMachine;

namespace {

// Half frames keep the many passes quick; nothing on the port reads as all set, so every
// live frame is white.
int runWithKeys(TestMachine& m, std::string_view cp437Keys) {
    m.typeLine("bild");
    m.typeLine("H");
    m.typeBytes(cp437Keys);
    m.typeKeys("E");
    m.typeLine("");
    return m.run(runCapture);
}

std::string repeated(char key, int times) {
    return std::string(static_cast<std::size_t>(times), key);
}

int storeTones(const TestMachine& m) {
    int count = 0;
    for (const auto& tone : m.tones()) count += tone.toneHz == 50;
    return count;
}

TEST(CaptureKeys, ExposureAndContrastKeysShowTheirValues) {
    struct Case {
        std::string keys;
        std::string exposure;
        std::string contrast;
    };
    const Case cases[] = {
        {"q", "103", "1.400"},
        {"a", "97", "1.400"},
        {"Q", "153", "1.400"},
        {"A", "60", "1.400"},
        {"qa", "99", "1.400"},  // 99.91, truncated
        {"QA", "91", "1.400"},  // the factors are no reciprocals
        {repeated('A', 10), "0", "1.400"},
        {repeated('Q', 16) + "q", "65535", "1.400"},
        {"K", "100", "1.442"},
        {"k", "100", "1.359"},
        {"KK", "100", "1.485"},
        {"Kk", "100", "1.400"},
        {"e\x84\x94GV", "100", "1.400"},  // unknown keys, and the other case of known ones
        {"\0K"s, "100", "1.442"},         // an extended key's second byte counts like any other
        {"\0Q"s, "153", "1.400"},
    };
    for (const Case& c : cases) {
        TestMachine m;
        ASSERT_EQ(runWithKeys(m, c.keys), 0) << c.keys;
        EXPECT_FALSE(capture.automatic) << c.keys;
        EXPECT_EQ(storeTones(m), 0) << c.keys;
        expectSameScreen(m.vga(), drawnAfresh(liveViewTexts(c.exposure, c.contrast), 256),
                         "capture-keys-" + std::to_string(&c - cases));
    }
}

// One key per pass, and each pass's capture waits the whole milliseconds of that pass.
TEST(CaptureKeys, EachPassWaitsItsExposureTruncated) {
    struct Case {
        std::string keys;
        std::uint64_t totalMs;  // the passes' exposures and the 20 ms end tone
    };
    const Case cases[] = {
        {"", 100 + 20},
        {"qa", 100 + 103 + 99 + 20},
        {repeated('A', 10), 100 + 60 + 36 + 21 + 12 + 7 + 4 + 2 + 1 + 1 + 0 + 20},
        {"\0Q"s, 100 + 100 + 153 + 20},  // the 0 takes a pass of its own
        {"e\x84\x94GV", 6 * 100 + 20},
        // 16 presses pass 65535; the 17th and the "E" pass then wait the longest time
        {repeated('Q', 17), 100 + 153 + 234 + 358 + 547 + 838 + 1282 + 1962 + 3002 + 4594 + 7029 +
                                10754 + 16454 + 25176 + 38519 + 58934 + 65535 + 65535 + 20},
    };
    for (const Case& c : cases) {
        TestMachine m;
        ASSERT_EQ(runWithKeys(m, c.keys), 0);
        EXPECT_EQ(m.nowMs(), c.totalMs) << "keys " << c.keys;
    }
}

// The window is handed only finished pictures: an exposure value erased for its successor is
// always drawn again before the window takes the planes, however the passes fall on its clock.
TEST(CaptureKeys, WindowNeverSeesTheExposureValueMissing) {
    const auto drawnIn = [](const pc::VgaScreen& screen, int colour, int left, int right) {
        for (int y = 220; y < 228; ++y) {
            for (int x = left; x < right; ++x) {
                if (pc::colourAt(screen, x, y) == colour) return true;
            }
        }
        return false;
    };
    TestMachine m;
    int shownSinceFirstValue = 0;  // the first pass takes its picture before the value is drawn
    m.lookAtShows([&](const pc::VgaScreen& screen) {
        const bool valueDrawn = drawnIn(screen, 2, 440, 480);
        if (shownSinceFirstValue == 0 && !valueDrawn) return;
        ++shownSinceFirstValue;
        EXPECT_TRUE(valueDrawn) << "in picture " << shownSinceFirstValue;
    });
    std::string keys;
    for (int i = 0; i < 12; ++i) keys += "aQqAqa";
    ASSERT_EQ(runWithKeys(m, keys), 0);
    EXPECT_GT(shownSinceFirstValue, 50);
}

TEST(CaptureKeys, ExposureRunsOutToZeroAndNoKeyRaisesIt) {
    TestMachine m;
    ASSERT_EQ(runWithKeys(m, repeated('A', 182)), 0);
    EXPECT_GT(capture.exposureTime.value, 0);

    TestMachine again;
    ASSERT_EQ(runWithKeys(again, repeated('A', 183) + "Qq"), 0);
    EXPECT_EQ(capture.exposureTime.value, 0);
    expectSameScreen(again.vga(), drawnAfresh(liveViewTexts("0", "1.400"), 256), "capture-zero");
}

TEST(CaptureKeys, TenShorteningsLeaveAFractionOfAMillisecond) {
    TestMachine m;
    ASSERT_EQ(runWithKeys(m, repeated('A', 10)), 0);
    EXPECT_NEAR(static_cast<double>(capture.exposureTime.value), 0.6047, 0.00005);
}

// Thousands of contrast presses would take too long; start the keys at the ends of the range.
TEST(CaptureKeys, ContrastStaysWithinTheRangeOfTheFormat) {
    struct Case {
        char key;
        long double start;
    };
    for (const Case& c : {Case{'K', real48Largest}, Case{'k', real48Smallest}}) {
        TestMachine m;
        m.typeKeys(std::string(1, c.key));
        ASSERT_EQ(m.run([&] {
            InitGraph();
            capture = CaptureState{};
            capture.contrastFactor.value = c.start;
            handleKeys();
            return 0;
        }),
                  0);
        EXPECT_EQ(capture.contrastFactor.value, c.start) << c.key;
    }
}

TEST(CaptureKeys, StoresFollowTheSpaceKeyAndTheAutomaticMode) {
    struct Case {
        std::string keys;
        int singlePictures;
    };
    const Case cases[] = {
        {" ", 1},          {"\x8E", 2},  // the pass that switches it on, and the pass of "E"
        {"\x8E\x99", 1},                 // off again in the next pass
        {"\x8E ", 4},                    // the space key and the automatic store in one pass
        {"\x8E\x99  ", 3},
    };
    for (const Case& c : cases) {
        TestMachine m;
        ASSERT_EQ(runWithKeys(m, c.keys), 0) << c.keys;
        EXPECT_EQ(storeTones(m), c.singlePictures) << c.keys;
        EXPECT_EQ(capture.singleCounter, c.singlePictures) << c.keys;
        int files = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(m.pictureDir()))
            ++files;
        EXPECT_EQ(files, c.singlePictures) << c.keys;
    }
}

TEST(CaptureKeys, FirstSinglePictureOfAnEmptyNameIsBild00) {
    TestMachine m;
    m.typeLine("");
    m.typeLine("V");
    m.typeKeys(" E");
    m.typeLine("");
    ASSERT_EQ(m.run(runCapture), 0);
    std::string stored;
    for (const auto& f : std::filesystem::directory_iterator(m.pictureDir())) {
        stored += f.path().filename().string();
    }
    EXPECT_EQ(stored, "bild00.BMP");
}

// The self-timer waits six seconds, then runs the grey series: 100 / 1.4 and 100 * 1.4 from
// the stored factor give 71 and 139 ms.
TEST(CaptureKeys, SelfTimerRunsTheGreySeriesAfterSixSeconds) {
    struct Case {
        std::string keys;
        std::uint64_t totalMs;
    };
    const Case cases[] = {
        {"gN", 100 + 71 + 139 + 100 + 20},
        {"vN", 100 + 6000 + 71 + 139 + 100 + 20},
    };
    for (const Case& c : cases) {
        TestMachine m;
        ASSERT_EQ(runWithKeys(m, c.keys), 0) << c.keys;
        EXPECT_EQ(m.nowMs(), c.totalMs) << c.keys;
        EXPECT_EQ(capture.seriesCounter, 0) << c.keys;  // answered N
    }
}

TEST(CaptureKeys, DitherSeriesIsStoredUnderTheSeriesCounter) {
    TestMachine m;
    ASSERT_EQ(runWithKeys(m, "9"), 0);
    EXPECT_EQ(capture.seriesCounter, 1);
    EXPECT_EQ(storeTones(m), 1);
}

}  // namespace
