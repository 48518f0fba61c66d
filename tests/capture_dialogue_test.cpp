// The camera program's dialogue, its start and end screens, and how it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_state.h"
#include "piclib/machine.h"
#include "piclib/testing/test_machine.h"
#include "tests/capture_screens.h"

using capture_screens::drawnAfresh;
using capture_screens::expectSameScreen;
using capture_screens::liveViewTexts;
using pc::testing::TestMachine;

namespace {

// Compared as part of the whole transcript, so a change of one blank in the program's prompts
// fails the tests.
const std::string namePrompt = "Datei (max. 5 Zeichen) .: ";
const std::string modePrompt = "(H)alb- oder (V)ollbild : ";

// Every answer line gets the prompt again until one begins with H or V in either case.
TEST(CaptureDialogue, ModeIsAskedUntilTheFirstCharacterIsHOrV) {
    // All answers but the last must be refused; the last one settles halfFrame.
    struct Case {
        std::vector<std::string> answers;
        bool halfFrame;
    };
    // " h" is refused because leading blanks are not skipped, and "hv" counts as h because only
    // the first character decides.
    const Case cases[] = {
        {{"h"}, true},
        {{"H"}, true},
        {{"halb"}, true},
        {{"Hx"}, true},
        {{"v"}, false},
        {{"V"}, false},
        {{"Voll"}, false},
        {{"", "V"}, false},
        {{" h", "V"}, false},
        {{"x", "h"}, true},
        {{"", " V", "x", "hv"}, true},
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.typeLine("bild");
        for (const auto& answer : c.answers) m.typeLine(answer);
        // E leaves the live view; the empty line after it answers the end prompt. Without either,
        // the run would end for want of input.
        m.typeKeys("E");
        m.typeLine("");
        const std::string trace = "answers ending in \"" + c.answers.back() + "\"";
        ASSERT_EQ(m.run(runCapture), 0) << trace;
        // For the answers "x" and "h" this gives the name prompt with "bild", the mode prompt with
        // "x", the mode prompt with "h", and an empty line. One prompt too many or too few breaks
        // the equality.
        std::string expected = namePrompt + "bild\n";
        for (const auto& answer : c.answers) expected += modePrompt + answer + "\n";
        expected += "\n";  // the Enter at the end prompt
        EXPECT_EQ(m.transcript(), expected) << trace;
        // capture is the program's global state, still readable after the run.
        EXPECT_EQ(capture.halfFrame, c.halfFrame) << trace;
    }
}

// Only an empty line is replaced, by "bild". Blanks and case are kept, and so are the ten
// characters of "langername", although the prompt speaks of five.
TEST(CaptureDialogue, BaseNameIsTakenAsTyped) {
    struct Case {
        std::string line;
        std::string baseName;
    };
    const Case cases[] = {
        {"", "bild"}, {"foto", "foto"}, {" Foto ", " Foto "}, {"langername", "langername"}};
    for (const Case& c : cases) {
        TestMachine m;
        m.typeLine(c.line);
        m.typeLine("H");
        m.typeKeys("E");
        m.typeLine("");
        ASSERT_EQ(m.run(runCapture), 0);
        EXPECT_EQ(capture.baseName, c.baseName) << "typed \"" << c.line << "\"";
    }
}

// After one pass: help texts, 1.400 in yellow, 100 in green with two leading blanks, the live
// picture at the left, and the green end prompt.
TEST(CaptureDialogue, StartAndEndScreens) {
    struct Case {
        const char* mode;
        int frameLines;
    };
    // The mode sets how many lines of the live picture the expected screen is drawn with.
    for (const Case& c : {Case{"V", 480}, Case{"H", 256}}) {
        TestMachine m;
        m.typeLine("");
        m.typeLine(c.mode);
        m.typeKeys("E");
        m.typeLine("");
        ASSERT_EQ(m.run(runCapture), 0);
        // The run must end in text mode, yet the picture can still be compared below, since the
        // machine keeps the screen's contents.
        EXPECT_FALSE(m.vga().graphicsOn);
        // Stops here when no tone sounded, because back() on an empty list is undefined.
        ASSERT_FALSE(m.tones().empty());
        const auto& tone = m.tones().back();
        EXPECT_EQ(tone.toneHz, 1000);
        EXPECT_EQ(tone.durationMs, 20u);
        EXPECT_EQ(tone.startMs, 100u);  // after the one pass
        EXPECT_EQ(m.tones().size(), 1u);
        expectSameScreen(m.vga(), drawnAfresh(liveViewTexts("100", "1.400"), c.frameLines),
                         std::string("capture-start-") + c.mode);
    }
}

// Each case stops the input just before a different read, and each must end with the break status
// instead of waiting or asking for ever.
TEST(CaptureDialogue, EndOfInputEndsTheProgram) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string keys;
    };
    // "x" is no valid mode, so the question comes again and finds no input. "qa" lacks the E that
    // would leave the live view; the last case has it but no line for the end prompt.
    const Case cases[] = {
        {"before the name", {}, ""},
        {"at the mode question", {"bild", "x"}, ""},
        {"in the live view", {"bild", "V"}, "qa"},
        {"at the end prompt", {"bild", "V"}, "E"},
    };
    for (const Case& c : cases) {
        TestMachine m;
        for (const auto& line : c.lines) m.typeLine(line);
        m.typeKeys(c.keys);
        EXPECT_EQ(m.run(runCapture), pc::breakStatus) << c.name;
    }
}

// Both questions are answered, so the run gets past the dialogue to its first drawing. Status 1
// sets this stop apart from the end of input above.
TEST(CaptureDialogue, WithoutGraphicsTheFirstDrawingCallStops) {
    TestMachine m;
    m.noUsableAdapter();
    m.typeLine("bild");
    m.typeLine("V");
    EXPECT_EQ(m.run(runCapture), 1);
    // Searched for, not compared whole, because the transcript also holds the dialogue before it.
    EXPECT_NE(m.transcript().find("BGI Error: Graphics not initialized (use InitGraph)"),
              std::string::npos);
}

}  // namespace
