// bitcam-export --film: the player's numbered run as a looping GIF, read back by giflib.
#include <gtest/gtest.h>

#include "exporter_fixture.h"
#include "piclib/picture_store.h"

namespace {

using namespace exporter_test;

// Film frame n: pixel x of row r has the grey level (x + r + n) % 4, so every frame differs.
Bytes filmFrame(bool halfFrame, int n) {
    constexpr int colourOfLevel[] = {0, 8, 7, 15};
    Bytes file(4 * frameSize(halfFrame));
    for (int row = 0; row < rowsOf(halfFrame); ++row) {
        for (int x = 0; x < frameWidth; ++x) {
            const int colour = colourOfLevel[(x + row + n) % 4];
            for (int k = 0; k < 4; ++k) {
                if (colour >> k & 1) {
                    file[k * frameSize(halfFrame) + row * frameRowBytes + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
    return file;
}

void expectFilmFrame(const GreyImage& frame, bool halfFrame, int n, const std::string& what) {
    ASSERT_EQ(frame.width, frameWidth) << what;
    ASSERT_EQ(frame.height, 2 * rowsOf(halfFrame)) << what;
    for (int y = 0; y < frame.height; ++y) {
        const int row = rowsOf(halfFrame) - 1 - y / 2;
        for (int x = 0; x < frameWidth; ++x) {
            ASSERT_EQ(frame.at(x, y), levelGreys[(x + row + n) % 4])
                << what << ", x " << x << ", y " << y;
        }
    }
}

// A pass ends at the first number that is missing or short of a frame of the mode, as in the
// player: 00 to 03 are shown, 04 is one byte short, 05 is never reached.
TEST(ExporterFilm, OnePassOfFilmFramesLoopsWithTheDelayAndThePause) {
    for (const bool halfFrame : {true, false}) {
        const std::string what = halfFrame ? "half" : "full";
        ExportFolder folder;
        for (int n = 0; n < 6; ++n) {
            Bytes file = filmFrame(halfFrame, n);
            if (n == 4) file.pop_back();
            folder.write("hof0" + std::to_string(n) + ".4", file);
        }
        const ExportRun run = folder.run({"--film", "hof", "--delay", "40"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "hof.gif\n");
        const GifFilmRead film = readGif(folder.path("hof.gif"));
        ASSERT_EQ(film.frames.size(), 4u) << what;
        EXPECT_EQ(film.delaysCs, (std::vector<int>{4, 4, 4, 104})) << what;
        EXPECT_TRUE(film.loopsForEver) << what;
        for (int n = 0; n < 4; ++n) {
            expectFilmFrame(film.frames[n], halfFrame, n, what + ", frame " + std::to_string(n));
        }
    }
}

// Grey and dither series share one counter: inside a film, a number held by a dither series is
// passed over; a number with neither file still ends the pass. The film begins with frame 00,
// as the player's does, so a dither series under 00 leaves no film.
TEST(ExporterFilm, NumbersOfDitherSeriesArePassedOver) {
    for (const bool halfFrame : {true, false}) {
        const std::string what = halfFrame ? "half" : "full";
        ExportFolder folder;
        const Bytes dither(9 * frameSize(halfFrame), 0x5A);
        folder.write("hof00.4", filmFrame(halfFrame, 0));
        folder.write("hof01.9", dither);
        folder.write("hof02.9", dither);
        folder.write("hof03.4", filmFrame(halfFrame, 3));
        folder.write("hof05.4", filmFrame(halfFrame, 5));
        const ExportRun run = folder.run({"--film", "hof"});
        ASSERT_EQ(run.status, 0) << run.err;
        const GifFilmRead film = readGif(folder.path("hof.gif"));
        ASSERT_EQ(film.frames.size(), 2u) << what;
        expectFilmFrame(film.frames[0], halfFrame, 0, what + ", frame 0");
        expectFilmFrame(film.frames[1], halfFrame, 3, what + ", frame 1");

        ExportFolder late;
        late.write("hof00.9", dither);
        late.write("hof01.4", filmFrame(halfFrame, 1));
        const ExportRun none = late.run({"--film", "hof"});
        EXPECT_EQ(none.status, 1) << what;
        EXPECT_NE(none.err.find("hof00.4: file not found"), std::string::npos) << none.err;
        EXPECT_FALSE(std::filesystem::exists(late.path("hof.gif"))) << what;
    }
}

// The mode comes from number 00 alone: a full-size picture in a half film is shown from its
// first pixel bytes, a half-size one in a full film ends the pass. Old names in capitals are
// found under the name typed in lower case.
TEST(ExporterFilm, SinglePicturesTakeTheModeFromTheFirst) {
    struct Case {
        bool halfFrame;
        bool otherSizeSecond;
        std::size_t frames;
    };
    for (const Case c : {Case{true, true, 3}, Case{false, true, 1}}) {
        ExportFolder folder;
        std::vector<Bytes> files;
        for (int n = 0; n < 3; ++n) {
            files.push_back(singlePicture(n == 1 ? !c.halfFrame : c.halfFrame,
                                          static_cast<std::uint32_t>(10 + n)));
            folder.write("BILD0" + std::to_string(n) + ".BMP", files.back());
        }
        const ExportRun run = folder.run({"--film", "bild", "--pictures", "--square"});
        ASSERT_EQ(run.status, 0) << run.err;
        const GifFilmRead film = readGif(folder.path("bild.gif"));
        ASSERT_EQ(film.frames.size(), c.frames);
        for (std::size_t n = 0; n < c.frames; ++n) {
            const GreyImage& frame = film.frames[n];
            ASSERT_EQ(frame.height, rowsOf(c.halfFrame));
            for (int y = 0; y < frame.height; ++y) {
                const int row = rowsOf(c.halfFrame) - 1 - y;
                for (int x = 0; x < frameWidth; ++x) {
                    const bool set = pixelBit(files[n].data() + monoHeaderSize, row, x);
                    ASSERT_EQ(frame.at(x, y), set ? 255 : 0) << "frame " << n << ", y " << y;
                }
            }
        }
        EXPECT_EQ(film.delaysCs.back(), 110);
    }
}

// Names in another letter case are found as the player finds them, umlauts too: a film typed
// as hügel plays HÜGEL00.4 and HÜGEL01.4.
TEST(ExporterFilm, FilmFramesInOtherLettersAreFoundAsThePlayerFindsThem) {
    ExportFolder folder;
    for (int n = 0; n < 2; ++n)
        folder.write("HÜGEL0" + std::to_string(n) + ".4", filmFrame(true, n));
    const ExportRun run = folder.run({"--film", "hügel"});
    ASSERT_EQ(run.status, 0) << run.err;
    const GifFilmRead film = readGif(folder.path("hügel.gif"));
    ASSERT_EQ(film.frames.size(), 2u);
    for (int n = 0; n < 2; ++n)
        expectFilmFrame(film.frames[n], true, n, "frame " + std::to_string(n));
}

// On a terminal a film of more than a hundred frames counts its frames on one line.
TEST(ExporterFilm, LongFilmShowsItsProgressOnOneLine) {
    ExportFolder folder;
    const Bytes frame = filmFrame(true, 0);
    for (int n = 0; n < 101; ++n) folder.write("lang" + sequenceText(n) + ".4", frame);
    const ExportRun onTerminal = folder.run({"--film", "lang"}, true);
    ASSERT_EQ(onTerminal.status, 0) << onTerminal.err;
    EXPECT_EQ(std::count(onTerminal.err.begin(), onTerminal.err.end(), '\n'), 1);
    EXPECT_NE(onTerminal.err.find("\rbitcam-export: lang.gif: frame 101 of 101\n"),
              std::string::npos)
        << onTerminal.err;
    EXPECT_EQ(readGif(folder.path("lang.gif")).frames.size(), 101u);

    std::filesystem::remove(folder.path("lang100.4"));
    const ExportRun hundred = folder.run({"--film", "lang", "--force"}, true);
    EXPECT_EQ(hundred.status, 0);
    EXPECT_EQ(hundred.err, "");
}

}  // namespace
