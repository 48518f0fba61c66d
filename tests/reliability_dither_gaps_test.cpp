// Dither series share capture's counter with the grey series: the readers pass over their numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "piclib/host/simulated_camera.h"
#include "player_fixture.h"
#include "reliability_fixture.h"

using namespace reliability;
namespace fs = std::filesystem;

namespace {

std::size_t colourBmpSize(bool half) {
    return half ? halfColourBmpSize : fullColourBmpSize;
}

std::map<std::string, Bytes> pictures(const TestMachine& m) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(m.pictureDir())) {
        if (!entry.is_regular_file()) continue;
        files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    return files;
}

// What a converter makes of one series alone, as series 00 of a run of its own.
Bytes convertedAlone(const Program& program, const Bytes& series, const std::string& extension) {
    TestMachine alone;
    put(alone, {{"x00.3", series}});
    type(alone, "x\n\n");
    EXPECT_EQ(alone.run(program.run), 0) << alone.transcript();
    return readFile(alone.pictureDir() + "/x00" + extension);
}

// g J, 9, g J leaves bild00.3, bild01.9 and bild02.3: both grey series reach the 16-colour
// pictures, the film frames and the film, in both modes.
TEST(DitherGaps, EveryGreySeriesOfASessionWithADitherSeriesIsConvertedAndPlayed) {
    for (const bool half : {false, true}) {
        SCOPED_TRACE(half ? "half frames" : "full frames");
        TestMachine m;
        pc::SimulatedCamera camera(m.clock());  // a moving scene: every series differs
        m.attach(camera);
        type(m, std::string("bild\n") + (half ? "H" : "V") + "\ngJ9gJE\n");
        ASSERT_EQ(m.run(runCapture), 0) << m.transcript();
        type(m, "bild\n\n");
        ASSERT_EQ(m.run(runGrey2film), 0) << m.transcript();
        type(m, "bild\n\n");
        ASSERT_EQ(m.run(runGrey2bmp), 0) << m.transcript();

        auto files = pictures(m);
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"bild00.3", "bild00.4", "bild00.BMP", "bild01.9",
                                                   "bild02.3", "bild02.4", "bild02.BMP"}));
        ASSERT_NE(files["bild00.3"], files["bild02.3"]);
        for (const char* number : {"00", "02"}) {
            const Bytes& series = files[std::string("bild") + number + ".3"];
            EXPECT_TRUE(sameBytes(files[std::string("bild") + number + ".4"],
                                  convertedAlone(grey2film, series, ".4")))
                << number;
            EXPECT_TRUE(sameBytes(files[std::string("bild") + number + ".BMP"],
                                  convertedAlone(grey2bmp, series, ".BMP")))
                << number;
        }

        // The film shows 00, then 02, and ends its pass at 03; 02 stays during the pause.
        player_fixture::PlayerRun film;
        for (const char* name : {"bild00.4", "bild01.9", "bild02.4"}) film.put(name, files[name]);
        EXPECT_EQ(film.play({"bild", "0"}, 500), 0) << film.m.transcript();
        EXPECT_EQ(film.playOpens,
                  (std::vector<std::string>{"bild00.4@0", "bild01.4@0", "bild01.9@0", "bild01.4@0",
                                            "bild02.4@0", "bild03.4@0", "bild03.9@0"}));
        film.expectScreen(player_fixture::filmShown(files["bild02.4"], half), "dither-gap");
    }
}

