// Single pictures: names, numbering, the stored bytes, the status line and the store tone.
#include <gtest/gtest.h>

#include <algorithm>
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

// Stores one picture on a simulated machine and checks what it leaves behind: the file, the
// counter, the status line and the tone. The camera's state is the global capture, which
// startCapture replaces as a whole, so a test sets its own counter or frame bytes after that call
// and before run.
int storeOnePicture() {
    InitGraph();
    storeNextPicture(capture.liveFrame, capture.singleCounter);
    return 0;
}

TEST(SinglePicture, NameComesFromTheCounterWhichNeverWraps) {
    struct Case {
        std::int32_t counter;
        const char* name;
    };
    // Two digits are the least, not the limit: 7 is padded to 07, 100 keeps its three. After 32767
    // the counter must reach 32768, beyond a signed 16-bit value.
    const Case cases[] = {{0, "bild00"}, {7, "bild07"}, {100, "bild100"}, {32767, "bild32767"}};
    for (const Case& c : cases) {
        TestMachine m;
        startCapture(100, 1.4L, false);
        capture.singleCounter = c.counter;
        ASSERT_EQ(m.run(storeOnePicture), 0);
        EXPECT_TRUE(std::filesystem::exists(m.pictureDir() + "/" + c.name + ".BMP")) << c.name;
        EXPECT_EQ(capture.singleCounter, c.counter + 1) << c.name;
        EXPECT_EQ(statusArea(m.vga()), expectedStatus(c.name)) << c.name;
        ASSERT_EQ(m.tones().size(), 1u) << c.name;
        EXPECT_EQ(m.tones()[0].toneHz, 50);
        EXPECT_EQ(m.tones()[0].durationMs, 45u);
    }
}

TEST(SinglePicture, StoresTheFrameBehindItsHeaderInBothModes) {
    for (const bool half : {false, true}) {
        TestMachine m;
        startCapture(100, 1.4L, half);
        for (int i = 0; i < frameBufferSize; ++i)
            capture.liveFrame[i] = static_cast<std::uint8_t>(i * 13 + i / 16);
        ASSERT_EQ(m.run(storeOnePicture), 0);
        const auto file = readFile(m.pictureDir() + "/bild00.BMP");
        // The 62 header bytes come before 4096 picture bytes, or 2048 in a half frame, which must
        // be the first half of the buffer.
        ASSERT_EQ(file.size(), half ? 2110u : 4158u) << "half " << half;
        EXPECT_TRUE(std::equal(file.begin() + 62, file.end(), capture.liveFrame))
            << "half " << half;
    }
}

TEST(SinglePicture, MissingPictureDirectoryStopsWithThreeBeforeCountingOrTone) {
    TestMachine m(false);
    startCapture(100, 1.4L, false);
    EXPECT_EQ(m.run(storeOnePicture), 3);
    // An unchanged counter means that the failed store used up no number.
    EXPECT_EQ(capture.singleCounter, 0);
    EXPECT_TRUE(m.tones().empty());
    EXPECT_NE(m.transcript().find("Runtime error 003"), std::string::npos);
}

}  // namespace
