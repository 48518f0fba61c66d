// The film player's passes: where a pass ends, the timing of frames and pauses, the ending key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "piclib/testing/test_machine.h"
#include "player/player_state.h"
#include "tests/player_fixture.h"

using namespace player_fixture;

namespace {

// 05 missing: every pass shows 00 to 04, pauses and starts again; 06 is never read.
TEST(PlayerFilm, PassEndsAtTheFirstMissingPicture) {
    PlayerRun run;
    std::vector<Bytes> pictures;
    for (int n = 0; n <= 6; ++n) pictures.push_back(singlePicture(false, n));
    for (int n : {0, 1, 2, 3, 4, 6}) run.put("f0" + std::to_string(n) + ".BMP", pictures[n]);
    EXPECT_EQ(run.play({"f", "10"}, 1500), 0);
    const std::vector<std::string> onePass = {"00", "01", "02", "03", "04", "05"};
    std::vector<std::string> expected;
    for (std::uint64_t passMs : {0, 1050}) {
        for (std::uint64_t n = 0; n < onePass.size(); ++n) {
            expected.push_back("f" + onePass[n] + ".BMP@" + std::to_string(passMs + 10 * n));
        }
    }
    EXPECT_EQ(run.playOpens, expected);
    EXPECT_EQ(run.m.nowMs(), 2100u);
    EXPECT_TRUE(run.m.inputLeft());
    run.expectScreen(pictureShown(pictures[4], false, "f05"), "missing_05");
}

// Reads that take 5 ms each: a frame stays for the delay plus the read, with no other pacing.
// After the missing frame 03 one look tells that no dither series holds its number.
TEST(PlayerFilm, FramePeriodIsTheDelayPlusTheRead) {
    PlayerRun run;
    run.openCostMs = 5;
    for (int n = 0; n < 3; ++n) run.put("f0" + std::to_string(n) + ".4", pattern(16384, n));
    EXPECT_EQ(run.play({"f", "40"}, 2000), 0);
    const auto startMs = std::stoull(run.playOpens.at(0).substr(run.playOpens[0].find('@') + 1));
    std::vector<std::string> expected;
    for (std::uint64_t passMs : {startMs, startMs + 3 * 45 + 1010}) {
        for (std::uint64_t n = 0; n < 4; ++n) {
            expected.push_back("f0" + std::to_string(n) + ".4@" + std::to_string(passMs + 45 * n));
        }
        expected.push_back("f03.9@" + std::to_string(passMs + 3 * 45 + 5));
    }
    EXPECT_EQ(run.playOpens, expected);
    EXPECT_EQ(run.m.nowMs(), startMs + 2 * (3 * 45 + 1010));
}

// A key during frame 02: the delay runs out, 03 is read but not shown, then the pause.
TEST(PlayerFilm, KeyEndsTheFilmAfterTheDelayTheNextReadAndThePause) {
    for (bool film : {false, true}) {
        PlayerRun run;
        std::vector<Bytes> files;
        for (int n = 0; n < 5; ++n) {
            files.push_back(film ? pattern(8192, n) : singlePicture(true, n));
            run.put("f0" + std::to_string(n) + (film ? ".4" : ".BMP"), files.back());
        }
        const std::string label = film ? "film" : "pictures";
        EXPECT_EQ(run.play({"f", "10"}, 25), 0) << label;
        ASSERT_EQ(run.playOpens.size(), 4u) << label;
        EXPECT_EQ(run.playOpens.back(), film ? "f03.4@30" : "f03.BMP@30") << label;
        EXPECT_EQ(run.m.nowMs(), 1030u) << label;
        EXPECT_TRUE(run.m.inputLeft()) << label;
        run.expectScreen(film ? filmShown(files[2], true) : pictureShown(files[2], true, "f03"),
                         "key_" + label);
    }
}

// A first file too short for its own mode: no frame, and a read every second until a key.
TEST(PlayerFilm, IncompleteFirstFileIsReadAgainEverySecond) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"f00.4", pattern(12000, 1), ""},
        {"f00.BMP", firstBytes(singlePicture(false, 2), monoHeaderSize + 2048), "f00"},
    };
    for (const Case& c : cases) {
        PlayerRun run;
        run.put(c.name, c.bytes);
        EXPECT_EQ(run.play({"f", "10"}, 3500), 0) << c.name;
        std::vector<std::string> expected;
        for (const char* ms : {"@0", "@1000", "@2000", "@3000"}) {
            expected.push_back(c.name + ms);
            // An incomplete film frame may be a gap: no dither series holds its number.
            if (c.name == "f00.4") expected.push_back("f00.9" + std::string(ms));
        }
        EXPECT_EQ(run.playOpens, expected) << c.name;
        EXPECT_EQ(run.m.nowMs(), 4000u) << c.name;
        run.expectScreen({{}, false, false, c.status}, "incomplete_" + c.name);
    }
}

// Later files are read in the mode of 00, whatever their own size.
TEST(PlayerFilm, LaterFilesAreReadInTheModeOfTheFirst) {
    struct Case {
        std::string label;
        bool film;
        bool halfFrame;  // the mode of 00
        Bytes second;    // file 01, of the other mode
        bool complete;
    };
    const std::vector<Case> cases = {
        {"full_film_half_frame", true, false, pattern(8192, 2), false},
        {"half_film_full_frame", true, true, pattern(16384, 2), true},
        {"full_pictures_half_picture", false, false, singlePicture(true, 2), false},
        {"half_pictures_full_picture", false, true, singlePicture(false, 2), true},
    };
    for (const Case& c : cases) {
        PlayerRun run;
        const std::string extension = c.film ? ".4" : ".BMP";
        const Bytes first =
            c.film ? pattern(4u * frameSize(c.halfFrame), 1) : singlePicture(c.halfFrame, 1);
        run.put("f00" + extension, first);
        run.put("f01" + extension, c.second);
        EXPECT_EQ(run.play({"f", "10"}, 15), 0) << c.label;
        EXPECT_EQ(run.m.nowMs(), c.complete ? 1020u : 1010u) << c.label;
        const Bytes& last = c.complete ? c.second : first;
        const std::string status = c.complete ? "f02" : "f01";
        run.expectScreen(
            c.film ? filmShown(last, c.halfFrame) : pictureShown(last, c.halfFrame, status),
            c.label);
    }
}

// The sequence number goes on past the 16-bit range: 32768 follows 32767.
TEST(PlayerFilm, SequenceNumberDoesNotWrap) {
    pc::testing::TestMachine m;
    support::writeFile(m.pictureDir() + "/f32768.4", pattern(8192, 1));
    const int status = m.run([] {
        player = PlayerState{};
        player.filmName = "f";
        player.framePath = RunPath("f", PictureKind::filmFrame);
        player.halfFrame = true;
        player.sequenceNumber = 32767;
        nextFilmFrame();
        if (player.bytesRead != 0) return 1;
        nextFilmFrame();
        return player.bytesRead == 2048 && player.sequenceNumber == 32769 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
