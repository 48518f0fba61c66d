// Test helpers for the series converters: series files, a plain per-pixel reference, file access.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "piclib/codepage.h"
#include "piclib/dos_files.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"
#include "tests/support.h"

namespace grey_series_test {

using support::Bytes;
using support::noise;
using support::pixelBit;
using support::readFile;
using support::rowsOf;
using support::screenArea;
using support::writeFile;

inline constexpr std::size_t seriesBufferBytes = 3 * frameBufferSize;

// What the series buffer holds after a series file is read into it: frameSize bytes of the file
// for each frame, one after the other; what the file lacks keeps the buffer's earlier bytes.
inline Bytes bufferAfterReading(Bytes buffer, const Bytes& file, bool halfFrame) {
    const std::size_t size = frameSize(halfFrame);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < size && i * size + j < file.size(); ++j) {
            buffer[i * frameBufferSize + j] = file[i * size + j];
        }
    }
    return buffer;
}

// The grey level of one pixel, straight from its definition: the first exposure whose bit is
// set decides, short before middle before long.
inline int greyLevel(bool shortBit, bool middleBit, bool longBit) {
    if (shortBit) return 3;
    if (middleBit) return 2;
    if (longBit) return 1;
    return 0;
}

inline int greyLevelAt(const std::uint8_t* series, int row, int p) {
    return greyLevel(pixelBit(series, row, p), pixelBit(series + frameBufferSize, row, p),
                     pixelBit(series + 2 * frameBufferSize, row, p));
}

// Colour indices of the grey levels 0 to 3: the screen's, and those of the 16-colour BMP.
inline constexpr std::array<int, 4> screenIndexOfLevel = {0, 8, 7, 15};
inline constexpr std::array<int, 4> bmpIndexOfLevel = {0, 7, 8, 15};

// The run-time error report as the last line of a console transcript.
inline bool endsWithRuntimeError(const std::string& transcript, int code) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", code);
    return std::regex_search(
        transcript, std::regex(std::string("Runtime error ") + number + " at [^\n]*\\.\n$"));
}

// A series of noise whose bottom eight rows give each pixel place every combination of the three
// exposures' bits, in an order that differs from place to place.
inline Bytes seriesWithEveryCombination(std::uint32_t seed) {
    Bytes series = noise(seriesBufferBytes, seed);
    for (int row = 0; row < 8; ++row) {
        for (int p = 0; p < frameWidth; ++p) {
            const int combination = (5 * row + p) % 8;
            for (int frame = 0; frame < 3; ++frame) {
                std::uint8_t& byte = series[frame * frameBufferSize + row * frameRowBytes + p / 8];
                const auto bit = static_cast<std::uint8_t>(0x80 >> (p % 8));
                const bool set = (combination >> (2 - frame)) & 1;
                byte = static_cast<std::uint8_t>(set ? byte | bit : byte & ~bit);
            }
        }
    }
    return series;
}

// The fixture holds each of the eight combinations of the three bits at each of the 64 pixel
// places of a machine word, so a conversion checked on it is checked on its whole input range,
// whether it takes a byte or a word at a time.
inline void expectEveryBitCombinationAtEveryPixel(const std::uint8_t* series, bool halfFrame) {
    constexpr int wordPixels = 64;
    std::array<std::array<bool, 8>, wordPixels> seen{};  // [pixel within its word][bits set]
    for (int row = 0; row < rowsOf(halfFrame); ++row) {
        for (int p = 0; p < frameWidth; ++p) {
            seen[p % wordPixels][pixelBit(series, row, p) * 4 +
                                 pixelBit(series + frameBufferSize, row, p) * 2 +
                                 pixelBit(series + 2 * frameBufferSize, row, p)] = true;
        }
    }
    for (const auto& combinations : seen) {
        for (bool s : combinations) EXPECT_TRUE(s);
    }
}

// Where the end prompt stands, and the same place with nothing but the prompt drawn on a
// machine of its own.
inline std::vector<int> promptArea(const pc::VgaScreen& screen) {
    return screenArea(screen, 440, 300, 14 * 8, 8);
}
inline std::vector<int> promptDrawnAlone() {
    pc::testing::TestMachine reference;
    reference.run([] {
        InitGraph();
        OutTextXY(440, 300, cp437("Return drücken"));
        return 0;
    });
    return promptArea(reference.vga());
}

// One converter as the tests that both share see it.
struct Converter {
    int (*program)();
    std::string extension;  // of the file that each series becomes
    void (*expectOutput)(const std::string& path, const Bytes& seriesBuffer, bool halfFrame);
};

inline std::string picturePathIn(const pc::testing::TestMachine& m, const std::string& name) {
    return m.pictureDir() + "/" + name;
}

