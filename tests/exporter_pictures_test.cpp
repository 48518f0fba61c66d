// bitcam-export: each kind of file to a PNG, read back by libpng and compared pixel by pixel.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "exporter_fixture.h"
#include "grey2bmp/grey2bmp.h"
#include "grey2film/grey2film.h"

namespace {

using namespace exporter_test;

// The grey of a pixel as the kind's own rule gives it, from frame row and column.
using GreyOf = std::function<std::uint8_t(const Bytes& file, bool halfFrame, int row, int x)>;

// Frames lie end to end after the header, if there is one. In half mode frame 2 of a headerless
// file starts at 2 * 2048 = 4096, in full mode at 8192.
const std::uint8_t* frameOf(const Bytes& file, std::size_t offset, bool halfFrame, int i) {
    return file.data() + offset + i * frameSize(halfFrame);
}

// The earlier a pixel is first set, the higher its index into greys, which needs frames + 1
// entries. With 3 frames, set first in frame 0 gives greys[3], first in frame 2 gives greys[1],
// and not set at all gives greys[0]. Frames after the first hit do not matter.
std::uint8_t firstSetGrey(const Bytes& file, bool halfFrame, int row, int x, int frames,
                          const std::uint8_t* greys) {
    for (int i = 0; i < frames; ++i) {
        if (pixelBit(frameOf(file, 0, halfFrame, i), row, x)) return greys[frames - i];
    }
    return greys[0];
}

// One row of the test table. make builds the file for a mode, and greyOf works out the expected
// grey from those same bytes, apart from the exporter's own code. The extension in name has to
// suit the kind, because the exporter goes by it.
struct KindCase {
    const char* what;
    const char* name;
    std::function<Bytes(bool halfFrame)> make;
    GreyOf greyOf;
};

Bytes monoFile(bool halfFrame) {
    return singlePicture(halfFrame, 1);
}

// Only the grey levels' indices, as grey2bmp writes them.
Bytes colourFile(bool halfFrame) {
    constexpr std::uint8_t levels[] = {0, 7, 8, 15};
    Bytes pixels = noise(colourPictureSize(halfFrame), 2);
    // The top two bits of the noise byte choose the left pixel, the lowest two the right one. 0xC1
    // gives levels[3] and levels[1], so 15 and 7, packed as 0xF7.
    for (auto& b : pixels) b = static_cast<std::uint8_t>(levels[b >> 6] << 4 | levels[b & 3]);
    return withHeader(colourBmpHeader(halfFrame), pixels);
}

// The file of frames held in buffers 4096 bytes apart: the first frameSize bytes of each.
Bytes fileOfBuffers(const Bytes& buffers, bool halfFrame) {
    Bytes file;
    for (std::size_t at = 0; at < buffers.size(); at += frameBufferSize) {
        // For a half frame this takes bytes 0 to 2047, then 4096 to 6143, and leaves out the
        // unused rest of each buffer. The size of buffers has to be a multiple of frameBufferSize,
        // or the end would lie past the data.
        file.insert(file.end(), buffers.begin() + static_cast<long>(at),
                    buffers.begin() + static_cast<long>(at + frameSize(halfFrame)));
    }
    return file;
}

// Both callers pass a series of three whole 4096-byte buffers, in half mode too; only the result
// is packed, to 8192 or 16384 bytes.
Bytes planesOf(const Bytes& series, bool halfFrame) {
    Bytes planes(4 * frameBufferSize);
    seriesToPlanes(series.data(), planes.data(), halfFrame);
    return fileOfBuffers(planes, halfFrame);
}

// Planes of the four grey levels' screen colours, as grey2film writes them.
Bytes filmFile(bool halfFrame) {
    return planesOf(noise(3 * frameBufferSize, 3), halfFrame);
}

// The two middle greys are numbered differently: in the 16-colour picture index 8 is the lighter
// one (192) and 7 the darker (128), in the film frame's screen colours it is 7 for 192 and 8 for
// 128. Making these two rules alike would break one of them.
const KindCase kindCases[] = {
    {"single picture", "pic00.BMP", monoFile,
     [](const Bytes& f, bool half, int row, int x) -> std::uint8_t {
         return pixelBit(frameOf(f, monoHeaderSize, half, 0), row, x) ? 255 : 0;
     }},
    {"16-colour picture", "col00.BMP", colourFile,
     [](const Bytes& f, bool, int row, int x) -> std::uint8_t {
         // Two pixels share a byte, so 128 pixels take 64 bytes a row. Pixel 5 is in byte 2 and,
         // being odd, in its low nibble.
         const std::uint8_t byte = f[colourHeaderSize + row * 64 + x / 2];
         const int index = x % 2 ? byte & 0x0F : byte >> 4;
         return index == 15 ? 255 : index == 8 ? 192 : index == 7 ? 128 : 0;
     }},
    {"grey series", "ser00.3", [](bool half) { return noise(3 * frameSize(half), 4); },
     [](const Bytes& f, bool half, int row, int x) {
         return firstSetGrey(f, half, row, x, 3, levelGreys);
     }},
    {"dither series", "dit00.9", [](bool half) { return noise(9 * frameSize(half), 5); },
     [](const Bytes& f, bool half, int row, int x) {
         return firstSetGrey(f, half, row, x, 9, ditherLevelGreys);
     }},
    {"film frame", "film00.4", filmFile,
     [](const Bytes& f, bool half, int row, int x) -> std::uint8_t {
         // Plane k holds bit k of the colour. A pixel set in planes 0, 1 and 2 has colour 7, one
         // set only in plane 3 has colour 8.
         int colour = 0;
         for (int k = 0; k < 4; ++k) colour |= pixelBit(frameOf(f, 0, half, k), row, x) << k;
         return colour == 15 ? 255 : colour == 7 ? 192 : colour == 8 ? 128 : 0;
     }},
};

// Every pixel of the PNG against the grey of the frame pixel it enlarges: the PNG's top row
// is the frame's top row, each row twice unless square.
void expectPicture(const GreyImage& png, const Bytes& file, bool halfFrame, int scale, bool square,
                   const GreyOf& greyOf, const std::string& what) {
    // PNG rows for each frame row: at scale 3 it is 3 when square and 6 otherwise.
    const int rowRepeat = (square ? 1 : 2) * scale;
    // The size is asserted first, since the loops below take their bounds from the PNG and would
    // otherwise ask for frame rows or columns that do not exist.
    ASSERT_EQ(png.width, frameWidth * scale) << what;
    ASSERT_EQ(png.height, rowsOf(halfFrame) * rowRepeat) << what;
    int wrong = 0;
    for (int y = 0; y < png.height; ++y) {
        // Frames are stored bottom row first. In a half frame with doubled rows, y = 5 belongs to
        // row 127 - 2 = 125.
        const int row = rowsOf(halfFrame) - 1 - y / rowRepeat;
        for (int x = 0; x < png.width; ++x) {
            const std::uint8_t expected = greyOf(file, halfFrame, row, x / scale);
            // Each mismatch is counted, but only the first three are printed, so a flipped picture
            // does not flood the log with thousands of lines.
            if (png.at(x, y) != expected && wrong++ < 3) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is "
                              << int(png.at(x, y)) << ", not " << int(expected);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(ExporterPictures, EveryKindInBothModesRowsDoubledAndSingle) {
    struct Layout {
        std::vector<std::string> options;
        int scale;
        bool square;
    };
    const Layout layouts[] = {
        {{}, 1, false}, {{"--square"}, 1, true}, {{"--scale", "3", "--square"}, 3, true}};
    for (const KindCase& kind : kindCases) {
        for (const bool halfFrame : {true, false}) {
            for (const Layout& layout : layouts) {
                const std::string what =
                    std::string(kind.what) + (halfFrame ? ", half" : ", full") +
                    (layout.square ? ", square" : "") + ", scale " + std::to_string(layout.scale);
                ExportFolder folder;
                // The same bytes go to the exporter and to expectPicture, so the expected greys
                // follow the noise and no reference picture has to be stored.
                const Bytes file = kind.make(halfFrame);
                folder.write(kind.name, file);
                std::vector<std::string> args = layout.options;
                args.push_back(kind.name);
                const ExportRun run = folder.run(args);
                // Stops here on a failure, because there may be no PNG to read below.
                ASSERT_EQ(run.status, 0) << what << ": " << run.err;
                EXPECT_EQ(run.out, std::string(kind.name) + ".png\n") << what;
                const PngFile png = readPng(folder.path(std::string(kind.name) + ".png"));
                // The 16-colour picture and the film frame must come out as grey PNGs as well, not
                // as palette ones.
                EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_GRAY) << what;
                expectPicture(png.image, file, halfFrame, layout.scale, layout.square, kind.greyOf,
                              what);
            }
        }
    }
}

// The three files the suite makes of one grey series show the same greys in the same places,
// though the 16-colour picture and the screen number the two greys the other way round.
TEST(ExporterPictures, SeriesItsColourPictureAndItsFilmFrameExportAlike) {
    for (const bool halfFrame : {true, false}) {
        ExportFolder folder;
        const Bytes series = noise(3 * frameBufferSize, 6);
        // The buffer has full-frame size in both modes; for a half frame the resize below keeps
        // its first 8192 bytes, which are the picture.
        Bytes nibbles(colourPictureSize(false));
        seriesToNibbles(series.data(), nibbles.data(), halfFrame);
        nibbles.resize(colourPictureSize(halfFrame));
        folder.write("s00.3", fileOfBuffers(series, halfFrame));
        folder.write("s00.BMP", withHeader(colourBmpHeader(halfFrame), nibbles));
        folder.write("s00.4", planesOf(series, halfFrame));
        ASSERT_EQ(folder.run({"s00.3", "s00.BMP", "s00.4"}).status, 0);
        const GreyImage fromSeries = readPng(folder.path("s00.3.png")).image;
        EXPECT_EQ(readPng(folder.path("s00.BMP.png")).image.greys, fromSeries.greys);
        EXPECT_EQ(readPng(folder.path("s00.4.png")).image.greys, fromSeries.greys);
        // Equal greys alone would not show that the shared size is right: 256 rows for a half
        // frame, 512 for a full one.
        EXPECT_EQ(fromSeries.height, 2 * rowsOf(halfFrame));
    }
}

// Pixel x of row r is set from exposure (x + r) % 10 on, so every one of the nine exposures
// (and none, for 9) is the first somewhere.
Bytes ladderSeries(bool halfFrame) {
    Bytes file(9 * frameSize(halfFrame));
    for (int i = 0; i < 9; ++i) {
        for (int row = 0; row < rowsOf(halfFrame); ++row) {
            for (int x = 0; x < frameWidth; ++x) {
                // At x = 3, row = 4 the remainder is 7, so the pixel is set in exposures 7 and 8
                // only. At x = 9, row = 0 it is 9, which no exposure reaches.
                if ((x + row) % 10 <= i) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of the
                    // row.
                    file[i * frameSize(halfFrame) + row * frameRowBytes + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
    }
    return file;
}

TEST(ExporterPictures, DitherSeriesTakesTheFirstOfItsNineExposures) {
    ExportFolder folder;
    folder.write("d00.9", ladderSeries(true));
    // With --square one PNG row is one frame row, so the flip below needs no division.
    ASSERT_EQ(folder.run({"--square", "d00.9"}).status, 0);
    const GreyImage png = readPng(folder.path("d00.9.png")).image;
    ASSERT_EQ(png.height, halfFrameRows);
    std::set<std::uint8_t> greys;
    for (int y = 0; y < png.height; ++y) {
        const int row = halfFrameRows - 1 - y;
        for (int x = 0; x < frameWidth; ++x) {
            const int first = (x + row) % 10;
            // The first exposure comes from the ladder's formula here, not from reading bits back.
            // Exposure 0 gives entry 9, and a remainder of 9, never set, gives entry 0.
            ASSERT_EQ(png.at(x, y), ditherLevelGreys[9 - first]) << "x " << x << ", row " << row;
            greys.insert(png.at(x, y));
        }
    }
    // Shows that the ladder reached all ten levels and that no two of them share a grey.
    EXPECT_EQ(greys.size(), 10u);
}

TEST(ExporterPictures, DitherSeriesFramesSideBySide) {
    ExportFolder folder;
    const Bytes file = ladderSeries(false);
    folder.write("d00.9", file);
    ASSERT_EQ(folder.run({"--frames", "d00.9"}).status, 0);
    const GreyImage png = readPng(folder.path("d00.9.png")).image;
    ASSERT_EQ(png.width, 9 * frameWidth);
    ASSERT_EQ(png.height, 2 * fullFrameRows);
    for (int y = 0; y < png.height; ++y) {
        const int row = fullFrameRows - 1 - y / 2;
        for (int x = 0; x < png.width; ++x) {
            // Each frame takes 128 columns of the 1152: x = 300 is column 44 of frame 2.
            const int i = x / frameWidth;
            const bool set = pixelBit(file.data() + i * frameSize(false), row, x % frameWidth);
            // A frame shown by itself has no levels, so a pixel is plain white or black whatever
            // the other exposures hold.
            ASSERT_EQ(png.at(x, y), set ? 255 : 0) << "frame " << i << ", x " << x << ", y " << y;
        }
    }
}

}  // namespace
