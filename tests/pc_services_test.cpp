// The PC services on the test machine: chance, upper case, console input, stops, drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"

using pc::testing::TestMachine;

namespace {

// Draws through the service first and then works out the same series by hand, so both must start
// from seed 0 and step once for each draw.
TEST(RandomBelow, FollowsTheLinearCongruenceFromSeedZero) {
    TestMachine m;
    std::vector<std::uint16_t> draws;
    m.run([&] {
        for (int i = 0; i < 4; ++i) draws.push_back(randomBelow(65535));
        draws.push_back(randomBelow(2));
        return 0;
    });
    std::uint32_t seed = 0;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        // The seed is stepped before it is used, and the unsigned product wraps at 32 bits. The
        // first step gives 1, the second 134775814, whose high word is 2056.
        seed = seed * 134775813u + 1u;
        // With 65535 as the bound the high word comes through unchanged unless it is 65535 itself,
        // which gives 0. The last draw checks a small bound.
        const std::uint16_t n = i < 4 ? 65535 : 2;
        EXPECT_EQ(draws[i], (seed >> 16) % n) << "draw " << i;
    }
    EXPECT_EQ(draws[0], 0);  // seed 1 gives 0 in the high word
}

// Both runs use one machine, so equal pairs show that the seed belongs to the run and is not
// carried on by the machine.
TEST(RandomBelow, StartsAgainWithEveryProgram) {
    TestMachine m;
    std::vector<std::uint16_t> draws;
    const auto twoDraws = [&] {
        draws.push_back(randomBelow(1000));
        draws.push_back(randomBelow(1000));
        return 0;
    };
    m.run(twoDraws);
    m.run(twoDraws);
    EXPECT_EQ(draws[0], draws[2]);
    EXPECT_EQ(draws[1], draws[3]);
}

TEST(UpperCase, ChangesOnlyAsciiLetters) {
    for (int c = 0; c < 256; ++c) {
        // Bytes from 128 up must stay as they are, so the code page's umlauts are not changed: 132
        // stays 132.
        const auto expected = c >= 'a' && c <= 'z' ? c - 32 : c;
        EXPECT_EQ(upperCase(static_cast<std::uint8_t>(c)), expected) << c;
    }
}

TEST(ReadInteger, SkipsBlankLinesAndDropsTheRest) {
    struct Case {
        std::vector<std::string> lines;
        int status;
        std::int16_t value;
    };
    // A number may be followed by a blank and more text, as in "  25 ms and more", but not
    // directly by a letter, so "12x" is error 106. 32768 is one more than 16 signed bits hold and
    // gives 201.
    const std::vector<Case> cases = {
        {{"40"}, 0, 40},     {{"", "   ", "  25 ms and more"}, 0, 25},
        {{"-7"}, 0, -7},     {{"32767"}, 0, 32767},
        {{"32768"}, 201, 0}, {{"99999999999"}, 201, 0},
        {{"zehn"}, 106, 0},  {{"12x"}, 106, 0},
        {{"-"}, 106, 0},
    };
    for (const Case& c : cases) {
        TestMachine m;
        for (const auto& line : c.lines) m.typeLine(line);
        std::int16_t number = 0;
        // On a bad number the run ends inside readInteger() with the error as its status, so the
        // return of 0 is not reached and number keeps its 0.
        const int status = m.run([&] {
            number = readInteger();
            return 0;
        });
        EXPECT_EQ(status, c.status) << c.lines.back();
        if (c.status == 0) {
            EXPECT_EQ(number, c.value) << c.lines.back();
        } else {
            EXPECT_NE(m.transcript().find("Runtime error " + std::to_string(c.status) + " at "),
                      std::string::npos);
        }
    }
}

// Each call uses up a whole line: after 'H' the rest of "Halb" is gone, and the second call sees
// the empty line and gives 13.
TEST(ConsoleInput, FirstCharacterOfALineAndCarriageReturnForAnEmptyOne) {
    TestMachine m;
    m.typeLine("Halb");
    m.typeLine("");
    std::vector<std::uint8_t> firsts;
    m.run([&] {
        firsts.push_back(readFirstChar());
        firsts.push_back(readFirstChar());
        return 0;
    });
    EXPECT_EQ(firsts, (std::vector<std::uint8_t>{'H', 13}));
}

// No line is typed, so both calls meet the end of input. The second program itself could return
// only 1 or 0, so 255 must come from the break.
TEST(ConsoleInput, EndOfInputEndsTheProgramAsABreak) {
    TestMachine m;
    EXPECT_EQ(m.run([] {
        readLine();
        return 0;
    }),
              255);
    EXPECT_EQ(m.run([] { return keyWaiting() ? 1 : 0; }), 255);
}

