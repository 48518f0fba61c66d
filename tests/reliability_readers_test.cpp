// Every reader of the programs given files that are empty, short, oversized or of another kind.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "player_fixture.h"
#include "reliability_fixture.h"

using namespace reliability;

namespace {

constexpr std::size_t seriesBufferBytes = 3 * frameBufferSize;

// The series buffer after a file is read into it: frameSize bytes of the file for each frame,
// 4096 bytes apart; what the file lacks keeps the buffer's earlier bytes.
Bytes afterReading(Bytes buffer, const Bytes& file, bool halfFrame) {
    const std::size_t size = frameSize(halfFrame);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < size && i * size + j < file.size(); ++j) {
            buffer[i * frameBufferSize + j] = file[i * size + j];
        }
    }
    return buffer;
}

// What each converter writes for a series buffer, through its own conversion, which its tests
// check against the grey rule; here only what reached the buffer is in question.
Bytes filmFrameOf(const Bytes& series, bool halfFrame) {
    static std::uint8_t planes[4 * frameBufferSize];
    seriesToPlanes(series.data(), planes, halfFrame);
    Bytes file;
    for (int p = 0; p < 4; ++p) {
        file.insert(file.end(), planes + p * frameBufferSize,
                    planes + p * frameBufferSize + frameSize(halfFrame));
    }
    return file;
}

Bytes colourPictureOf(const Bytes& series, bool halfFrame) {
    static std::uint8_t pixels[colourPictureSize(false)];
    seriesToNibbles(series.data(), pixels, halfFrame);
    const auto& header = colourBmpHeader(halfFrame);
    return joined(Bytes(header.begin(), header.end()),
                  Bytes(pixels, pixels + colourPictureSize(halfFrame)));
}

struct Converter {
    Program program;
    std::string extension;
    Bytes (*output)(const Bytes& series, bool halfFrame);
};
const Converter converters[] = {{grey2bmp, ".BMP", colourPictureOf},
                                {grey2film, ".4", filmFrameOf}};

struct SeriesFile {
    const char* kind;
    Bytes bytes;
    bool halfFrame;  // the mode of the run when this is series 00
};

// Converts the given series 00 and 01 and checks what each output was made of.
void expectConverted(const Converter& c, const Bytes& first, const Bytes* second, bool halfFrame) {
    TestMachine m;
    put(m, {{"grau00.3", first}});
    if (second) put(m, {{"grau01.3", *second}});
    type(m, "grau\n\n");
    EXPECT_EQ(m.run(c.program.run), 0) << m.transcript();
    const Bytes buffer00 = afterReading(Bytes(seriesBufferBytes), first, halfFrame);
    EXPECT_TRUE(sameBytes(readFile(m.pictureDir() + "/grau00" + c.extension),
                          c.output(buffer00, halfFrame)));
    if (second) {
        const Bytes buffer01 = afterReading(buffer00, *second, halfFrame);
        EXPECT_TRUE(sameBytes(readFile(m.pictureDir() + "/grau01" + c.extension),
                              c.output(buffer01, halfFrame)));
    }
    EXPECT_TRUE(sameBytes(readFile(m.pictureDir() + "/grau00.3"), first));
}

// Only exactly three half frames make a half run; whatever NAME00.3 lacks stays zero.
TEST(SeriesReaders, ModeAndFramesOfTheFirstSeriesWhateverItHolds) {
    const SeriesFile cases[] = {
        {"empty", {}, false},
        {"one byte", noise(1, 1), false},
        {"one byte short of a half frame", noise(2047, 2), false},
        {"one byte short of a half series", noise(6143, 3), false},
        {"half series", greySeries(true, 4), true},
        {"one byte more than a half series", noise(6145, 5), false},
        {"one byte short of a full series", noise(12287, 6), false},
        {"full series", greySeries(false, 7), false},
        {"oversized", noise(100000, 8), false},
        {"half film frame", filmFrame(true, 9), false},
        {"full film frame", filmFrame(false, 10), false},
        {"half single picture", singlePicture(true, 11), false},
        {"16-colour picture", colourPicture(false, 12), false},
        {"dither series", ditherSeries(true, 13), false},
    };
    for (const Converter& c : converters) {
        for (const SeriesFile& k : cases) {
            SCOPED_TRACE(std::string(c.program.name) + ", series 00: " + k.kind);
            expectConverted(c, k.bytes, nullptr, k.halfFrame);
        }
    }
}

