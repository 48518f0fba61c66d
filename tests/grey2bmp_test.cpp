// grey2bmp on the test machine: the grey rule, the dialogue, the run of series and its pictures.
#include "grey2bmp/grey2bmp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "grey_series_fixture.h"
#include "piclib/codepage.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"

using namespace grey_series_test;
using namespace std::string_view_literals;
using pc::testing::TestMachine;

namespace {

// A row of 128 pixels at two pixels a byte.
constexpr int pictureRowBytes = 64;
const std::string dialogue =
    "Generierung von Bitmap-Dateien aus .3 - Files\nzur Weiterbearbeitung.\n\n"
    "von welchen Dateien (NAME ohne Nummer): ";

alignas(16) std::uint8_t series[seriesBufferBytes];
// Room for a full frame's picture, 256 rows of 64 bytes. Both SeriesToNibbles tests share these
// two buffers, so each test fills the series itself before it converts.
alignas(16) std::uint8_t picture[16384];

// The left pixel of a pair is the high nibble: pixel 4 is the high half of byte 2 in its row,
// pixel 5 the low half.
int nibbleAt(const std::uint8_t* pixels, int row, int p) {
    const std::uint8_t byte = pixels[row * pictureRowBytes + p / 2];
    return p % 2 == 0 ? byte >> 4 : byte & 15;
}

// Each pixel holds the BMP palette index of its grey level in the series.
void expectNibbles(const std::uint8_t* pixels, const std::uint8_t* seriesBuffer, bool halfFrame) {
    // Picture and series count rows the same way, so row r is compared with row r and nothing is
    // flipped here.
    for (int row = 0; row < rowsOf(halfFrame); ++row) {
        for (int p = 0; p < frameWidth; ++p) {
            ASSERT_EQ(nibbleAt(pixels, row, p), bmpIndexOfLevel[greyLevelAt(seriesBuffer, row, p)])
                << "row " << row << " pixel " << p;
        }
    }
}

// A 16-colour picture file: the header of the mode, then the pixels.
void expectPicture(const std::string& path, const Bytes& seriesBuffer, bool halfFrame) {
    SCOPED_TRACE(path);
    const Bytes file = readFile(path);
    // The size is settled before anything is read from the file: the header comparison and the
    // pixel loop below index into it without a check of their own, and a failed ASSERT leaves this
    // function.
    ASSERT_EQ(file.size(), halfFrame ? halfColourBmpSize : fullColourBmpSize);
    const auto& header = colourBmpHeader(halfFrame);
    ASSERT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
    expectNibbles(file.data() + colourHeaderSize, seriesBuffer.data(), halfFrame);
}

// What the shared checks in the fixture header need to run this program: its entry point, the
// extension of its outputs and the check for one output.
const Converter grey2bmp{runGrey2bmp, ".BMP", expectPicture};

TEST(SeriesToNibbles, FollowsTheGreyRuleForEveryBitCombinationAtEveryPixel) {
    for (bool halfFrame : {false, true}) {
        SCOPED_TRACE(halfFrame ? "half frame" : "full frame");
        const Bytes bytes = seriesWithEveryCombination(halfFrame ? 7 : 3);
        std::copy(bytes.begin(), bytes.end(), series);
        // The filler cannot be mistaken for output: the palette indices written are 0, 7, 8 and
        // 15, so no converted nibble is 14.
        std::memset(picture, 0xEE, sizeof picture);
        seriesToNibbles(series, picture, halfFrame);
        // This checks the input, not the result: without all eight bit combinations at each place,
        // the comparison that follows would prove less than the test's name says.
        expectEveryBitCombinationAtEveryPixel(series, halfFrame);
        expectNibbles(picture, series, halfFrame);
        // In half-frame mode the picture takes the first 8192 bytes and the rest must still hold
        // the filler. In full-frame mode it fills the buffer, the range is empty and all_of is
        // true.
        const auto end = picture + colourPictureSize(halfFrame);
        EXPECT_TRUE(std::all_of(end, picture + sizeof picture, [](std::uint8_t b) {
            return b == 0xEE;
        })) << "bytes beyond the mode's picture changed";
    }
}

TEST(SeriesToNibbles, ByteExamples) {
    struct Case {
        std::uint8_t shortBits, middleBits, longBits;
        std::array<std::uint8_t, 4> pictureBytes;
    };
    // In the second case pixel 0 has its short bit and becomes 15, pixel 1 has middle and long and
    // becomes 8, pixel 2 has long alone and becomes 7, the others 0. In pairs that is F8 70 00 00.
    const Case cases[] = {
        {0xF0, 0xFF, 0xFF, {0xFF, 0xFF, 0x88, 0x88}}, {0x80, 0xC0, 0xE0, {0xF8, 0x70, 0x00, 0x00}},
        {0x00, 0xFF, 0x00, {0x88, 0x88, 0x88, 0x88}},  // middle without long is still light grey
        {0x01, 0x00, 0x00, {0x00, 0x00, 0x00, 0x0F}},  // the last pixel is the low nibble
        {0x00, 0x00, 0x81, {0x70, 0x00, 0x00, 0x07}},
    };
    for (const Case& c : cases) {
        std::memset(series, 0, sizeof series);
        const int j = 2047;  // the last byte of a half frame
        series[j] = c.shortBits;
        series[frameBufferSize + j] = c.middleBits;
        series[2 * frameBufferSize + j] = c.longBits;
        seriesToNibbles(series, picture, true);
        // Eight pixels of one series byte become four picture bytes, so byte 2047 lands at 8188 to
        // 8191, the end of a half-frame picture.
        const std::array<std::uint8_t, 4> got = {picture[4 * j], picture[4 * j + 1],
                                                 picture[4 * j + 2], picture[4 * j + 3]};
        EXPECT_EQ(got, c.pictureBytes)
            << std::hex << int(c.shortBits) << " " << int(c.middleBits) << " " << int(c.longBits);
    }
}

TEST(Grey2bmp, ConvertsEverySeriesAndShowsTheLastOneSideBySide) {
    for (bool halfFrame : {false, true}) {
        SCOPED_TRACE(halfFrame ? "half frame" : "full frame");
        TestMachine m;
        // Three exposures of 2048 or of 4096 bytes. The length of the first file is what selects
        // the mode.
        const std::size_t size = halfFrame ? 6144 : 12288;
        const Bytes last = runOnTwoSeries(m, grey2bmp, noise(size, 11), noise(size, 12), halfFrame);
        // The first line break belongs to the typed name, the second to the Enter that answers the
        // end prompt.
        EXPECT_EQ(m.transcript(), dialogue + "grau\n\n");
        const pc::VgaScreen& screen = m.vga();
        const int lines = halfFrame ? 256 : 480;
        const int top = rowsOf(halfFrame) - 1;
        // The exposures stand next to each other from x = 0, 128 and 256. In the buffer they are
        // frameBufferSize apart in both modes, even where a half frame fills just part of its
        // slot.
        for (int i = 0; i < 3; ++i) {
            const std::uint8_t* frame = last.data() + i * frameBufferSize;
            for (int y = 0; y < lines; ++y) {
                for (int p = 0; p < frameWidth; ++p) {
                    ASSERT_EQ(pc::colourAt(screen, 128 * i + p, y),
                              pixelBit(frame, top - y / 2, p) ? 15 : 0)
                        << "frame " << i << " x " << p << " y " << y;
                }
            }
        }
        if (halfFrame) {
            const auto status = screenArea(screen, 230, 270, 121, 9);
            EXPECT_NE(std::count(status.begin(), status.end(), 15), 0) << "status line hidden";
        }
        // This reads the console's tones and remaining input, so it belongs after the run is
        // complete.
        expectEndOfBatch(m);
    }
}

TEST(Grey2bmp, TakesTheModeFromSeriesZeroAloneAndKeepsWhatAShortSeriesLacks) {
    expectModeFromSeriesZeroAlone(grey2bmp);
}

TEST(Grey2bmp, ARerunOverOutputsOfTheOtherModeLeavesFreshOnes) {
    // The second run finds the grau00.BMP of the first and asks about it; the "j" answers that
    // question. The first run starts in an empty folder and gets no such key.
    expectRerunOverOutputsOfTheOtherModeToLeaveFreshOnes(grey2bmp, "j");
}

TEST(Grey2bmp, EndsAtTheFirstMissingNumber) {
    TestMachine m;
    // Number 02 is left out, so series 03 exists but lies behind the gap.
    for (const char* name : {"bild00.3", "bild01.3", "bild03.3"}) {
        writeFile(picturePathIn(m, name), noise(6144, 5));
    }
    m.typeLine("bild");
    m.typeLine("");
    ASSERT_EQ(m.run(runGrey2bmp), 0);
    EXPECT_TRUE(std::filesystem::exists(picturePathIn(m, "bild00.BMP")));
    EXPECT_TRUE(std::filesystem::exists(picturePathIn(m, "bild01.BMP")));
    EXPECT_FALSE(std::filesystem::exists(picturePathIn(m, "bild02.BMP")));
    EXPECT_FALSE(std::filesystem::exists(picturePathIn(m, "bild03.BMP")));
    // The input behind the gap must be unchanged as well, not just unconverted.
    EXPECT_EQ(readFile(picturePathIn(m, "bild03.3")), noise(6144, 5));
}

TEST(Grey2bmp, NumbersTwoDigitsAndMoreWhereNeeded) {
    TestMachine m;
    for (int n = 0; n <= 100; ++n) {
        char number[8];
        // Two is a minimum width: 8 gives "08" and 100 gives "100".
        std::snprintf(number, sizeof number, "%02d", n);
        writeFile(picturePathIn(m, std::string("s") + number + ".3"),
                  noise(6144, static_cast<std::uint32_t>(n)));
    }
    m.typeLine("s");
    m.typeLine("");
    ASSERT_EQ(m.run(runGrey2bmp), 0);
    for (const char* name : {"s08.BMP", "s09.BMP", "s10.BMP", "s99.BMP", "s100.BMP"}) {
        EXPECT_TRUE(std::filesystem::exists(picturePathIn(m, name))) << name;
    }
    // Counting the pictures also catches one under an unexpected name, which the list of names
    // above would miss. Series 0 to 100 make 101.
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m.pictureDir())) {
        pictures += entry.path().extension() == ".BMP";
    }
    EXPECT_EQ(pictures, 101);
    // An empty buffer will do as the start, although a hundred series came before: 6144 bytes fill
    // all three half frames, so nothing of series 99 remains in them.
    Bytes buffer = bufferAfterReading(Bytes(seriesBufferBytes), noise(6144, 100), true);
    expectPicture(picturePathIn(m, "s100.BMP"), buffer, true);
}