TEST(RuntimeError, ReportsThreeDigitsAndThePlace) {
    TestMachine m;
    // The return type is written out because the body has no return statement to deduce int from.
    const int status = m.run([]() -> int { runtimeError(3, "storePicture ..\\bilder\\x.BMP"); });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(m.transcript(), "Runtime error 003 at storePicture ..\\bilder\\x.BMP.\n");
}

TEST(Graphics, DrawingWithoutAnAdapterStopsWithStatusOne) {
    TestMachine m;
    m.noUsableAdapter();
    const int status = m.run([] {
        InitGraph();
        SetColor(15);
        return 0;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m.transcript(), "BGI Error: Graphics not initialized (use InitGraph)\n");
}

TEST(Graphics, TextDrawsOnlySetPixelsAndErasesInColourZero) {
    TestMachine m;
    m.run([] {
        InitGraph();
        SetColor(2);
        Line(0, 100, 639, 100);
        SetColor(14);
        OutTextXY(10, 96, "A A");
        return 0;
    });
    const auto& s = m.vga();
    int yellow = 0;
    // Three characters of 8 by 8 pixels from (10, 96): an A in columns 10 to 17, the blank in 18
    // to 25, an A in 26 to 33. The line at row 100 runs through all of them.
    for (int x = 10; x < 34; ++x)
        for (int y = 96; y < 104; ++y) yellow += pc::colourAt(s, x, y) == 14;
    EXPECT_GT(yellow, 10);
    // The blank between the letters leaves the green line as it was.
    for (int x = 18; x < 26; ++x) EXPECT_EQ(pc::colourAt(s, x, 100), 2) << x;
    m.run([] {
        InitGraph();
        SetColor(14);
        OutTextXY(10, 96, "A");
        SetColor(0);
        OutTextXY(10, 96, "A");
        return 0;
    });
    // The whole screen is checked, so the first run's green line must be gone too. ASSERT ends the
    // test at the first wrong pixel instead of reporting up to 307200 of them.
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 480; ++y) ASSERT_EQ(pc::colourAt(m.vga(), x, y), 0);
}

TEST(Graphics, DrawingGivesItsColourWhateverTheMapMask) {
    TestMachine m;
    m.run([] {
        InitGraph();
        // Index 2 of the VGA sequencer is the map mask, and the value 1 leaves only plane 0 open
        // to plain writes. Colour 14 needs planes 1 to 3, so Line() must get past this mask.
        portOut(0x3C4, 2);
        portOut(0x3C5, 1);
        SetColor(14);
        Line(0, 0, 7, 0);
        const std::uint8_t ones[1] = {0xFF};
        // A row is 640 / 8 = 80 bytes, so offset 80 is the start of row 1 and 0xFF sets its pixels
        // 0 to 7.
        videoWrite(80, ones, 1);  // a plain byte write reaches plane 0 only
        return 0;
    });
    EXPECT_EQ(pc::colourAt(m.vga(), 3, 0), 14);
    EXPECT_EQ(pc::colourAt(m.vga(), 3, 1), 1);
}

TEST(VideoMemory, OffsetsWrapAtSixtyFourKilobytes) {
    TestMachine m;
    m.run([] {
        InitGraph();
        const std::uint8_t bytes[4] = {1, 2, 3, 4};
        // Only two bytes fit before the end of the 65536, so the third and fourth go to offsets 0
        // and 1.
        videoWrite(65534, bytes, 4);
        return 0;
    });
    const auto& plane = m.vga().planes[3];
    EXPECT_EQ(plane[65534], 1);
    EXPECT_EQ(plane[65535], 2);
    EXPECT_EQ(plane[0], 3);
    EXPECT_EQ(plane[1], 4);
}

// Every machine has a PC of its own: another machine's run leaves its screen as it was.
TEST(Graphics, EachMachineKeepsItsOwnScreen) {
    TestMachine first;
    first.run([] {
        InitGraph();
        SetColor(4);
        Line(0, 0, 9, 0);
        return 0;
    });
    TestMachine second;
    second.run([] {
        InitGraph();
        return 0;
    });
    EXPECT_EQ(pc::colourAt(first.vga(), 5, 0), 4);
    EXPECT_TRUE(first.vga().graphicsOn);
    EXPECT_EQ(pc::colourAt(second.vga(), 5, 0), 0);
}

TEST(Timing, WaitAdvancesTheVirtualClockAndTonesAreRecorded) {
    TestMachine m;
    m.run([] {
        speakerOn(1000);
        waitMs(20);
        speakerOff();
        waitMs(0);
        waitMs(6000);
        return 0;
    });
    // 20 + 0 + 6000: a wait of 0 adds nothing, and the long wait after speakerOff() counts for the
    // clock but not for the tone, which stays at 20 ms.
    EXPECT_EQ(m.nowMs(), 6020u);
    ASSERT_EQ(m.tones().size(), 1u);
    EXPECT_EQ(m.tones()[0].toneHz, 1000);
    EXPECT_EQ(m.tones()[0].durationMs, 20u);
}

}  // namespace
