// Frames to pictures: rows turned top first, bits to indices by the rule of each kind of file.
#include "exporter/frame_pictures.h"

#include <array>
#include <cstring>

#include "piclib/frames.h"

namespace {

constexpr std::uint8_t lowPlanesColour = 7;  // planes 0 to 2
constexpr std::uint8_t topPlaneColour = 8;   // plane 3
constexpr std::uint8_t white = 15;

int rowsOf(bool halfFrame) {
    return halfFrame ? halfFrameRows : fullFrameRows;
}

Picture blankPicture(int width, bool halfFrame, const GreyPalette& palette) {
    Picture picture;
    picture.width = width;
    picture.rows = rowsOf(halfFrame);
    picture.indices.resize(static_cast<std::size_t>(width) * picture.rows);
    picture.palette = &palette;
    return picture;
}

// Frames are stored bottom row first; a picture starts at its top row.
const std::uint8_t* frameRow(const std::uint8_t* frame, const Picture& picture, int row) {
    return frame + (picture.rows - 1 - row) * frameRowBytes;
}

// The eight pixels of a frame byte as eight bytes of 0 or 1, the leftmost pixel first in
// memory, so that a kind's rule works on eight pixels at once without carries between them.
using EightPixels = std::uint64_t;

constexpr auto spreadTable = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int b = 0; b < 256; ++b) {
        for (int i = 0; i < 8; ++i) table[b][i] = static_cast<std::uint8_t>(b >> (7 - i) & 1);
    }
    return table;
}();

EightPixels spread(std::uint8_t byte) {
    EightPixels pixels;
    std::memcpy(&pixels, spreadTable[byte].data(), sizeof pixels);
    return pixels;
}

// Each pixel's index from the bytes at its place in every frame of the kind, eight at a time.
template <typename EightOf>
Picture framewise(const std::uint8_t* frames, bool halfFrame, const GreyPalette& palette,
                  EightOf eightOf) {
    Picture picture = blankPicture(frameWidth, halfFrame, palette);
    std::uint8_t* out = picture.indices.data();
    for (int row = 0; row < picture.rows; ++row) {
        const std::uint8_t* first = frameRow(frames, picture, row);
        for (int i = 0; i < frameRowBytes; ++i, out += sizeof(EightPixels)) {
            const EightPixels pixels = eightOf(first + i, frameSize(halfFrame));
            std::memcpy(out, &pixels, sizeof pixels);
        }
    }
    return picture;
}

}  // namespace

Picture singlePicture(const std::uint8_t* frame, bool halfFrame) {
    return framewise(frame, halfFrame, screenGreys,
                     [](const std::uint8_t* byte, int) { return spread(*byte) * white; });
}

Picture colourPicture(const std::uint8_t* pixels, bool halfFrame) {
    constexpr int rowBytes = frameWidth / 2;
    Picture picture = blankPicture(frameWidth, halfFrame, colourPictureGreys);
    std::uint8_t* out = picture.indices.data();
    for (int row = 0; row < picture.rows; ++row) {
        const std::uint8_t* in = pixels + (picture.rows - 1 - row) * rowBytes;
        for (int i = 0; i < rowBytes; ++i) {
            *out++ = static_cast<std::uint8_t>(in[i] >> 4);
            *out++ = static_cast<std::uint8_t>(in[i] & 0x0F);
        }
    }
    return picture;
}

Picture greySeriesPicture(const std::uint8_t* frames, bool halfFrame) {
    return framewise(frames, halfFrame, screenGreys, [](const std::uint8_t* s, int step) {
        const std::uint8_t m = s[step], l = s[2 * step];
        return spread(greyLowPlanes(*s, m)) * lowPlanesColour |
               spread(greyTopPlane(*s, m, l)) * topPlaneColour;
    });
}

// From the last exposure to the first, so that the first that set a pixel has the last word.
Picture ditherPicture(const std::uint8_t* frames, bool halfFrame) {
    return framewise(frames, halfFrame, ditherGreys, [](const std::uint8_t* byte, int step) {
        EightPixels levels = 0;
        for (int i = ditherFrameCount - 1; i >= 0; --i) {
            const EightPixels set = spread(byte[i * step]);
            const auto level = static_cast<std::uint8_t>(ditherFrameCount - i);
            levels = (levels & ~(set * 0xFF)) | set * level;
        }
        return levels;
    });
}

Picture ditherFramesPicture(const std::uint8_t* frames, bool halfFrame) {
    Picture picture = blankPicture(ditherFrameCount * frameWidth, halfFrame, screenGreys);
    std::uint8_t* out = picture.indices.data();
    for (int row = 0; row < picture.rows; ++row) {
        for (int i = 0; i < ditherFrameCount; ++i) {
            const std::uint8_t* in = frameRow(frames + i * frameSize(halfFrame), picture, row);
            for (int b = 0; b < frameRowBytes; ++b, out += sizeof(EightPixels)) {
                const EightPixels pixels = spread(in[b]) * white;
                std::memcpy(out, &pixels, sizeof pixels);
            }
        }
    }
    return picture;
}

// Plane k holds bit k of the colour: a lane of 0 or 1 shifted by k stays inside its byte.
Picture filmFramePicture(const std::uint8_t* planes, bool halfFrame) {
    return framewise(planes, halfFrame, screenGreys, [](const std::uint8_t* byte, int step) {
        EightPixels colours = 0;
        for (int k = 0; k < filmPlaneCount; ++k) colours |= spread(byte[k * step]) << k;
        return colours;
    });
}

Picture pictureOfKind(PictureKind kind, const std::uint8_t* frames, bool halfFrame,
                      bool ditherFrames) {
    switch (kind) {
        case PictureKind::singlePicture:
            return singlePicture(frames, halfFrame);
        case PictureKind::colourPicture:
            return colourPicture(frames, halfFrame);
        case PictureKind::greySeries:
            return greySeriesPicture(frames, halfFrame);
        case PictureKind::ditherSeries:
            return ditherFrames ? ditherFramesPicture(frames, halfFrame)
                                : ditherPicture(frames, halfFrame);
        case PictureKind::filmFrame:
            break;
    }
    return filmFramePicture(frames, halfFrame);
}