// A later series is read in the mode of the first; what it lacks keeps the previous series.
TEST(SeriesReaders, LaterSeriesAreReadAsTheyLie) {
    for (const bool half : {false, true}) {
        const std::size_t size = frameSize(half);
        const SeriesFile cases[] = {
            {"empty", {}, half},
            {"one byte", noise(1, 21), half},
            {"one byte short of a frame", noise(size - 1, 22), half},
            {"one byte short of a series", noise(3 * size - 1, 23), half},
            {"one byte more than a series", noise(3 * size + 1, 24), half},
            {"oversized", noise(10 * size, 25), half},
            {"series of the other mode", greySeries(!half, 26), half},
            {"film frame", filmFrame(half, 27), half},
            {"single picture", singlePicture(half, 28), half},
        };
        for (const Converter& c : converters) {
            for (const SeriesFile& k : cases) {
                SCOPED_TRACE(std::string(c.program.name) + (half ? ", half" : ", full") +
                             ", series 01: " + k.kind);
                expectConverted(c, greySeries(half, 20), &k.bytes, half);
            }
        }
    }
}

using player_fixture::filmShown;
using player_fixture::pictureShown;
using player_fixture::PlayerRun;
using player_fixture::Shown;

struct PlayedFile {
    const char* kind;
    Bytes bytes;
    bool halfFrame;  // the mode of the film when this is file 00
    bool complete;   // shown, or ends the pass
};

// A film frame is shown when its fourth plane image is whole; the mode comes from NAME00.4's
// size alone, exactly 8192 bytes being a half frame.
TEST(FilmReader, FirstFrameGivesTheModeAndIsShownOnlyWhenWhole) {
    const PlayedFile cases[] = {
        {"empty", {}, false, false},
        {"one byte", noise(1, 31), false, false},
        {"one byte short of a half frame", noise(8191, 32), false, false},
        {"half frame", filmFrame(true, 33), true, true},
        {"one byte more than a half frame", noise(8193, 34), false, false},
        {"one byte short of a full frame", noise(16383, 35), false, false},
        {"full frame", filmFrame(false, 36), false, true},
        {"oversized", noise(100000, 37), false, true},
        {"full grey series", greySeries(false, 38), false, false},
        {"half grey series", greySeries(true, 39), false, false},
        {"dither series", ditherSeries(false, 40), false, true},
        {"single picture", singlePicture(false, 41), false, false},
        {"16-colour picture", colourPicture(false, 42), false, true},
    };
    for (const PlayedFile& k : cases) {
        SCOPED_TRACE(std::string("film00.4: ") + k.kind);
        PlayerRun r;
        r.put("film00.4", k.bytes);
        EXPECT_EQ(r.play({"film", "0"}, 2500), 0) << r.m.transcript();
        r.expectScreen(k.complete ? filmShown(k.bytes, k.halfFrame) : Shown{}, "first-film-frame");
        EXPECT_TRUE(sameBytes(readFile(r.m.pictureDir() + "/film00.4"), k.bytes));
    }
}

// Plays NAME00 and the case's file as NAME01, and checks what the screen shows at the end.
void expectPlayed(const std::string& name, const std::string& extension, const Bytes& first,
                  const PlayedFile& k, const Shown& shown) {
    SCOPED_TRACE(std::string(shown.halfFrame ? "half" : "full") + ", " + name + "01" + extension +
                 ": " + k.kind);
    PlayerRun r;
    r.put(name + "00" + extension, first);
    r.put(name + "01" + extension, k.bytes);
    EXPECT_EQ(r.play({name, "0"}, 2500), 0) << r.m.transcript();
    r.expectScreen(shown, "later-" + name);
}

TEST(FilmReader, LaterFrameIsShownWhenWholeInTheFirstOnesModeElseEndsThePass) {
    for (const bool half : {false, true}) {
        const std::size_t size = 4u * frameSize(half);
        const PlayedFile cases[] = {
            {"empty", {}, half, false},
            {"one byte", noise(1, 51), half, false},
            {"one byte short", noise(size - 1, 52), half, false},
            {"whole", filmFrame(half, 53), half, true},
            {"oversized", noise(size + 1, 54), half, true},
            {"frame of the other mode", filmFrame(!half, 55), half, half},
            {"grey series", greySeries(half, 56), half, false},
        };
        const Bytes first = filmFrame(half, 50);
        for (const PlayedFile& k : cases) {
            expectPlayed("film", ".4", first, k, filmShown(k.complete ? k.bytes : first, half));
        }
    }
}

