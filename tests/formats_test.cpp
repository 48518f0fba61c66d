// The BMP headers byte for byte, and the written pictures as a BMP reader sees them.
#include "piclib/formats.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/testing/test_machine.h"
#include "tests/support.h"

using pc::testing::TestMachine;

namespace {

using support::Bytes;

// The headers written out by hand from the layout, field by field.
// clang-format off
const Bytes monoPaletteBytes = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00};
// Blue, green, red, 0 for each of the 16 entries.
const Bytes colourPaletteBytes = {
    0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x80, 0x00,  0x00, 0x80, 0x00, 0x00,  0x00, 0x80, 0x80, 0x00,
    0x80, 0x00, 0x00, 0x00,  0x80, 0x00, 0x80, 0x00,  0x80, 0x80, 0x00, 0x00,  0x80, 0x80, 0x80, 0x00,
    0xC0, 0xC0, 0xC0, 0x00,  0x00, 0x00, 0xFF, 0x00,  0x00, 0xFF, 0x00, 0x00,  0x00, 0xFF, 0xFF, 0x00,
    0xFF, 0x00, 0x00, 0x00,  0xFF, 0x00, 0xFF, 0x00,  0xFF, 0xFF, 0x00, 0x00,  0xFF, 0xFF, 0xFF, 0x00,
};

Bytes headerFor(bool half, bool colour) {
    const std::uint8_t sizeHigh = colour ? (half ? 0x20 : 0x40) : (half ? 0x08 : 0x10);
    const std::uint8_t offset = colour ? 0x76 : 0x3E;
    const std::uint8_t sizeLow = offset;  // the pixels fill whole 256-byte pages
    Bytes header = {
        0x42, 0x4D, sizeLow, sizeHigh, 0x00, 0x00,  // "BM", 2110, 4158, 8310 or 16502
        0x00, 0x00, 0x00, 0x00,                    // reserved
        offset, 0x00, 0x00, 0x00,                  // pixels at 62 or 118
        0x28, 0x00, 0x00, 0x00,                    // 40
        0x80, 0x00, 0x00, 0x00,                    // width 128
        std::uint8_t(half ? 0x80 : 0x00), std::uint8_t(half ? 0x00 : 0x01), 0x00, 0x00,  // height
        0x01, 0x00,                                // 1 plane
        std::uint8_t(colour ? 4 : 1), 0x00,        // bits a pixel
        0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  // 24 bytes of 0
        0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,  0x00, 0x00, 0x00, 0x00,
    };
    const Bytes& palette = colour ? colourPaletteBytes : monoPaletteBytes;
    for (const std::uint8_t entry : palette) header.push_back(entry);
    return header;
}
// clang-format on

TEST(BmpHeaders, AreTheLayoutByteForByteInBothModes) {
    for (const bool half : {false, true}) {
        const auto& mono = monoBmpHeader(half);
        EXPECT_EQ(Bytes(mono.begin(), mono.end()), headerFor(half, false)) << "half " << half;
        const auto& colour = colourBmpHeader(half);
        EXPECT_EQ(Bytes(colour.begin(), colour.end()), headerFor(half, true)) << "half " << half;
    }
}

TEST(BmpHeaders, SizeFieldTellsTheKindOfPicture) {
    EXPECT_EQ(bmpFileSizeField(monoBmpHeader(false).data()), 4158u);
    EXPECT_EQ(bmpFileSizeField(monoBmpHeader(true).data()), 2110u);
    EXPECT_EQ(bmpFileSizeField(colourBmpHeader(false).data()), 16502u);
    EXPECT_EQ(bmpFileSizeField(colourBmpHeader(true).data()), 8310u);
    const std::uint8_t allBytesUsed[6] = {'B', 'M', 0x01, 0x02, 0x03, 0x84};
    EXPECT_EQ(bmpFileSizeField(allBytesUsed), 0x84030201u);
}

// An "F" in picture coordinates (row 0 at the top), with edges off the byte boundaries, so a
// flipped picture, a mirrored one or a reversed bit order all show.
bool inF(int x, int y, int rows) {
    const bool stem = x >= 13 && x < 19 && y >= 10 && y < rows - 10;
    const bool top = x >= 13 && x < 90 && y >= 10 && y < 17;
    const bool middle = x >= 13 && x < 61 && y >= rows / 2 && y < rows / 2 + 5;
    return stem || top || middle;
}

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The file as a BMP reader decodes it, in 0xRRGGBB pixels from the top row down.
Surface decoded(const Bytes& file) {
    Surface loaded(
        SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1));
    if (!loaded) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
}

std::uint32_t rgbAt(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// The file decodes to a 128-pixel-wide picture of the given rows whose every pixel, from the
// top row down, has the colour expected there.
template <typename ExpectedRgb>
void expectDecodedPicture(const Bytes& file, int rows, ExpectedRgb expectedRgb) {
    const Surface picture = decoded(file);
    ASSERT_TRUE(picture) << SDL_GetError();
    ASSERT_EQ(picture->w, frameWidth);
    ASSERT_EQ(picture->h, rows);
    int wrong = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < frameWidth; ++x) wrong += rgbAt(*picture, x, y) != expectedRgb(x, y);
    }
    EXPECT_EQ(wrong, 0) << "pixels decoded wrongly";
}

TEST(SinglePictureBmp, OpensAsTheRightPictureTheRightWayUp) {
    for (const bool half : {false, true}) {
        SCOPED_TRACE(half ? "half frame" : "full frame");
        const int rows = half ? halfFrameRows : fullFrameRows;
        alignas(16) Frame fixture{};
        for (int r = 0; r < rows; ++r) {  // stored bottom row first
            for (int x = 0; x < frameWidth; ++x) {
                if (inF(x, rows - 1 - r, rows))
                    fixture[r * frameRowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> x % 8);
            }
        }
        TestMachine m;
        ASSERT_EQ(m.run([&] {
            InitGraph();
            storePicture(fixture, "bild00", half);
            return 0;
        }),
                  0);
        const Bytes file = support::readFile(m.pictureDir() + "/bild00.BMP");
        EXPECT_EQ(file.size(), half ? 2110u : 4158u);
        expectDecodedPicture(file, rows,
                             [rows](int x, int y) { return inF(x, y, rows) ? 0xFFFFFFu : 0u; });
    }
}

constexpr std::uint32_t colourPaletteRgb[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Neighbouring pixels differ, so swapped nibbles show; the F in index 15 fixes the orientation.
int colourIndexAt(int x, int y, int rows) {
    return inF(x, y, rows) ? 15 : (x + 3 * (y / 8)) % 15;
}

TEST(ColourPictureBmp, OpensWithItsPaletteTheRightWayUp) {
    constexpr int rowBytes = 64;
    for (const bool half : {false, true}) {
        SCOPED_TRACE(half ? "half frame" : "full frame");
        const int rows = half ? halfFrameRows : fullFrameRows;
        const auto& header = colourBmpHeader(half);
        Bytes file(header.begin(), header.end());
        file.resize(header.size() + colourPictureSize(half));
        for (int r = 0; r < rows; ++r) {
            for (int x = 0; x < frameWidth; ++x) {
                const int index = colourIndexAt(x, rows - 1 - r, rows);
                file[header.size() + r * rowBytes + x / 2] |=
                    static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
            }
        }
        EXPECT_EQ(file.size(), bmpFileSizeField(header.data()));
        expectDecodedPicture(file, rows, [rows](int x, int y) {
            return colourPaletteRgb[colourIndexAt(x, y, rows)];
        });
    }
}

}  // namespace
