// File system faults met by each program: the stop it reports and what stays stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "piclib/dos_files.h"
#include "piclib/pc.h"
#include "player_fixture.h"
#include "reliability_fixture.h"
#include "tests/support.h"

using namespace reliability;

namespace {

enum class Fault {
    noPictureDirectory,
    mayNotBeWritten,  // the host refuses to open the file for writing (injected: tests run as root)
    fullDisk,         // the host refuses every write to the file: a file size limit of 0
    diskFullAfterWrites,  // the disk fills after the first writes to the file
    tooManyOpenFiles,     // the limit of open files is reached at the file, or from the start
};

struct FaultCase {
    const char* row;
    Program program;
    Fault fault;
    std::string file;  // the picture file that the fault hits; empty: every file
    std::string typed;
    int status;
    const char* operation;                    // of the run-time error report; nullptr: none
    std::string place;                        // how the report's place ends
    bool graphics;                            // still in graphics mode at the end
    std::vector<std::string> stored = {};     // written before the fault, as without it
    std::vector<std::string> notStored = {};  // not written at all
    int writesBeforeFull = 0;
    std::size_t keptBytes = 0;  // of the file the disk filled up in
};

// Pictures that lie in the directory before every run; no run may change them.
const std::vector<File>& earlierFiles() {
    static const std::vector<File> files = {
        {"grau00.3", greySeries(false, 1)},    {"grau01.3", greySeries(false, 2)},
        {"film00.4", filmFrame(false, 3)},     {"film01.4", filmFrame(false, 4)},
        {"alt00.BMP", singlePicture(true, 5)},
    };
    return files;
}

const Bytes oldContent = noise(1000, 6);

using FaultHook = std::function<int(const std::string&, pc::FileOp)>;

FaultHook at(const std::string& file, std::function<int(pc::FileOp)> fault) {
    return [file = "/" + file, fault](const std::string& hostPath, pc::FileOp op) mutable {
        return hostPath.ends_with(file) ? fault(op) : 0;
    };
}

bool opens(pc::FileOp op) {
    return op == pc::FileOp::open || op == pc::FileOp::create;
}

// The file that the fault needs: an old file that may not be written.
void prepareFiles(const TestMachine& m, const FaultCase& k) {
    const std::string path = m.pictureDir() + "/" + k.file;
    if (k.fault == Fault::mayNotBeWritten && !std::filesystem::exists(path)) {
        writeFile(path, oldContent);
    }
}

void installFault(TestMachine& m, const FaultCase& k, OpenFileLimit& limit, FileSizeLimit& size) {
    switch (k.fault) {
        case Fault::noPictureDirectory:
            break;
        case Fault::fullDisk:
            m.files().fault = at(k.file, [&size](pc::FileOp op) {
                if (opens(op)) size.lower();
                return 0;
            });
            break;
        case Fault::mayNotBeWritten:
            m.files().fault = at(k.file, [](pc::FileOp op) { return opens(op) ? 5 : 0; });
            break;
        case Fault::diskFullAfterWrites:
            m.files().fault = at(k.file, [writes = k.writesBeforeFull](pc::FileOp op) mutable {
                return op == pc::FileOp::write && writes-- <= 0 ? errorCode::shortWrite : 0;
            });
            break;
        case Fault::tooManyOpenFiles:
            if (k.file.empty()) {
                limit.lower();
            } else {
                m.files().fault = at(k.file, [&limit](pc::FileOp op) {
                    if (opens(op)) limit.lower();
                    return 0;
                });
            }
            break;
    }
}

// The faulted file afterwards: a file that may not be written is as it was, a file the full
// disk refused is empty, a file the disk filled up holds what went in before.
void expectFaultedFile(const Tree& before, const Tree& after, const Tree& withoutFault,
                       const FaultCase& k) {
    const std::string path = "bilder/" + k.file;
    switch (k.fault) {
        case Fault::noPictureDirectory:
            EXPECT_EQ(names(after), "work/ (0) ");  // nothing was created
            break;
        case Fault::mayNotBeWritten:
            ASSERT_TRUE(after.contains(path));
            EXPECT_TRUE(sameBytes(after.at(path), before.at(path)));
            break;
        case Fault::fullDisk:
            ASSERT_TRUE(after.contains(path));
            EXPECT_TRUE(after.at(path).empty());
            break;
        case Fault::diskFullAfterWrites:
            ASSERT_TRUE(after.contains(path));
            EXPECT_TRUE(sameBytes(after.at(path), firstBytes(withoutFault.at(path), k.keptBytes)));
            break;
        case Fault::tooManyOpenFiles:
            if (!k.file.empty()) {
                EXPECT_FALSE(after.contains(path));
            }
            break;
    }
}

// Runs the case and a run of the same input without the fault: every file of the faulted run
// but the one the fault hit is as the run without it left it. Returns the console transcript.
std::string expectFaultHandled(const FaultCase& k) {
    SCOPED_TRACE(std::string(k.program.name) + ": " + k.row);
    TestMachine reference;
    put(reference, earlierFiles());
    type(reference, k.typed);
    reference.run(k.program.run);
    const Tree withoutFault = treeOf(reference);

    TestMachine m(k.fault != Fault::noPictureDirectory);
    OpenFileLimit limit;
    FileSizeLimit size;
    if (k.fault != Fault::noPictureDirectory) put(m, earlierFiles());
    prepareFiles(m, k);
    const Tree before = treeOf(m);
    installFault(m, k, limit, size);
    type(m, k.typed);
    const int status = m.run(k.program.run);
    limit.restore();
    size.restore();

    EXPECT_EQ(status, k.status) << m.transcript();
    if (k.operation) {
        expectReport(m.transcript(), k.status, k.operation, k.place);
    } else {
        EXPECT_EQ(m.transcript().find("Runtime error"), std::string::npos) << m.transcript();
    }
    EXPECT_EQ(m.vga().graphicsOn, k.graphics);

    const Tree after = treeOf(m);
    expectFaultedFile(before, after, withoutFault, k);
    for (const auto& [path, bytes] : after) {
        if (path == "bilder/" + k.file) continue;
        EXPECT_TRUE(withoutFault.contains(path)) << path << " is new";
        if (withoutFault.contains(path)) {
            EXPECT_TRUE(sameBytes(bytes, withoutFault.at(path))) << path;
        }
    }
    for (const auto& [path, bytes] : before) {
        if (path == "bilder/" + k.file) continue;
        EXPECT_TRUE(after.contains(path)) << path << " is gone";
        if (after.contains(path)) {
            EXPECT_TRUE(sameBytes(after.at(path), bytes)) << path;
        }
    }
    for (const std::string& name : k.stored) EXPECT_TRUE(after.contains("bilder/" + name)) << name;
    for (const std::string& name : k.notStored)
        EXPECT_FALSE(after.contains("bilder/" + name)) << name;
    return m.transcript();
}

// capture's dialogue: the name and full frames. In the automatic mode every pass stores a
// picture, and each key that means nothing keeps the live view going for one more pass.
const std::string live = "bild\nV\n";
const std::string series = "grau\n\n";  // the converters' name and the Enter at the end
const std::string noFilm = "film\n\n";  // player's name and the Enter after "Keine Dateien"

constexpr std::size_t fullFrame = 4096;

TEST(Faults, CaptureStopsAtTheStoreThatFailsAndKeepsWhatItStoredBefore) {
    // clang-format off
    const FaultCase cases[] = {
        {"no picture directory, single picture", capture, Fault::noPictureDirectory, "",
         live + " ", 3, "storePicture", "..\\bilder\\bild00.BMP", true},
        {"no picture directory, grey series", capture, Fault::noPictureDirectory, "",
         live + "gJ", 3, "create", "..\\bilder\\bild00.3", true},
        {"no picture directory, dither series", capture, Fault::noPictureDirectory, "",
         live + "9", 3, "create", "..\\bilder\\bild00.9", true},
        {"no picture directory, automatic mode", capture, Fault::noPictureDirectory, "",
         live + "Ä", 3, "storePicture", "..\\bilder\\bild00.BMP", true},
        {"single picture may not be written", capture, Fault::mayNotBeWritten, "bild01.BMP",
         live + "  ", 5, "storePicture", "..\\bilder\\bild01.BMP", true, {"bild00.BMP"}},
        {"grey series may not be written", capture, Fault::mayNotBeWritten, "bild00.3",
         live + " gJ", 5, "create", "..\\bilder\\bild00.3", true, {"bild00.BMP"}},
        {"dither series may not be written", capture, Fault::mayNotBeWritten, "bild01.9",
         live + "gJ9", 5, "create", "..\\bilder\\bild01.9", true, {"bild00.3"}},
        {"full disk, single picture", capture, Fault::fullDisk, "bild01.BMP",
         live + "  ", 101, "storePicture", "..\\bilder\\bild01.BMP", true, {"bild00.BMP"}},
        {"full disk, grey series", capture, Fault::fullDisk, "bild01.3",
         live + "9gJ", 101, "writeFrame", "/bilder/bild01.3", true, {"bild00.9"}},
        {"full disk, dither series", capture, Fault::fullDisk, "bild00.9",
         live + " 9", 101, "writeFrame", "/bilder/bild00.9", true, {"bild00.BMP"}},
        {"disk full after four frames of a dither series", capture, Fault::diskFullAfterWrites,
         "bild00.9", live + " 9", 101, "writeFrame", "/bilder/bild00.9", true, {"bild00.BMP"},
         {}, 4, 4 * fullFrame},
        {"disk full after the header of the third automatic picture", capture,
         Fault::diskFullAfterWrites, "bild02.BMP", live + "Äxx", 101, "storePicture",
         "..\\bilder\\bild02.BMP", true, {"bild00.BMP", "bild01.BMP"}, {}, 1, 62},
        {"too many open files, single picture", capture, Fault::tooManyOpenFiles, "bild01.BMP",
         live + "  ", 4, "storePicture", "..\\bilder\\bild01.BMP", true, {"bild00.BMP"}},
        {"too many open files, grey series", capture, Fault::tooManyOpenFiles, "bild00.3",
         live + " gJ", 4, "create", "..\\bilder\\bild00.3", true, {"bild00.BMP"}},
    };
    // clang-format on
    for (const FaultCase& k : cases) expectFaultHandled(k);
}

// The series file 00 is opened in the dialogue, the outputs are written in graphics mode.
TEST(Faults, ConvertersStopAtTheOutputThatFailsAndKeepWhatTheyWroteBefore) {
    for (const Program& program : {grey2bmp, grey2film}) {
        const bool bmp = program.run == grey2bmp.run;
        const std::string out01 = bmp ? "grau01.BMP" : "grau01.4";
        const std::string out00 = bmp ? "grau00.BMP" : "grau00.4";
        const char* write = bmp ? "write" : "writeFrame";
        // clang-format off
        const FaultCase cases[] = {
            {"no picture directory", program, Fault::noPictureDirectory, "", series,
             3, "open", "..\\bilder\\grau00.3", false},
            {"series 00 may not be written", program, Fault::mayNotBeWritten, "grau00.3", series,
             5, "open", "..\\bilder\\grau00.3", false, {}, {out00}},
            {"series 01 may not be written: it counts as missing", program,
             Fault::mayNotBeWritten, "grau01.3", series, 0, nullptr, "", false, {out00}, {out01}},
            {"output 01 may not be written", program, Fault::mayNotBeWritten, out01, series,
             5, "create", "..\\bilder\\" + out01, true, {out00}},
            {"full disk at output 01", program, Fault::fullDisk, out01, series,
             101, write, "/bilder/" + out01, true, {out00}},
            {"disk full inside output 01", program, Fault::diskFullAfterWrites, out01, series,
             101, write, "/bilder/" + out01, true, {out00}, {}, bmp ? 1 : 2,
             bmp ? 118u : 2 * fullFrame},
            {"too many open files from the start", program, Fault::tooManyOpenFiles, "", series,
             4, "open", "..\\bilder\\grau00.3", false, {}, {out00}},
            {"too many open files at output 01", program, Fault::tooManyOpenFiles, out01, series,
             4, "create", "..\\bilder\\" + out01, true, {out00}},
        };
        // clang-format on
        for (const FaultCase& k : cases) expectFaultHandled(k);
    }
}

// An old picture that may not be written looks missing to the overwrite question, so the
// question is not asked; the create then stops with 5 and the old picture stays.
TEST(Faults, Grey2bmpOutputZeroThatMayNotBeWrittenIsNotAskedAboutAndStops) {
    expectFaultHandled({"output 00 exists and may not be written", grey2bmp, Fault::mayNotBeWritten,
                        "grau00.BMP", series, 5, "create", "..\\bilder\\grau00.BMP", true});
}

TEST(Faults, PlayerFindsNoFilesWhereNoneCanBeOpened) {
    const FaultCase cases[] = {
        {"no picture directory", player, Fault::noPictureDirectory, "", noFilm, 0, nullptr, "",
         false},
        {"film frame 00 may not be written", player, Fault::mayNotBeWritten, "film00.4", noFilm, 0,
         nullptr, "", false},
    };
    for (const FaultCase& k : cases) {
        EXPECT_TRUE(expectFaultHandled(k).ends_with("Keine Dateien gefunden \n")) << k.row;
    }
    // No descriptor left is no missing file: the look for the film stops with 4.
    expectFaultHandled({"too many open files", player, Fault::tooManyOpenFiles, "", noFilm, 4,
                        "open", "..\\bilder\\film00.BMP", false});
}

// A stop on the test machine unwinds the program, so every file it had open must close on the
// way out; thousands of stops in one process, at each write of both outputs in turn, leave no
// descriptor open behind them.
TEST(Faults, StopsInTheMiddleOfAWriteLeaveNoDescriptorOpen) {
    constexpr int writesOfARun = 8;  // four planes for each of the two outputs
    TestMachine m;
    put(m, {{"grau00.3", greySeries(true, 1)}, {"grau01.3", greySeries(true, 2)}});
    const std::set<int> before = support::openDescriptors();
    for (int stop = 0; stop < 3000; ++stop) {
        m.files().fault = [writes = stop % writesOfARun](const std::string&,
                                                         pc::FileOp op) mutable {
            return op == pc::FileOp::write && writes-- == 0 ? errorCode::shortWrite : 0;
        };
        m.typeLine("grau");  // the stop comes before the Enter at the end is read
        ASSERT_EQ(m.run(grey2film.run), errorCode::shortWrite) << "stop " << stop;
    }
    EXPECT_EQ(support::openDescriptors(), before);
}

// During the film a file that cannot be opened is a missing one: the pass ends before it, and
// the film goes on until a key.
TEST(Faults, PlayerEndsThePassAtAFileThatCannotBeOpened) {
    struct Case {
        const char* row;
        std::string file;
        bool tooManyOpenFiles;  // from this file on; else it may not be written
        bool secondShown;       // the pass reaches frame 01
    };
    // No descriptor left stops the film with 4 where a file that may not be written ends the
    // pass as a missing one.
    const Case cases[] = {
        {"film frame 01 may not be written", "film01.4", false, false},
        {"too many open files from film frame 01 on", "film01.4", true, false},
        {"single picture 00 may not be written: the film is played without a question",
         "film00.BMP", false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        player_fixture::PlayerRun r;
        OpenFileLimit limit;
        const Bytes frames[] = {filmFrame(true, 7), filmFrame(true, 8)};
        r.put("film00.4", frames[0]);
        r.put("film01.4", frames[1]);
        if (k.file == "film00.BMP") r.put("film00.BMP", singlePicture(true, 9));
        r.m.files().fault = at(k.file, [&limit, k](pc::FileOp op) {
            if (!opens(op)) return 0;
            if (!k.tooManyOpenFiles) return 5;
            limit.lower();
            return 0;
        });
        const int status = r.play({"film", "0"}, 2500);
        limit.restore();
        if (k.tooManyOpenFiles) {
            EXPECT_EQ(status, 4) << r.m.transcript();
            expectReport(r.m.transcript(), 4, "open", "..\\bilder\\" + k.file);
            continue;
        }
        EXPECT_EQ(status, 0) << r.m.transcript();
        r.expectScreen(player_fixture::filmShown(frames[k.secondShown ? 1 : 0], true),
                       "unopened-film-frame");
    }
}

}  // namespace