// Where a run begins, and where it ends, among dither series.
TEST(DitherGaps, ConvertersBeginPastDitherSeriesAndEndAtANumberWithNeitherFile) {
    const Bytes halfSeries = greySeries(true, 1);
    const Bytes fullSeries = greySeries(false, 2);
    const Bytes dither = ditherSeries(false, 3);
    struct Case {
        const char* row;
        std::vector<File> files;
        std::vector<std::string> outputs;  // numbers, all in the mode of the first
        bool half;
    };
    const Case cases[] = {
        {"the first number a dither series: the next grey series gives the mode",
         {{"bild00.9", dither}, {"bild01.3", halfSeries}, {"bild02.3", fullSeries}},
         {"01", "02"},
         true},
        {"two dither series in a row",
         {{"bild00.3", fullSeries},
          {"bild01.9", dither},
          {"bild02.9", dither},
          {"bild03.3", halfSeries}},
         {"00", "03"},
         false},
        {"a number with neither file ends the run",
         {{"bild00.3", fullSeries}, {"bild01.9", dither}, {"bild03.3", fullSeries}},
         {"00"},
         false},
        {"a grey and a dither series under one number: the grey one is converted",
         {{"bild00.3", halfSeries}, {"bild01.3", halfSeries}, {"bild01.9", dither}},
         {"00", "01"},
         true},
    };
    for (const Case& c : cases) {
        for (const Program& program : {grey2film, grey2bmp}) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.row);
            const bool bmp = program.run == grey2bmp.run;
            TestMachine m;
            put(m, c.files);
            type(m, "bild\n\n");
            ASSERT_EQ(m.run(program.run), 0) << m.transcript();
            std::vector<std::string> made;
            for (const auto& [name, bytes] : pictures(m)) {
                if (!name.ends_with(bmp ? ".BMP" : ".4")) continue;
                made.push_back(name.substr(4, 2));
                EXPECT_EQ(bytes.size(), bmp ? colourBmpSize(c.half) : 4u * frameSize(c.half))
                    << name;
            }
            EXPECT_EQ(made, c.outputs);
        }
    }
}

// The first grey series takes the place of series 00 in grey2bmp's question; with nothing but
// a dither series there is no series at all.
TEST(DitherGaps, TheFirstGreySeriesIsTheOneAskedAboutOrMissed) {
    TestMachine asked;
    put(asked, {{"bild00.9", ditherSeries(false, 4)},
                {"bild01.3", greySeries(false, 5)},
                {"bild01.BMP", singlePicture(false, 6)}});
    type(asked, "bild\nj\n");
    EXPECT_EQ(asked.run(runGrey2bmp), 0) << asked.transcript();
    EXPECT_NE(asked.transcript().find("bildnn.BMP existiert bereits."), std::string::npos);
    EXPECT_EQ(readFile(asked.pictureDir() + "/bild01.BMP").size(), colourBmpSize(false));

    TestMachine none;
    put(none, {{"bild00.9", ditherSeries(false, 7)}});
    type(none, "bild\n\n");
    EXPECT_EQ(none.run(runGrey2film), 2);
    expectReport(none.transcript(), 2, "open", "..\\bilder\\bild00.3");
}

// A grey series or film frame that is there but cannot be opened is no gap, whatever else its
// number holds: a dither series beside it changes nothing. Series 00 stops the converters with
// the report of its open; a later one ends the run there, as a film frame ends the pass.
TEST(DitherGaps, AFileThatIsThereButCannotBeOpenedIsNoGap) {
    struct Case {
        const char* row;
        const char* unopenable;  // a folder under the name, or an open that is refused
        bool folder;
        int status;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {"series 00 a folder", "bild00.3", true, 5, {}},
        {"series 00 refused", "bild00.3", false, 5, {}},
        {"series 01 a folder", "bild01.3", true, 0, {"00"}},
        {"series 01 refused", "bild01.3", false, 0, {"00"}},
    };
    for (const Case& c : cases) {
        for (const Program& program : {grey2film, grey2bmp}) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.row);
            const std::string number(c.unopenable + 4, 2);
            std::string outcome[2];
            for (const bool withDither : {false, true}) {
                TestMachine m;
                for (const char* n : {"00", "01", "02"}) {
                    if (std::string("bild") + n + ".3" != c.unopenable || !c.folder) {
                        put(m, {{std::string("bild") + n + ".3", greySeries(false, 1)}});
                    }
                }
                if (c.folder) fs::create_directory(m.pictureDir() + "/" + c.unopenable);
                const std::string refused = std::string("/") + c.unopenable;
                if (!c.folder) {
                    m.files().fault = [refused](const std::string& hostPath, pc::FileOp op) {
                        return op == pc::FileOp::open && hostPath.ends_with(refused) ? 5 : 0;
                    };
                }
                if (withDither) put(m, {{"bild" + number + ".9", ditherSeries(false, 2)}});
                type(m, "bild\n\n");
                EXPECT_EQ(m.run(program.run), c.status) << m.transcript();
                if (c.status != 0) expectReport(m.transcript(), 5, "open", "..\\bilder\\bild00.3");
                std::vector<std::string> made;
                for (const auto& [name, bytes] : pictures(m)) {
                    if (name.ends_with(program.run == grey2bmp.run ? ".BMP" : ".4")) {
                        made.push_back(name.substr(4, 2));
                    }
                }
                EXPECT_EQ(made, c.outputs);
                outcome[withDither] = m.transcript();
            }
            EXPECT_EQ(outcome[true], outcome[false]) << "the dither series changed the run";
        }
    }

    std::string screens[2];
    for (const bool withDither : {false, true}) {
        player_fixture::PlayerRun film;
        const Bytes frame = player_fixture::pattern(8192, 3);
        film.put("f00.4", frame);
        fs::create_directory(film.m.pictureDir() + "/f01.4");
        film.put("f02.4", player_fixture::pattern(8192, 4));
        if (withDither) film.put("f01.9", ditherSeries(true, 5));
        EXPECT_EQ(film.play({"f", "0"}, 500), 0) << film.m.transcript();
        film.expectScreen(player_fixture::filmShown(frame, true), "unopenable-frame");
        screens[withDither] = film.m.transcript();
    }
    EXPECT_EQ(screens[true], screens[false]);
}