// Writes grau00.3 and grau01.3, types the name and the Enter at the end, runs the converter and
// checks both outputs. Returns the series buffer that the second one shows.
inline Bytes runOnTwoSeries(pc::testing::TestMachine& m, const Converter& c, const Bytes& first,
                            const Bytes& second, bool halfFrame) {
    writeFile(picturePathIn(m, "grau00.3"), first);
    writeFile(picturePathIn(m, "grau01.3"), second);
    m.typeLine("grau");
    m.typeLine("");
    EXPECT_EQ(m.run(c.program), 0);
    const Bytes firstBuffer = bufferAfterReading(Bytes(seriesBufferBytes), first, halfFrame);
    const Bytes secondBuffer = bufferAfterReading(firstBuffer, second, halfFrame);
    c.expectOutput(picturePathIn(m, "grau00" + c.extension), firstBuffer, halfFrame);
    c.expectOutput(picturePathIn(m, "grau01" + c.extension), secondBuffer, halfFrame);
    return secondBuffer;
}

// The end of a batch: one 1000 Hz tone of 20 ms, the prompt, Enter read, back in text mode.
inline void expectEndOfBatch(pc::testing::TestMachine& m) {
    ASSERT_EQ(m.tones().size(), 1u);
    EXPECT_EQ(m.tones()[0].toneHz, 1000);
    EXPECT_EQ(m.tones()[0].durationMs, 20u);
    EXPECT_FALSE(m.inputLeft());
    EXPECT_FALSE(m.vga().graphicsOn);
    EXPECT_EQ(promptArea(m.vga()), promptDrawnAlone());
}

// The mode comes from NAME00.3 alone. The cases run one after the other in one process, so a
// run that started from the previous run's series buffer instead of a cleared one shows where
// NAME00.3 is short; a short NAME01.3 keeps what NAME00.3 left in the buffer.
inline void expectModeFromSeriesZeroAlone(const Converter& c) {
    struct Case {
        std::size_t size00, size01;
        bool halfFrame;
    };
    const Case cases[] = {
        {6144, 6144, true},  {12288, 12288, false}, {5000, 12288, false}, {6145, 6144, false},
        {6144, 12288, true}, {12288, 6144, false},  {12288, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.size00) + " then " + std::to_string(k.size01));
        pc::testing::TestMachine m;
        runOnTwoSeries(m, c, noise(k.size00, static_cast<std::uint32_t>(k.size00)),
                       noise(k.size01, static_cast<std::uint32_t>(k.size01 + 1)), k.halfFrame);
    }
}

// The picture directory goes away, fills up or refuses the close just at the second output:
// the run-time error report in graphics mode, and the first output stays whole.
inline void expectFailedWriteToStop(const Converter& c) {
    struct Case {
        pc::FileOp op;
        int code;
    };
    for (const Case k : {Case{pc::FileOp::create, 3}, Case{pc::FileOp::write, 101},
                         Case{pc::FileOp::close, 101}}) {
        SCOPED_TRACE(k.code);
        pc::testing::TestMachine m;
        const Bytes first = noise(12288, 21);
        writeFile(picturePathIn(m, "grau00.3"), first);
        writeFile(picturePathIn(m, "grau01.3"), noise(12288, 22));
        m.files().fault = [k, second = "grau01" + c.extension](const std::string& hostPath,
                                                               pc::FileOp op) {
            return op == k.op && hostPath.ends_with(second) ? k.code : 0;
        };
        m.typeLine("grau");
        m.typeLine("");
        EXPECT_EQ(m.run(c.program), k.code);
        EXPECT_TRUE(endsWithRuntimeError(m.transcript(), k.code)) << m.transcript();
        EXPECT_TRUE(m.vga().graphicsOn);
        EXPECT_TRUE(m.tones().empty());
        c.expectOutput(picturePathIn(m, "grau00" + c.extension),
                       bufferAfterReading(Bytes(seriesBufferBytes), first, false), false);
    }
}

// A rerun in the other mode writes its outputs over those of the run before: half-frame outputs
// over longer full-frame ones, full over half. Each output is then the one that a run into an
// empty folder makes. overwriteKeys answer a question about the earlier outputs.
inline void expectRerunOverOutputsOfTheOtherModeToLeaveFreshOnes(const Converter& c,
                                                                 std::string_view overwriteKeys) {
    const auto run = [&c](pc::testing::TestMachine& m, bool halfFrame, std::string_view keys) {
        const std::size_t size = halfFrame ? 6144 : 12288;
        writeFile(picturePathIn(m, "grau00.3"), noise(size, halfFrame ? 1 : 2));
        writeFile(picturePathIn(m, "grau01.3"), noise(size, halfFrame ? 3 : 4));
        m.typeLine("grau");
        m.typeBytes(keys);
        m.typeLine("");
        EXPECT_EQ(m.run(c.program), 0);
    };
    for (const bool halfFrame : {true, false}) {
        SCOPED_TRACE(halfFrame ? "half frames over full ones" : "full frames over half ones");
        pc::testing::TestMachine rerun;
        run(rerun, !halfFrame, "");
        run(rerun, halfFrame, overwriteKeys);
        pc::testing::TestMachine fresh;
        run(fresh, halfFrame, "");
        for (const std::string output : {"grau00", "grau01"}) {
            EXPECT_EQ(readFile(picturePathIn(rerun, output + c.extension)),
                      readFile(picturePathIn(fresh, output + c.extension)))
                << output;
        }
    }
}

}  // namespace grey_series_test