// A picture counts as whole when the frame's bytes follow 62 bytes of anything; the header
// of a later picture is not looked at.
TEST(PictureReader, LaterPictureIsShownWhenWholeInTheFirstOnesModeElseEndsThePass) {
    for (const bool half : {false, true}) {
        const std::size_t size = monoHeaderSize + frameSize(half);
        const PlayedFile cases[] = {
            {"empty", {}, half, false},
            {"one byte", noise(1, 61), half, false},
            {"header alone", firstBytes(singlePicture(half, 62), monoHeaderSize), half, false},
            {"one byte short", firstBytes(singlePicture(half, 63), size - 1), half, false},
            {"whole", singlePicture(half, 64), half, true},
            {"oversized", joined(singlePicture(half, 65), noise(100, 65)), half, true},
            {"picture of the other mode", singlePicture(!half, 66), half, half},
            {"16-colour picture", colourPicture(half, 67), half, true},
            {"grey series", greySeries(half, 68), half, true},
        };
        const Bytes first = singlePicture(half, 60);
        for (const PlayedFile& k : cases) {
            expectPlayed("bild", ".BMP", first, k,
                         k.complete ? pictureShown(k.bytes, half, "bild02")
                                    : pictureShown(first, half, "bild01"));
        }
    }
}

// The header read of NAME00.BMP takes 118 bytes without a count; its size field alone tells
// the mode, and a field of neither single-picture size is no single picture.
TEST(PictureHeaderReader, FirstPictureStopsIsRefusedOrGivesTheMode) {
    enum class Outcome { stopsWith100, noFiles, incomplete, shown };
    struct Case {
        const char* kind;
        Bytes bytes;
        Outcome outcome;
        bool halfFrame = false;
    };
    const Case cases[] = {
        {"empty", {}, Outcome::stopsWith100},
        {"one byte", noise(1, 71), Outcome::stopsWith100},
        {"one byte short of the header read", firstBytes(singlePicture(false, 72), 117),
         Outcome::stopsWith100},
        {"the header read alone", firstBytes(singlePicture(false, 73), 118), Outcome::incomplete},
        {"one byte short of a full picture", firstBytes(singlePicture(false, 74), 4157),
         Outcome::incomplete},
        {"one byte short of a half picture", firstBytes(singlePicture(true, 75), 2109),
         Outcome::incomplete, true},
        {"full picture", singlePicture(false, 76), Outcome::shown},
        {"half picture", singlePicture(true, 77), Outcome::shown, true},
        {"oversized", joined(singlePicture(true, 78), noise(5000, 78)), Outcome::shown, true},
        {"full 16-colour picture", colourPicture(false, 79), Outcome::noFiles},
        {"half 16-colour picture", colourPicture(true, 80), Outcome::noFiles},
        {"grey series", greySeries(false, 81), Outcome::noFiles},
        {"film frame", filmFrame(true, 82), Outcome::noFiles},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("bild00.BMP: ") + k.kind);
        PlayerRun r;
        r.put("bild00.BMP", k.bytes);
        switch (k.outcome) {
            case Outcome::stopsWith100:
                EXPECT_EQ(r.play({"bild"}, 0), 100);
                expectReport(r.m.transcript(), 100, "readBmpHeader", "..\\bilder\\bild00.BMP");
                EXPECT_FALSE(r.m.vga().graphicsOn);
                break;
            case Outcome::noFiles:
                EXPECT_EQ(r.play({"bild", ""}, 0), 0);
                EXPECT_TRUE(r.m.transcript().ends_with("Keine Dateien gefunden \n"))
                    << r.m.transcript();
                EXPECT_FALSE(r.m.vga().graphicsOn);
                break;
            case Outcome::incomplete:
                EXPECT_EQ(r.play({"bild", "0"}, 2500), 0);
                r.expectScreen(Shown{{}, false, k.halfFrame, "bild00"}, "first-picture");
                break;
            case Outcome::shown:
                EXPECT_EQ(r.play({"bild", "0"}, 2500), 0);
                r.expectScreen(pictureShown(k.bytes, k.halfFrame, "bild01"), "first-picture");
                break;
        }
        EXPECT_TRUE(sameBytes(readFile(r.m.pictureDir() + "/bild00.BMP"), k.bytes));
    }
}