// The player's choice is its own, from the files numbered 00 alone: whether it asks, and what
// it plays, do not depend on a dither series or on the frames after 00. Each row's files by
// their presence, the expectation worked out from the player's own rules.
TEST(DitherGaps, ThePlayerChoosesFromTheFilesNumbered00Alone) {
    const Bytes picture = singlePicture(false, 1);
    const Bytes frame00 = player_fixture::pattern(16384, 2);
    const Bytes frame01 = player_fixture::pattern(16384, 3);
    for (int row = 0; row < 16; ++row) {
        const bool picture00 = row & 1, film00 = row & 2, dither00 = row & 4, film01 = row & 8;
        const std::string label = std::string("f00.BMP ") + (picture00 ? "yes" : "no") +
                                  ", f00.4 " + (film00 ? "yes" : "no") + ", f00.9 " +
                                  (dither00 ? "yes" : "no") + ", f01.4 " + (film01 ? "yes" : "no");
        SCOPED_TRACE(label);
        const bool asked = picture00 && film00;  // answered J: the film frames
        const bool noFiles = !picture00 && !film00;

        player_fixture::PlayerRun run;
        if (picture00) run.put("f00.BMP", picture);
        if (film00) run.put("f00.4", frame00);
        if (dither00) run.put("f00.9", ditherSeries(false, 4));
        if (film01) run.put("f01.4", frame01);
        run.m.typeLine("f");
        if (asked) run.m.typeKeys("j");
        if (noFiles) {
            run.m.typeLine("");
            EXPECT_EQ(run.m.run(runPlayer), 0);
            EXPECT_EQ(run.m.transcript(), "Datei .................: f\nKeine Dateien gefunden \n");
            EXPECT_FALSE(run.m.vga().graphicsOn);
            continue;
        }
        EXPECT_EQ(run.play({"10"}, 500), 0) << run.m.transcript();
        EXPECT_EQ(run.m.transcript(),
                  player_fixture::dialogue("f", asked ? "grau ..................: \n" : "\n", "10"));
        // A pass shows 00 and 01 where there is one; the last frame stays during the pause.
        run.expectScreen(film00 ? player_fixture::filmShown(film01 ? frame01 : frame00, false)
                                : player_fixture::pictureShown(picture, false, "f01"),
                         "choice-" + std::to_string(row));
    }
}

// Single pictures have a counter of their own and know no gaps of dither series.
TEST(DitherGaps, SinglePicturesKnowNoGaps) {
    const Bytes picture = singlePicture(true, 3);
    player_fixture::PlayerRun singles;
    singles.put("f00.BMP", picture);
    singles.put("f01.9", ditherSeries(true, 4));
    singles.put("f02.BMP", singlePicture(true, 5));
    EXPECT_EQ(singles.play({"f", "0"}, 500), 0) << singles.m.transcript();
    EXPECT_EQ(singles.playOpens, (std::vector<std::string>{"f00.BMP@0", "f01.BMP@0"}));
    singles.expectScreen(player_fixture::pictureShown(picture, true, "f01"), "pictures-no-gap");
}

}  // namespace
