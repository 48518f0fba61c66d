// The picture store on the test machine: names, frame reads, single pictures and every stop.
#include "piclib/picture_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "reliability_fixture.h"
#include "tests/support.h"

using pc::testing::TestMachine;

namespace {

using support::Bytes;
using support::readFile;
using support::writeFile;

// Marks bytes that no call has written. The value also occurs in pattern(), for example at index
// 243 (1701 mod 256), so the file tests compare whole buffers and do not search for it.
constexpr std::uint8_t untouched = 0xA5;
// Differs from every count expected here (0, 100, 2048, 4096), so a call that leaves its count
// unset shows.
constexpr std::uint16_t noCount = 777;

// No byte value repeats at a distance of a frame or a header, so a shifted read shows.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    // The product alone repeats every 256 bytes, which would make all frames equal. The quotient
    // breaks that: 2048 bytes further on it has grown by 8 or 9, so the byte differs.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// What the store reads into and writes from; every byte untouched, and no count, at first.
struct Buffers {
    // One row per frame of a read. readFrames is handed the first row only and must step by whole
    // rows, even for half frames, which fill just the front of each row.
    alignas(16) std::uint8_t frames[9][frameBufferSize];
    alignas(16) Frame frame;
    std::array<std::uint8_t, colourHeaderSize> header;
    std::uint16_t bytesRead = noCount;

    Buffers() { fillUntouched(); }
    // Also called between reads that share one set of buffers, so marks left by an earlier run
    // cannot pass for the result of the next.
    void fillUntouched() {
        for (auto& buffer : frames) std::fill(std::begin(buffer), std::end(buffer), untouched);
        std::fill(std::begin(frame), std::end(frame), untouched);
        header.fill(untouched);
        bytesRead = noCount;
    }
};

std::function<int()> readHeader(Buffers& b) {
    // Holds the buffers by reference: they must outlive the returned program, and the header is
    // still there to compare once the run has ended.
    return [&b] {
        readBmpHeader("bild00", b.header.data());
        return 0;
    };
}

TEST(SequenceText, HasAtLeastTwoDigits) {
    const std::pair<long, std::string> cases[] = {
        {0, "00"},  {5, "05"},    {9, "09"},    {10, "10"},
        {99, "99"}, {100, "100"}, {123, "123"}, {32767, "32767"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(sequenceText(number), text) << number;
}

// A run's path is written anew in its number only: a shorter number after a longer one leaves
// none of the longer one's digits behind.
TEST(RunPath, IsThePictureDirectoryNameNumberAndExtension) {
    RunPath path("film", PictureKind::filmFrame);
    // The order matters: 05 written over 32768 would leave 768 behind if the old end were not cut
    // off, and 99 after 100 would leave a 0.
    for (const long number : {0L, 9L, 10L, 32768L, 5L, 100L, 99L}) {
        EXPECT_EQ(path.of(number), picturePath("film" + sequenceText(number) + ".4")) << number;
    }
}

TEST(ReadFrames, FillsEachBufferFromItsPartOfTheFileAndCountsTheLastRead) {
    struct Case {
        std::size_t fileSize;
        bool halfFrame;
        int frameCount;
        std::uint16_t bytesRead;
    };
    // The expected count is what remains for the last frame. 14336 bytes less three full frames of
    // 4096 leave 2048 for the fourth; with 4096 bytes the first frame takes everything and the
    // third read gets 0.
    const Case cases[] = {
        {14336, false, 4, 2048},  // three and a half frames
        {6144, true, 3, 2048},   {12288, false, 3, 4096},
        {4096, false, 3, 0},     // the count of the last read alone, not the sum
        {20000, true, 4, 2048},  // a longer file gives frames from its start
        {36864, false, 9, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSize << " bytes, half " << c.halfFrame << ", "
                                        << c.frameCount << " frames");
        TestMachine m;
        const Bytes file = pattern(c.fileSize);
        writeFile(m.pictureDir() + "/serie00.3", file);
        Buffers b;
        // A run gives back the program's own return value, or the error code if it was stopped, so
        // 0 means that readFrames returned.
        ASSERT_EQ(m.run([&] {
            readFrames("serie00.3", b.frames[0], b.bytesRead, c.halfFrame, c.frameCount);
            return 0;
        }),
                  0);
        EXPECT_EQ(b.bytesRead, c.bytesRead);
        const std::size_t size = frameSize(c.halfFrame);
        for (std::size_t i = 0; i < std::size(b.frames); ++i) {
            // Held to the file size, because the subtraction below is unsigned and would wrap. For
            // 4096 bytes and frame 2, the start 8192 becomes 4096 and nothing is left to read.
            const std::size_t start = std::min(i * size, c.fileSize);
            // Buffers from frameCount on expect no bytes at all. All nine are compared, so a write
            // into a buffer that was not asked for shows.
            const std::size_t fromFile =
                i < std::size_t(c.frameCount) ? std::min(size, c.fileSize - start) : 0;
            // Starts as an untouched buffer, so the bytes behind a short or half frame must have
            // kept their value too.
            Bytes expected(frameBufferSize, untouched);
            std::copy_n(file.begin() + long(start), fromFile, expected.begin());
            EXPECT_EQ(Bytes(std::begin(b.frames[i]), std::end(b.frames[i])), expected)
                << "buffer " << i;
        }
    }
}

TEST(ReadFrames, MissingFileChangesNoBuffer) {
    TestMachine m;
    Buffers b;
    ASSERT_EQ(m.run([&] {
        readFrames("fehlt00.3", b.frames[0], b.bytesRead, false, 4);
        return 0;
    }),
              0);
    // The count is set to 0 rather than left at noCount; callers recognise a missing file by this,
    // as the run itself goes on.
    EXPECT_EQ(b.bytesRead, 0);
    for (const auto& buffer : b.frames) {
        EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer),
                                [](std::uint8_t byte) { return byte == untouched; }));
    }
}

