// Links in the picture directory: symbolic ones never written through, read through as ever;
// a file with hard links replaced by a new one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player_fixture.h"
#include "reliability_fixture.h"

using namespace reliability;
namespace fs = std::filesystem;

namespace {

const std::string live = "bild\nV\n";
const std::string series = "grau\n\n";

// A link planted under an output name, pointing out of the picture directory: the program
// stops as at a file that may not be written, and the link's target keeps its bytes.
TEST(Links, NoProgramWritesThroughALinkUnderItsOutputName) {
    struct Case {
        const char* row;
        Program program;
        std::string link;    // in the picture directory
        std::string target;  // from the picture directory; a missing one must not appear
        std::string typed;
        std::string place;
        const char* operation = "create";
        bool targetThere = true;
    };
    const Case cases[] = {
        {"capture, single picture", capture, "bild00.BMP", "../outside.txt", live + " ",
         "..\\bilder\\bild00.BMP", "storePicture"},
        {"capture, single picture in another letter case", capture, "BILD00.BMP", "../outside.txt",
         live + " ", "..\\bilder\\bild00.BMP", "storePicture"},
        {"capture, a link to nothing", capture, "bild00.BMP", "../new.txt", live + " ",
         "..\\bilder\\bild00.BMP", "storePicture", false},
        {"capture, grey series", capture, "bild00.3", "../outside.txt", live + "gJ",
         "..\\bilder\\bild00.3"},
        {"capture, dither series", capture, "bild00.9", "../outside.txt", live + "9",
         "..\\bilder\\bild00.9"},
        {"grey2bmp, output 00: no overwrite question", grey2bmp, "grau00.BMP", "../outside.txt",
         series, "..\\bilder\\grau00.BMP"},
        {"grey2bmp, output 01", grey2bmp, "grau01.BMP", "../outside.txt", series,
         "..\\bilder\\grau01.BMP"},
        {"grey2film, output 00", grey2film, "grau00.4", "../outside.txt", series,
         "..\\bilder\\grau00.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TestMachine m;
        put(m, {{"grau00.3", greySeries(false, 1)}, {"grau01.3", greySeries(false, 2)}});
        const std::string target = m.pictureDir() + "/" + c.target;
        if (c.targetThere) writeFile(target, noise(100, 3));
        fs::create_symlink(c.target, m.pictureDir() + "/" + c.link);
        const Tree before = treeOf(m);
        type(m, c.typed);
        EXPECT_EQ(m.run(c.program.run), 5);
        expectReport(m.transcript(), 5, c.operation, c.place);
        EXPECT_EQ(m.transcript().find("existiert bereits"), std::string::npos);
        const Tree after = treeOf(m);
        for (const auto& [path, bytes] : before) {
            EXPECT_TRUE(after.contains(path) && sameBytes(after.at(path), bytes)) << path;
        }
        EXPECT_FALSE(fs::exists(target) && !c.targetThere) << "created through the link";
        for (const auto& [path, bytes] : after) {
            // Output 00 is written before a link under output 01 stops grey2bmp.
            EXPECT_TRUE(before.contains(path) || path == "bilder/grau00.BMP") << path << " is new";
        }
    }
}

// The converters and the player read their inputs through links, and a picture directory
// that is itself a link (to another disk, say) is used as ever.
TEST(Links, InputsAreReadThroughLinksAndThePictureDirectoryMayBeOne) {
    TestMachine m;
    const fs::path elsewhere = fs::path(m.rootDir()) / "elsewhere";
    fs::rename(m.pictureDir(), elsewhere);
    fs::create_symlink("elsewhere", m.pictureDir());
    const Bytes inputs[] = {greySeries(false, 4), greySeries(false, 5)};
    writeFile((elsewhere / "a.3").string(), inputs[0]);
    writeFile((elsewhere / "b.3").string(), inputs[1]);
    fs::create_symlink("a.3", elsewhere / "grau00.3");
    fs::create_symlink((elsewhere / "b.3").string(), elsewhere / "grau01.3");

    type(m, series);
    ASSERT_EQ(m.run(runGrey2film), 0) << m.transcript();
    type(m, "bild\nV\n E\n");
    ASSERT_EQ(m.run(runCapture), 0) << m.transcript();
    const Tree after = treeOf(m);
    EXPECT_EQ(after.at("elsewhere/grau00.4").size(), 16384u);
    EXPECT_EQ(after.at("elsewhere/grau01.4").size(), 16384u);
    EXPECT_EQ(after.at("elsewhere/bild00.BMP").size(), 4158u);
    EXPECT_TRUE(sameBytes(after.at("elsewhere/a.3"), inputs[0]));
    EXPECT_TRUE(sameBytes(after.at("elsewhere/b.3"), inputs[1]));
}

TEST(Links, ThePlayerFindsAndPlaysFilesThroughLinks) {
    player_fixture::PlayerRun r;
    const Bytes frame = filmFrame(true, 6);
    r.put("frame.4", frame);
    r.put("picture.BMP", singlePicture(true, 7));
    fs::create_symlink("frame.4", r.m.pictureDir() + "/film00.4");
    fs::create_symlink("picture.BMP", r.m.pictureDir() + "/film00.BMP");
    EXPECT_EQ(r.play({"film", "j0"}, 2500), 0) << r.m.transcript();
    EXPECT_NE(r.m.transcript().find("grau"), std::string::npos);
    r.expectScreen(player_fixture::filmShown(frame, true), "film-through-a-link");
}

// A picture with another name (a hard link from outside the picture directory) is replaced by
// a new file under its name: the other name keeps its bytes, and the store ends as it does for
// a picture of one name.
TEST(Links, AHardLinkedPictureIsReplacedByANewFileAndItsOtherNameKeepsItsBytes) {
    struct Case {
        const char* row;
        Program program;
        std::string picture;
        std::string typed;
        std::string backup;  // where capture keeps the earlier picture
    };
    const Case cases[] = {
        {"capture's single picture", capture, "bild00.BMP", live + " E\n", "bild00.BMP.~1~"},
        {"capture's dither series", capture, "bild00.9", live + "9E\n", "bild00.9.~1~"},
        {"grey2bmp's output 00, after the overwrite question", grey2bmp, "grau00.BMP", "grau\nj\n",
         ""},
        {"grey2film's output 00", grey2film, "grau00.4", series, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::vector<File> inputs = {{"grau00.3", greySeries(false, 1)}};
        TestMachine reference;
        put(reference, inputs);
        type(reference, c.typed);
        ASSERT_EQ(reference.run(c.program.run), 0) << reference.transcript();

        TestMachine m;
        put(m, inputs);
        const Bytes earlier = noise(5000, 2);
        const std::string outside = m.rootDir() + "/outside.txt";
        writeFile(outside, earlier);
        fs::create_hard_link(outside, m.pictureDir() + "/" + c.picture);
        type(m, c.typed);
        ASSERT_EQ(m.run(c.program.run), 0) << m.transcript();

        Tree expected = treeOf(reference);
        expected["outside.txt"] = earlier;
        if (!c.backup.empty()) expected["bilder/" + c.backup] = earlier;
        EXPECT_EQ(treeOf(m), expected) << names(treeOf(m));
        EXPECT_EQ(fs::hard_link_count(outside), c.backup.empty() ? 1u : 2u);
    }
}

}  // namespace
