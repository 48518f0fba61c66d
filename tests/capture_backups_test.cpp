// Numbered backups: the camera keeps every file an earlier run stored before replacing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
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

std::string shownPath(const TestMachine& m, const std::string& file) {
    return std::filesystem::path(m.pictureDir() + "/" + file).lexically_normal().string();
}

std::string keptLine(const TestMachine& m, const std::string& backup) {
    return "earlier pictures are kept beside the new ones as NAME.~N~, the first as " +
           shownPath(m, backup) + "\n";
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
    EXPECT_EQ(m.standardError(), keptLine(m, "bild00.BMP.~1~"));
    type(m, sessionKeys);
    ASSERT_EQ(m.run(runCapture), 0) << m.transcript();
    const Tree second = treeOf(m);
    EXPECT_EQ(m.standardError(), keptLine(m, "bild00.BMP.~1~") + keptLine(m, "bild00.BMP.~2~"));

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

// What a session leaves that a user sees or keeps, backups aside.
struct Outcome {
    int status = 0;
    std::string transcript;
    std::vector<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> tones;
    pc::VgaScreen screen;
    Tree files;
};

Outcome outcomeOf(TestMachine& m, int status) {
    Outcome outcome{status, m.transcript(), {}, m.vga(), {}};
    for (const auto& tone : m.tones())
        outcome.tones.emplace_back(tone.toneHz, tone.startMs, tone.durationMs);
    for (const auto& [path, bytes] : treeOf(m)) {
        if (!path.ends_with("~")) outcome.files[path] = bytes;
    }
    return outcome;
}

void expectSameOutcome(const Outcome& actual, const Outcome& expected) {
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.transcript, expected.transcript);
    EXPECT_EQ(actual.tones, expected.tones);
    EXPECT_TRUE(actual.screen.planes == expected.screen.planes);
    EXPECT_EQ(actual.files, expected.files) << names(actual.files);
}

// The session as it goes where no earlier file lies under the store's name, which is how it
// goes without backups too: a replaced file holds exactly what a new one would.
Outcome withoutEarlierFile(std::string_view keys) {
    TestMachine m;
    type(m, keys);
    const int status = m.run(runCapture);
    EXPECT_EQ(m.standardError(), "");
    return outcomeOf(m, status);
}

std::string notKeptLine(const TestMachine& m, const std::string& file, const std::string& reason) {
    return "the earlier picture " + shownPath(m, file) +
           " could not be kept, only replaced: " + reason + "\n";
}

struct Store {
    const char* keys;
    const char* file;
};
const Store stores[] = {
    {"\nV\n E\n", "bild00.BMP"},
    {"\nV\ngjE\n", "bild00.3"},
    {"\nV\n9E\n", "bild00.9"},
};