// A count beyond the nine buffers would write past them.
TEST(ReadFrames, MoreThanNineFramesAreOutOfRange) {
    TestMachine m;
    // Ten full frames of 4096 bytes, so the file could serve the whole request and only the count
    // can cause the stop.
    writeFile(m.pictureDir() + "/serie00.9", pattern(40960));
    Buffers b;
    EXPECT_EQ(m.run([&] {
        readFrames("serie00.9", b.frames[0], b.bytesRead, false, 10);
        return 0;
    }),
              201);
    EXPECT_EQ(m.transcript(), "Runtime error 201 at readFrames ..\\bilder\\serie00.9.\n");
    // The range is checked before the first read: not even the frames that would fit are filled.
    EXPECT_EQ(b.frames[0][0], untouched);
}

TEST(StorePicture, WritesHeaderAndFrameAndShowsTheName) {
    const Bytes picture = pattern(frameBufferSize);
    for (const bool halfFrame : {false, true}) {
        SCOPED_TRACE(halfFrame ? "half frame" : "full frame");
        TestMachine m;
        // Longer than either picture, so a store that wrote over the old file without cutting it
        // would leave a tail and fail the size check.
        writeFile(m.pictureDir() + "/bild07.BMP", pattern(20000));  // replaced, not kept
        Buffers b;
        std::copy(picture.begin(), picture.end(), b.frame);
        ASSERT_EQ(m.run([&] {
            // storePicture draws the name on the status line, so graphics mode has to be on before
            // it is called.
            InitGraph();
            storePicture(b.frame, "bild07", halfFrame);
            return 0;
        }),
                  0);
        const auto& mono = monoBmpHeader(halfFrame);
        Bytes expected(mono.begin(), mono.end());
        expected.insert(expected.end(), picture.begin(), picture.begin() + frameSize(halfFrame));
        const Bytes file = readFile(m.pictureDir() + "/bild07.BMP");
        // The header takes 62 bytes: 62 + 4096 = 4158 for a full frame and 62 + 2048 = 2110 for a
        // half frame.
        EXPECT_EQ(file.size(), halfFrame ? 2110u : 4158u);
        EXPECT_EQ(file, expected);

        // A second machine shows the name and does nothing else. Equal video planes prove both
        // that the name appears and that storing draws nothing besides it.
        TestMachine reference;
        ASSERT_EQ(reference.run([] {
            InitGraph();
            showStatus("bild07");
            return 0;
        }),
                  0);
        EXPECT_TRUE(m.vga().planes == reference.vga().planes) << "the status line shows the name";
    }
}