TEST(Grey2bmp, AsksBeforeOverwritingPictureZeroOfTheOutputName) {
    struct Case {
        const char* label;
        std::vector<std::string> existing;  // pictures there before the run, holding "alt"
        std::string_view keys;              // typed after the series name
        std::string question;               // what the console shows between name and end
        std::vector<std::string> written;
        std::uint64_t toneAtMs;
    };
    const std::string asked = "bildnn.BMP existiert bereits.\nÜberschreiben ? ";
    // Ignored keys are not echoed, and an accepted one is echoed as a capital: "xj" shows just
    // "J". The extended key arrives as a zero byte and then "N", which must not count as a no; the
    // sv suffix keeps that zero from ending the string. Each question answered moves the tone back
    // by 300 ms, so two questions give 600.
    const Case cases[] = {
        {"other keys ignored, j overwrites",
         {"bild00.BMP"},
         "xj",
         asked + "J",
         {"bild00.BMP", "bild01.BMP"},
         300},
        {"extended key ignored", {"bild00.BMP"}, "\0Nj"sv, asked + "J", {"bild00.BMP"}, 300},
        {"n asks for a new name",
         {"bild00.BMP"},
         "nneu\r",
         asked + "NDateiname : neu\n",
         {"neu00.BMP", "neu01.BMP"},
         300},
        {"the new name is tested too",
         {"bild00.BMP", "neu00.BMP"},
         "Nneu\rJ",
         asked + "NDateiname : neu\nneunn.BMP existiert bereits.\nÜberschreiben ? J",
         {"neu00.BMP"},
         600},
        {"only number 00 is looked at", {"bild01.BMP"}, "", "", {"bild00.BMP", "bild01.BMP"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestMachine m;
        writeFile(picturePathIn(m, "bild00.3"), noise(12288, 1));
        writeFile(picturePathIn(m, "bild01.3"), noise(12288, 2));
        for (const std::string& name : c.existing)
            writeFile(picturePathIn(m, name), {'a', 'l', 't'});
        // The order of typing is the order in which the program reads: series name, answers to the
        // questions, then Enter for the end prompt.
        m.typeLine("bild");
        m.typeBytes(cp437(c.keys));
        m.typeLine("");
        ASSERT_EQ(m.run(runGrey2bmp), 0);
        EXPECT_EQ(m.transcript(), dialogue + "bild\n" + c.question + "\n");
        for (const std::string& name : c.written) {
            // The size tells a fresh picture from the three bytes of "alt" that may have been
            // there before.
            EXPECT_EQ(readFile(picturePathIn(m, name)).size(), fullColourBmpSize) << name;
        }
        for (const std::string& name : c.existing) {
            // A picture in both lists was meant to be overwritten. The others must still hold
            // "alt", such as bild00.BMP after the answer "n".
            if (std::find(c.written.begin(), c.written.end(), name) != c.written.end()) continue;
            EXPECT_EQ(readFile(picturePathIn(m, name)), Bytes({'a', 'l', 't'})) << name;
        }
        ASSERT_EQ(m.tones().size(), 1u);
        EXPECT_EQ(m.tones()[0].startMs, c.toneAtMs);
        // A leftover key would mean that a question was not asked or that a key was not read.
        EXPECT_FALSE(m.inputLeft());
    }
}

TEST(Grey2bmp, WithoutSeriesZeroStopsInTextModeAfterTheQuestion) {
    TestMachine m;
    writeFile(picturePathIn(m, "bild00.BMP"), {'a', 'l', 't'});
    // A later number does not stand in for the missing series zero.
    writeFile(picturePathIn(m, "bild01.3"), noise(12288, 1));
    m.typeLine("bild");
    m.typeKeys("j");
    // The program's exit code is the run-time error number that the console shows.
    EXPECT_EQ(m.run(runGrey2bmp), 2);
    const std::string asked = "bild\nbildnn.BMP existiert bereits.\nÜberschreiben ? J";
    EXPECT_TRUE(m.transcript().starts_with(dialogue + asked)) << m.transcript();
    EXPECT_TRUE(endsWithRuntimeError(m.transcript(), 2)) << m.transcript();
    EXPECT_FALSE(m.vga().graphicsOn);
    EXPECT_TRUE(m.tones().empty());
    // Permission to overwrite was given, yet the old picture is intact: a run that fails to read
    // series zero must not have touched the output.
    EXPECT_EQ(readFile(picturePathIn(m, "bild00.BMP")), Bytes({'a', 'l', 't'}));
    EXPECT_FALSE(std::filesystem::exists(picturePathIn(m, "bild01.BMP")));
}

TEST(Grey2bmp, AFailedWriteStopsInGraphicsModeAndKeepsThePicturesWritten) {
    expectFailedWriteToStop(grey2bmp);
}

TEST(Grey2bmp, PicturesDecodeToTheFourGreysInAnotherBmpReader) {
    // The other tests compare palette indices; this one checks the colours behind them. Level 1 is
    // stored as index 7 and must decode to the dark grey, level 2 as index 8 and must decode to
    // the light one.
    constexpr std::array<std::uint32_t, 4> greyOfLevel = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
    for (bool halfFrame : {false, true}) {
        SCOPED_TRACE(halfFrame ? "half frame" : "full frame");
        TestMachine m;
        const Bytes file = noise(halfFrame ? 6144 : 12288, 31);
        writeFile(picturePathIn(m, "bild00.3"), file);
        m.typeLine("bild");
        m.typeLine("");
        ASSERT_EQ(m.run(runGrey2bmp), 0);
        SDL_Surface* loaded = SDL_LoadBMP(picturePathIn(m, "bild00.BMP").c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        // With 32 bits a pixel, each one can be read as a single integer, whatever depth the
        // loader chose. The conversion makes a new surface, so the loaded one can be freed at
        // once.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgb, nullptr) << SDL_GetError();
        ASSERT_EQ(rgb->w, frameWidth);
        ASSERT_EQ(rgb->h, rowsOf(halfFrame));
        const Bytes buffer = bufferAfterReading(Bytes(seriesBufferBytes), file, halfFrame);
        for (int y = 0; y < rgb->h; ++y) {
            // The pitch counts bytes and may be more than the width needs, so the step to line y
            // is made on a byte pointer before the cast.
            const auto* line = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
            const int row = rgb->h - 1 - y;  // the top of the picture is the frame's last row
            for (int p = 0; p < frameWidth; ++p) {
                // The top byte of XRGB8888 carries no colour and is masked off.
                ASSERT_EQ(line[p] & 0xFFFFFF, greyOfLevel[greyLevelAt(buffer.data(), row, p)])
                    << "x " << p << " y " << y;
            }
        }
        SDL_FreeSurface(rgb);
    }
}

}  // namespace