// A store with a backup ends as it would without backups; where the folder or the disk has no
// room for the backup beside the new picture, one line on standard error says why the earlier
// picture is gone. The backup is taken by renaming the earlier file, which needs no room of its
// own, so the disk that is too small is the fault that fails the new picture's writes while
// the backup holds the earlier one's bytes.
TEST(Backups, ABackupLeavesTheStoreAsItIsWithoutBackups) {
    struct Fault {
        const char* row;
        std::function<int(const TestMachine&, const std::string& file, const std::string& path,
                          pc::FileOp op)>
            fails;
        std::string reason;            // why the earlier picture is not kept; none where it is
        std::string lyingBackup = {};  // the highest backup there
    };
    constexpr auto noFault = [](const TestMachine&, const std::string&, const std::string&,
                                pc::FileOp) { return 0; };
    const Fault faults[] = {
        {"room for both", noFault, ""},
        {"the folder takes no new name",
         [](const TestMachine&, const std::string& file, const std::string& path, pc::FileOp op) {
             return path.ends_with("/" + file + ".~1~") && op == pc::FileOp::create ? 5 : 0;
         },
         "Permission denied"},
        {"room for the new picture only in place of the earlier one",
         [](const TestMachine& m, const std::string& file, const std::string& path, pc::FileOp op) {
             const bool backupThere = std::filesystem::exists(m.pictureDir() + "/" + file + ".~1~");
             return path.ends_with("/" + file) && op == pc::FileOp::write && backupThere ? 101 : 0;
         },
         "No space left on device"},
        {"the backup numbers are used up", noFault, "no backup number is left above ",
         ".~18446744073709551615~"},
    };
    for (const Store& store : stores) {
        const Outcome expected = withoutEarlierFile(store.keys);
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(store.file) + ": " + fault.row);
            TestMachine m;
            const Bytes earlier = noise(40000, 10);
            put(m, {{store.file, earlier}});
            std::string reason = fault.reason;
            if (!fault.lyingBackup.empty()) {
                put(m, {{std::string(store.file) + fault.lyingBackup, noise(10, 11)}});
                reason += store.file + fault.lyingBackup;
            }
            m.files().fault = [&](const std::string& path, pc::FileOp op) {
                return fault.fails(m, store.file, path, op);
            };
            type(m, store.keys);
            const int status = m.run(runCapture);
            expectSameOutcome(outcomeOf(m, status), expected);
            Tree files = treeOf(m);
            if (!fault.lyingBackup.empty()) {
                files.erase("bilder/" + std::string(store.file) + fault.lyingBackup);
            }
            const std::string backup = std::string(store.file) + ".~1~";
            if (fault.reason.empty()) {
                EXPECT_TRUE(files.contains("bilder/" + backup) &&
                            sameBytes(files.at("bilder/" + backup), earlier));
                files.erase("bilder/" + backup);
                EXPECT_EQ(m.standardError(), keptLine(m, backup));
            } else {
                EXPECT_EQ(m.standardError(), notKeptLine(m, store.file, reason));
            }
            EXPECT_EQ(names(files), names(expected.files));
        }
    }
}

// A picture directory that may be read but not added to, with pictures that may be written:
// every store replaces its picture in place, as without backups. Root may add to any folder,
// so there the session runs as another user.
TEST(Backups, AReadOnlyPictureDirectoryGetsItsPicturesReplacedInPlace) {
    const std::string keys = "\nV\n gj9E\n";
    const std::vector<std::string> stored = {"bild00.BMP", "bild00.3", "bild01.9"};
    const Outcome expected = withoutEarlierFile(keys);
    TestMachine m;
    for (const std::string& file : stored) put(m, {{file, noise(5000, 20)}});
    namespace fs = std::filesystem;
    const auto mode = [](unsigned bits) { return static_cast<fs::perms>(bits); };
    for (const std::string& file : stored) fs::permissions(m.pictureDir() + "/" + file, mode(0666));
    fs::permissions(m.rootDir(), mode(0711));
    fs::permissions(m.rootDir() + "/work", mode(0711));
    fs::permissions(m.pictureDir(), mode(0555));
    const auto storeAll = [&](std::string& text) {
        if (::access(m.pictureDir().c_str(), X_OK) != 0) {
            text = "SKIP: the user nobody cannot reach the test folder (see TMPDIR)";
            return 0;
        }
        if (::access(m.pictureDir().c_str(), W_OK) == 0) {
            text = "SKIP: this user may add to a folder without write permission";
            return 0;
        }
        type(m, keys);
        const int status = m.run(runCapture);
        text = m.standardError() + '\0' + m.transcript();
        return status;
    };
    support::UnprivilegedRun session;
    if (::geteuid() == 0) {
        session = support::asNobody(m.rootDir(), storeAll);
    } else {
        session.status = storeAll(session.text);
    }
    fs::permissions(m.pictureDir(), fs::perms::owner_all);
    if (session.text.starts_with("SKIP: ")) GTEST_SKIP() << session.text.substr(6);
    if (session.status == 99 && session.text.empty())
        GTEST_SKIP() << "cannot become the user nobody in the test folder (see TMPDIR)";
    const auto split = session.text.find('\0');
    ASSERT_NE(split, std::string::npos) << "status " << session.status << ": " << session.text;
    EXPECT_EQ(session.status, expected.status);
    EXPECT_EQ(session.text.substr(split + 1), expected.transcript);
    EXPECT_EQ(treeOf(m), expected.files) << names(treeOf(m));
    std::string lines;
    for (const std::string& file : stored) lines += notKeptLine(m, file, "Permission denied");
    EXPECT_EQ(session.text.substr(0, split), lines);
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