TEST(ReadPicture, SkipsTheHeaderAndCountsTheFrameBytes) {
    struct Case {
        std::size_t fileSize;
        bool halfFrame;
        std::uint16_t bytesRead;
    };
    // The count leaves out the 62 header bytes: 162 gives 100, and 40 ends inside the header and
    // gives 0. A half-frame read stops at 2048 even when the file holds a full frame.
    const Case cases[] = {
        {4158, false, 4096}, {2110, true, 2048},
        {4158, true, 2048},  {162, false, 100},  // a short file is no error
        {40, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSize << " bytes, half " << c.halfFrame);
        TestMachine m;
        const Bytes file = pattern(c.fileSize);
        writeFile(m.pictureDir() + "/bild00.BMP", file);
        Buffers b;
        ASSERT_EQ(m.run([&] {
            readPicture("bild00", b.frame, b.bytesRead, c.halfFrame);
            return 0;
        }),
                  0);
        EXPECT_EQ(b.bytesRead, c.bytesRead);
        Bytes expected(frameBufferSize, untouched);
        // For the 40-byte file, an iterator 62 bytes in would lie past the end of the data, which
        // is undefined even when nothing is copied.
        if (c.fileSize > monoHeaderSize) {
            std::copy_n(file.begin() + monoHeaderSize, c.bytesRead, expected.begin());
        }
        EXPECT_EQ(Bytes(std::begin(b.frame), std::end(b.frame)), expected);
    }
}

TEST(ReadBmpHeader, ReadsTheColourHeaderLengthOrStops) {
    TestMachine m;
    const Bytes file = pattern(colourHeaderSize);
    writeFile(m.pictureDir() + "/bild00.BMP", file);
    Buffers b;
    ASSERT_EQ(m.run(readHeader(b)), 0);
    EXPECT_EQ(Bytes(b.header.begin(), b.header.end()), file);

    // One byte short is enough to stop the run, whereas readPicture takes a short file and merely
    // reports a lower count.
    writeFile(m.pictureDir() + "/bild00.BMP", pattern(colourHeaderSize - 1));
    EXPECT_EQ(m.run(readHeader(b)), 100);
    EXPECT_EQ(m.transcript(), "Runtime error 100 at readBmpHeader ..\\bilder\\bild00.BMP.\n");
}

TEST(FileExists, OpensAndClosesAgain) {
    TestMachine m;
    writeFile(m.pictureDir() + "/serie00.3", pattern(10));
    // Compared again after one successful and one failed look, so a handle left open by either
    // shows.
    const std::set<int> openBefore = support::openDescriptors();
    bool exists = false;
    ASSERT_EQ(m.run([&] {
        exists = fileExists("serie00.3");
        return 0;
    }),
              0);
    EXPECT_TRUE(exists);
    ASSERT_EQ(m.run([&] {
        exists = fileExists("serie01.3");
        return 0;
    }),
              0);
    EXPECT_FALSE(exists);
    EXPECT_EQ(support::openDescriptors(), openBefore);
}

// Pictures from DOS carry upper-case names; the programs ask for them in the user's case.
TEST(OldPictures, UpperCaseNamesAreFound) {
    TestMachine m;
    const Bytes series = pattern(6144);
    writeFile(m.pictureDir() + "/BILD00.3", series);
    writeFile(m.pictureDir() + "/BILD00.BMP", pattern(2110));
    Buffers b;
    bool exists = false;
    ASSERT_EQ(m.run([&] {
        exists = fileExists("bild00.3");
        readFrames("bild00.3", b.frames[0], b.bytesRead, true, 3);
        readPicture("Bild00", b.frame, b.bytesRead, true);
        return 0;
    }),
              0);
    EXPECT_TRUE(exists);
    // Byte 4096 opens the third half frame (2 * 2048), so this shows that the reads went on
    // through the series.
    EXPECT_EQ(b.frames[2][0], series[4096]);
    // readPicture ran last and replaced the count of readFrames: 2110 - 62 = 2048.
    EXPECT_EQ(b.bytesRead, 2048);
}

// A program and the way its run must end: the status and the exact transcript, which is empty when
// nothing may be reported.
struct Stop {
    const char* what;
    std::function<int()> program;
    int status;
    std::string report;
};

