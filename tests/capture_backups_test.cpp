// Numbered backups: the camera keeps every file an earlier run stored before replacing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/capture_state.h"
#include "capture/series.h"
#include "piclib/dos_files.h"
#include "piclib/pc.h"
#include "reliability_fixture.h"
#include "tests/capture_store_fixture.h"

using namespace reliability;  // the fixture's helpers; the camera's state is ::capture

namespace {

// Two single pictures, a grey series, a dither series and a second grey series.
constexpr std::string_view sessionKeys = "\nV\n  gj9gjE\n";
const std::vector<std::string> sessionFiles = {"bild00.BMP", "bild01.BMP", "bild00.3", "bild01.9",
                                               "bild02.3"};

std::string picture(const std::string& name) {
    return "bilder/" + name;
}

TEST(Backups, EachRunKeepsThePicturesOfTheRunsBeforeItInNumberedBackups) {
    TestMachine m;
    const std::vector<File> earlier = {
        {"bild00.BMP", singlePicture(false, 1)},
        {"bild01.BMP", singlePicture(true, 2)},
        {"bild00.3", greySeries(false, 3)},
        {"bild01.9", ditherSeries(false, 4)},
        {"bild02.3", greySeries(true, 5)},
        // Not stored by the session: left as they are, with no backup.
        {"bild02.BMP", singlePicture(false, 6)},
        {"bild00.4", filmFrame(false, 7)},
    };
    put(m, earlier);
    const Tree before = treeOf(m);

    type(m, sessionKeys);
    ASSERT_EQ(m.run(runCapture), 0) << m.transcript();
    const Tree first = treeOf(m);
    type(m, sessionKeys);
    ASSERT_EQ(m.run(runCapture), 0) << m.transcript();
    const Tree second = treeOf(m);

    Tree expected = before;
    for (const std::string& name : sessionFiles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(first.contains(picture(name + ".~1~")));
        EXPECT_TRUE(sameBytes(first.at(picture(name + ".~1~")), before.at(picture(name))));
        ASSERT_TRUE(second.contains(picture(name + ".~2~")));
        EXPECT_TRUE(sameBytes(second.at(picture(name + ".~2~")), first.at(picture(name))));
        expected[picture(name)] = second.at(picture(name));
        expected[picture(name + ".~1~")] = before.at(picture(name));
        expected[picture(name + ".~2~")] = first.at(picture(name));
    }
    EXPECT_EQ(second, expected) << names(second);
}

int storeOnePicture() {
    InitGraph();
    storeNextPicture(::capture.liveFrame, ::capture.singleCounter);
    return 0;
}

TEST(Backups, TakeTheNumberAboveTheHighestBackupOfTheirFile) {
    struct Case {
        const char* row;
        std::vector<std::string> lying;  // besides the picture itself
        std::string picture;             // the earlier picture, as it is named on the host
        std::string backup;
    };
    const Case cases[] = {
        {"none yet", {}, "bild00.BMP", "bild00.BMP.~1~"},
        {"two", {"bild00.BMP.~1~", "bild00.BMP.~2~"}, "bild00.BMP", "bild00.BMP.~3~"},
        {"a gap", {"bild00.BMP.~2~", "bild00.BMP.~17~"}, "bild00.BMP", "bild00.BMP.~18~"},
        {"lookalikes and others' backups",
         {"bild00.BMP.~x~", "bild00.BMP.~~", "bild00.BMP.~+4~", "bild00.BMP~5~", "bild00.BMP.~6",
          "bild01.BMP.~9~", "BILD00.BMP.~9~", "bild00.BMP.~99999999999999999999999~"},
         "bild00.BMP",
         "bild00.BMP.~1~"},
        {"the picture in another case", {"BILD00.BMP.~3~"}, "BILD00.BMP", "BILD00.BMP.~4~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TestMachine m;
        for (const std::string& name : c.lying) put(m, {{name, noise(10, 8)}});
        const Bytes earlier = singlePicture(false, 9);
        put(m, {{c.picture, earlier}});
        const Tree before = treeOf(m);
        stores_test::startCapture(100, 1.4L, false);
        ASSERT_EQ(m.run(storeOnePicture), 0) << m.transcript();

        Tree expected = before;
        expected[picture(c.backup)] = earlier;
        const Tree after = treeOf(m);
        expected[picture(c.picture)] = after.at(picture(c.picture));  // the new picture
        EXPECT_EQ(after, expected) << names(after);
    }
}

// A backup that cannot be made stops the store at its own place before the earlier file is
// touched, and leaves no backup cut short.
TEST(Backups, ABackupThatCannotBeWrittenStopsTheStoreAndKeepsTheEarlierFile) {
    struct Case {
        const char* row;
        std::string keys;
        std::string file;
        pc::FileOp failing;
        int status;
        const char* operation;
    };
    const Case cases[] = {
        {"single picture, the backup may not be created", "\nV\n ", "bild00.BMP",
         pc::FileOp::create, 5, "storePicture"},
        {"grey series, the disk is full", "\nV\ngj", "bild00.3", pc::FileOp::write, 101, "create"},
        {"dither series, the disk is full", "\nV\n9", "bild00.9", pc::FileOp::write, 101, "create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TestMachine m;
        put(m, {{c.file, noise(40000, 10)}});
        const Tree before = treeOf(m);
        m.files().fault = [&c](const std::string& hostPath, pc::FileOp op) {
            return hostPath.ends_with("/" + c.file + ".~1~") && op == c.failing ? c.status : 0;
        };
        type(m, c.keys);
        EXPECT_EQ(m.run(runCapture), c.status);
        expectReport(m.transcript(), c.status, c.operation, "..\\bilder\\" + c.file);
        EXPECT_EQ(treeOf(m), before);
    }
}

TEST(Backups, TheConvertersMakeNone) {
    TestMachine m;
    put(m, {{"grau00.3", greySeries(false, 11)},
            {"grau00.BMP", colourPicture(false, 12)},
            {"grau00.4", filmFrame(false, 13)}});
    type(m, "grau\nj\n");
    ASSERT_EQ(m.run(runGrey2bmp), 0) << m.transcript();
    type(m, "grau\n\n");
    ASSERT_EQ(m.run(runGrey2film), 0) << m.transcript();
    EXPECT_EQ(names(treeOf(m)),
              "bilder/ (0) bilder/grau00.3 (12288) bilder/grau00.4 (16384) "
              "bilder/grau00.BMP (16502) work/ (0) ");
}

}  // namespace
