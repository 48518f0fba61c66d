// The film player's dialogue: what it plays, the picture mode, the delay, the no-files end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/player_fixture.h"

using namespace player_fixture;

namespace {

// One film frame and one picture of the same name: the answer decides, and only J or N count.
TEST(PlayerDialogue, PlaysWhatIsFoundAndAsksWhenBothAre) {
    struct Case {
        bool pictureThere;
        bool filmThere;
        std::string keys;  // typed before the delay line
        std::string question;
        bool plays;  // true: the film frame
    };
    const std::vector<Case> cases = {
        {true, true, "xj", "grau ..................: \n", true},
        {true, true, "xN", "grau ..................: \n", false},
        {true, false, "", "\n", false},
        {false, true, "", "\n", true},
    };
    const Bytes film = pattern(16384, 1);
    const Bytes single = singlePicture(false, 2);
    for (const Case& c : cases) {
        PlayerRun run;
        if (c.pictureThere) run.put("f00.BMP", single);
        if (c.filmThere) run.put("f00.4", film);
        run.m.typeLine("f");
        run.m.typeKeys(c.keys);
        const int status = run.play({"10"}, 1);
        const std::string label = "both" + c.keys;
        EXPECT_EQ(status, 0) << label;
        EXPECT_EQ(run.m.transcript(), dialogue("f", c.question, "10")) << label;
        EXPECT_EQ(run.m.nowMs(), 1010u) << label;
        EXPECT_TRUE(run.m.inputLeft()) << label;
        run.expectScreen(c.plays ? filmShown(film, false) : pictureShown(single, false, "f01"),
                         label);
    }
}

// Neither file, or a first picture that is no single picture: the message, Enter, code 0.
TEST(PlayerDialogue, NoFilesEndWaitsForEnterInTextMode) {
    struct Case {
        std::string label;
        Bytes firstPicture;  // empty: no file
    };
    Bytes otherSize = singlePicture(false, 3);
    otherSize[2] = 0x3F;  // size field 4159
    const std::vector<Case> cases = {
        {"none", {}},
        {"colour_full", colourPicture(false, 1)},
        {"colour_half", colourPicture(true, 2)},
        {"other_size_field", otherSize},
    };
    for (const Case& c : cases) {
        PlayerRun run;
        if (!c.firstPicture.empty()) run.put("f00.BMP", c.firstPicture);
        run.m.typeLine("f");
        run.m.typeLine("");
        EXPECT_EQ(run.m.run(runPlayer), 0) << c.label;
        EXPECT_EQ(run.m.transcript(), "Datei .................: f\nKeine Dateien gefunden \n")
            << c.label;
        EXPECT_FALSE(run.m.vga().graphicsOn) << c.label;
        EXPECT_FALSE(run.m.inputLeft()) << c.label;
    }
}

// The mode comes from file 00 alone: a film frame's size, a picture's size field.
TEST(PlayerDialogue, ModeFromTheFirstFile) {
    struct Case {
        std::string label;
        std::string name;
        Bytes bytes;
        bool halfFrame;
        bool complete;
    };
    const std::vector<Case> cases = {
        {"film_8192", "f00.4", pattern(8192, 4), true, true},
        {"film_16384", "f00.4", pattern(16384, 5), false, true},
        {"film_20000", "f00.4", pattern(20000, 6), false, true},
        {"film_12000", "f00.4", pattern(12000, 7), false, false},
        {"picture_2110", "f00.BMP", singlePicture(true, 8), true, true},
        {"picture_4158", "f00.BMP", singlePicture(false, 9), false, true},
    };
    for (const Case& c : cases) {
        PlayerRun run;
        run.put(c.name, c.bytes);
        EXPECT_EQ(run.play({"f", "10"}, 1), 0) << c.label;
        EXPECT_EQ(run.m.nowMs(), c.complete ? 1010u : 1000u) << c.label;
        const bool film = c.name.ends_with(".4");
        Shown shown =
            film ? filmShown(c.bytes, c.halfFrame) : pictureShown(c.bytes, c.halfFrame, "f01");
        if (!c.complete) shown.frame.clear();
        run.expectScreen(shown, c.label);
    }
}

TEST(PlayerDialogue, PictureHeaderShorterThan118BytesStops) {
    PlayerRun run;
    run.put("f00.BMP", firstBytes(singlePicture(false, 1), 100));
    run.m.typeLine("f");
    EXPECT_EQ(run.m.run(runPlayer), 100);
    EXPECT_NE(run.m.transcript().find("Runtime error 100 at "), std::string::npos);
    EXPECT_FALSE(run.m.vga().graphicsOn);
}

// Blank lines are skipped and the rest of the line dropped; the delay must fit 0 to 32767.
TEST(PlayerDialogue, DelayLine) {
    struct Case {
        std::vector<std::string> lines;
        int status;
        std::uint64_t endMs;  // one frame with the delay, then the pause
        std::string echo;     // what the delay prompt is followed by
    };
    const std::vector<Case> cases = {
        {{"", "   ", " 25 ms x"}, 0, 1025, "\n   \n 25 ms x"},
        {{"0"}, 0, 1000, "0"},
        {{"32767"}, 0, 33767, "32767"},
        {{"ab"}, errorCode::badNumber, 0, "ab"},
        {{"-1"}, errorCode::outOfRange, 0, "-1"},
        {{"32768"}, errorCode::outOfRange, 0, "32768"},
    };
    const Bytes film = pattern(16384, 1);
    for (const Case& c : cases) {
        PlayerRun run;
        run.put("f00.4", film);
        std::vector<std::string> lines = {"f"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const std::string label = c.lines.back();
        EXPECT_EQ(run.play(lines, 1), c.status) << label;
        const std::string opening = dialogue("f", "\n", c.echo);
        EXPECT_EQ(run.m.transcript().substr(0, opening.size()), opening) << label;
        if (c.status == 0) {
            EXPECT_EQ(run.m.nowMs(), c.endMs) << label;
            EXPECT_TRUE(run.m.inputLeft()) << label;
        } else {
            const std::string report = "Runtime error " + std::to_string(c.status) + " at ";
            EXPECT_NE(run.m.transcript().find(report, opening.size()), std::string::npos) << label;
            EXPECT_FALSE(run.m.vga().graphicsOn) << label;
        }
    }
}

}  // namespace