// The programs run in order on the same machine, so files made by one are there for the next. Only
// the transcript is cleared, which lets each report be compared whole.
void checkStops(TestMachine& m, const std::vector<Stop>& stops) {
    for (const Stop& stop : stops) {
        m.clearTranscript();
        EXPECT_EQ(m.run(stop.program), stop.status) << stop.what;
        EXPECT_EQ(m.transcript(), stop.report) << stop.what;
    }
}

// Every probe sees a missing file, whatever the cause; every checked operation stops.
std::function<int()> probeAll(Buffers& b) {
    // Returns 1 as soon as a probe sees or changes something; checkStops then reports a status
    // other than the expected 0.
    return [&b] {
        b.fillUntouched();
        if (fileExists("bild00.3")) return 1;
        readFrames("bild00.3", b.frames[0], b.bytesRead, false, 3);
        if (b.bytesRead != 0 || b.frames[0][0] != untouched) return 1;
        // Without this reset, the 0 left by readFrames would hide a readPicture that never sets
        // its count.
        b.bytesRead = noCount;
        readPicture("bild00", b.frame, b.bytesRead, false);
        return b.bytesRead != 0 || b.frame[0] != untouched ? 1 : 0;
    };
}

// Running out of descriptors stops a probe's open, as it would stop a checked open: a missing
// file would end a run with 0 at a file that is there.
std::vector<Stop> probeStops(Buffers& b, int code) {
    char report[64];
    // Ends at the dot so that each entry adds its own extension. The code is padded to three
    // digits, 4 becoming 004, and the 43 characters fit the buffer.
    std::snprintf(report, sizeof report, "Runtime error %03d at open ..\\bilder\\bild00.", code);
    const std::string at = report;
    return {
        {"fileExists", [] { return fileExists("bild00.3") ? 1 : 0; }, code, at + "3.\n"},
        {"readFrames",
         [&b] {
             readFrames("bild00.3", b.frames[0], b.bytesRead, false, 3);
             return 0;
         },
         code, at + "3.\n"},
        {"readPicture",
         [&b] {
             readPicture("bild00", b.frame, b.bytesRead, false);
             return 0;
         },
         code, at + "BMP.\n"},
    };
}

std::function<int()> storeFirstPicture(Buffers& b) {
    return [&b] {
        InitGraph();
        storePicture(b.frame, "bild00", false);
        return 0;
    };
}

// Returns 0 only if openChecked comes back, so any other status in the tables is the code of the
// stop.
int openSeries() {
    pc::DosFile file;
    openChecked("bild00.3", file);
    return 0;
}

int createSeries() {
    pc::DosFile file;
    createChecked("bild00.3", file);
    return 0;
}

// A file that may not be written cannot be opened at all, since every open asks for writing.
// The tests run as root, so the host's refusal is injected.
TEST(UnwritableFile, CountsAsMissingAndStopsACheckedOpenWith5) {
    TestMachine m;
    writeFile(m.pictureDir() + "/bild00.3", pattern(12288));
    writeFile(m.pictureDir() + "/bild00.BMP", pattern(4158));
    // The hook is asked before file operations: an error code makes the operation fail with it,
    // and 0 lets it go ahead.
    m.files().fault = [](const std::string& path, pc::FileOp op) {
        const bool ours = path.ends_with("/bild00.3") || path.ends_with("/bild00.BMP");
        return ours && op == pc::FileOp::open ? errorCode::accessDenied : 0;
    };
    Buffers b;
    checkStops(m, {
                      {"probes", probeAll(b), 0, ""},
                      {"open", openSeries, 5, "Runtime error 005 at open ..\\bilder\\bild00.3.\n"},
                      {"header", readHeader(b), 5,
                       "Runtime error 005 at readBmpHeader ..\\bilder\\bild00.BMP.\n"},
                  });
}

TEST(NoPictureDirectory, ProbesSeeNothingAndTheFirstStoreStopsWith3) {
    // The argument leaves out the picture directory, so even creating a file fails with 3, while
    // the probes take the same error for a missing file.
    TestMachine m(false);
    Buffers b;
    checkStops(
        m, {
               {"probes", probeAll(b), 0, ""},
               {"store", storeFirstPicture(b), 3,
                "Runtime error 003 at storePicture ..\\bilder\\bild00.BMP.\n"},
               {"create", createSeries, 3, "Runtime error 003 at create ..\\bilder\\bild00.3.\n"},
               {"open", openSeries, 3, "Runtime error 003 at open ..\\bilder\\bild00.3.\n"},
               {"header", readHeader(b), 3,
                "Runtime error 003 at readBmpHeader ..\\bilder\\bild00.BMP.\n"},
           });
}