// What lies under a picture's name in place of a regular file.
struct Odd {
    const char* kind;
    std::function<bool(const std::string& path)> make;  // false where this user cannot
};

bool makeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the socket's name stays
    return bound;
}

const Odd oddFiles[] = {
    {"a folder", [](const std::string& path) { return std::filesystem::create_directory(path); }},
    {"a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
    {"a socket", makeSocket},
    {"a link to /dev/null",
     [](const std::string& path) { return ::symlink("/dev/null", path.c_str()) == 0; }},
    {"a link to /dev/zero",
     [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }},
    // The user's typing would be read as picture data, wherever the tests have a terminal.
    {"a link to /dev/tty",
     [](const std::string& path) { return ::symlink("/dev/tty", path.c_str()) == 0; }},
    {"a device node with /dev/null's numbers",
     [](const std::string& path) {
         return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
     }},
};

// Only regular files are pictures: whatever else lies under a picture's name is refused by the
// store and by every reader alike, with access denied, before a byte goes either way. Where the
// look is a probe, the refused file is a missing one: the session is the one without it.
TEST(Readers, NothingButARegularFileIsReadOrWrittenUnderAPictureName) {
    struct Place {
        const char* row;
        Program program;
        std::vector<File> files;  // beside the odd one
        std::string odd;
        std::string typed;
        const char* operation;
        bool graphics;
        std::string made = {};  // the output of what came before it
        bool probe = false;     // the look that meets it takes a refusal for a missing file
    };
    // clang-format off
    const Place places[] = {
        {"capture's single picture", capture, {}, "bild00.BMP", "bild\nV\n ", "storePicture",
         true},
        {"capture's grey series", capture, {}, "bild00.3", "bild\nV\ngJ", "create", true},
        {"the converters' series 00", grey2film, {}, "grau00.3", "grau\n\n", "open", false},
        {"the converters' series 01", grey2bmp, {{"grau00.3", greySeries(false, 91)}},
         "grau01.3", "grau\n\n", "open", true, "grau00.BMP", true},
        {"the converters' output 01, after a new output 00", grey2film,
         {{"grau00.3", greySeries(false, 93)}, {"grau01.3", greySeries(false, 94)}}, "grau01.4",
         "grau\n\n", "create", true, "grau00.4"},
        {"the player's film frame 00", player, {}, "film00.4", "film\n0\n", "open", false, {},
         true},
        {"the player's single picture 01", player, {{"bild00.BMP", singlePicture(true, 92)}},
         "bild01.BMP", "bild\n0\n", "open", true, {}, true},
    };
    // clang-format on
    for (const Odd& odd : oddFiles) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(place.row) + ", " + odd.kind);
            TestMachine m;
            put(m, place.files);
            if (!odd.make(m.pictureDir() + "/" + place.odd)) {
                ASSERT_NE(::geteuid(), 0u) << "root may make every kind";
                continue;  // only root may make a device node
            }
            const Tree before = treeOf(m);
            type(m, place.typed);
            m.typeKeysAtMs(60'000, "x");  // a key that would end the player's film
            if (place.probe) {
                TestMachine missing;
                put(missing, place.files);
                type(missing, place.typed);
                missing.typeKeysAtMs(60'000, "x");
                EXPECT_EQ(m.run(place.program.run), missing.run(place.program.run));
                EXPECT_EQ(m.transcript(), missing.transcript());
                Tree after = treeOf(m);
                const std::string oddPath = "bilder/" + place.odd;
                EXPECT_EQ(after.erase(oddPath) + after.erase(oddPath + "/"), 1u);  // a folder: /
                EXPECT_EQ(after, treeOf(missing)) << names(after);
                continue;
            }
            EXPECT_EQ(m.run(place.program.run), 5);
            expectReport(m.transcript(), 5, place.operation, "..\\bilder\\" + place.odd);
            EXPECT_EQ(m.vga().graphicsOn, place.graphics);
            Tree after = treeOf(m);
            if (!place.made.empty()) {
                EXPECT_EQ(after.erase("bilder/" + place.made), 1u);
            }
            EXPECT_EQ(after, before) << names(after);
        }
    }
}

}  // namespace