TEST(MissingFile, StopsACheckedOpenWith2) {
    TestMachine m;
    Buffers b;
    checkStops(m, {
                      {"open", openSeries, 2, "Runtime error 002 at open ..\\bilder\\bild00.3.\n"},
                      {"header", readHeader(b), 2,
                       "Runtime error 002 at readBmpHeader ..\\bilder\\bild00.BMP.\n"},
                  });
}

TEST(FullDisk, StopsWith101) {
    TestMachine m;
    reliability::FileSizeLimit full;
    // Lowered once the machine is set up. The limit is declared after the machine and is therefore
    // destroyed before it.
    full.lower();
    Buffers b;
    checkStops(m, {{"store", storeFirstPicture(b), 101,
                    "Runtime error 101 at storePicture ..\\bilder\\bild00.BMP.\n"}});
}

// The disk fills after the given number of writes.
std::function<int(const std::string&, pc::FileOp)> diskFullAfter(int writes) {
    return [writes](const std::string&, pc::FileOp op) mutable {
        // The count falls only on writes, because the operation is tested first. With 1, the first
        // write passes and the second fails; the count is then negative, so later writes would
        // pass again.
        return op == pc::FileOp::write && writes-- == 0 ? errorCode::shortWrite : 0;
    };
}

std::function<int()> storeSeries(Buffers& b) {
    return [&b] {
        pc::DosFile file;
        createChecked("bild00.3", file);
        // The frames go out one write each, so a disk full after two writes stops the run at the
        // third and closeChecked is never reached.
        for (int i = 0; i < 3; ++i) writeFrame(b.frames[i], file, false);
        closeChecked(file);
        return 0;
    };
}

TEST(FullDisk, LeavesTheFileAsFarAsItWasWritten) {
    TestMachine m;
    Buffers b;
    m.files().fault = diskFullAfter(1);
    checkStops(m, {{"store", storeFirstPicture(b), 101,
                    "Runtime error 101 at storePicture ..\\bilder\\bild00.BMP.\n"}});
    const auto& mono = monoBmpHeader(false);
    // The header is the first write and the frame the second, so exactly the header is left in the
    // file.
    EXPECT_EQ(readFile(m.pictureDir() + "/bild00.BMP"), Bytes(mono.begin(), mono.end()));

    // A fresh hook is needed, since the count in the previous one is used up.
    m.files().fault = diskFullAfter(2);
    // writeFrame is given the open file and no name, so its report carries the host path instead
    // of the DOS path seen in the other reports.
    checkStops(
        m, {{"series", storeSeries(b), 101,
             "Runtime error 101 at writeFrame " + m.rootDir() + "/work/../bilder/bild00.3.\n"}});
    EXPECT_EQ(readFile(m.pictureDir() + "/bild00.3"), Bytes(2 * frameBufferSize, untouched));
}

TEST(TooManyOpenFiles, StopsEveryProbeAndStoreWith4) {
    TestMachine m;
    // Both files exist, so a probe that answered "missing" here would be wrong; it has to stop.
    writeFile(m.pictureDir() + "/bild00.3", pattern(12288));
    writeFile(m.pictureDir() + "/bild00.BMP", pattern(4158));
    // The undefined-behaviour sanitizer needs file handles to check a device's type the first
    // time it is called; a stop run first lets it do so while handles are still free.
    m.run([]() -> int {
        InitGraph();
        // Does not return, so the lambda needs its declared int result and no return statement.
        // The report it leaves is cleared by checkStops.
        runtimeError(4, "warm-up");
    });
    reliability::OpenFileLimit limit;
    // Has to follow the file writes and the warm-up run, which need free handles themselves.
    limit.lower();
    Buffers b;
    checkStops(m, probeStops(b, 4));
    // Here the report names storePicture itself, while the probes above are reported at open.
    checkStops(m, {
                      {"store", storeFirstPicture(b), 4,
                       "Runtime error 004 at storePicture ..\\bilder\\bild00.BMP.\n"},
                  });
}

}  // namespace
