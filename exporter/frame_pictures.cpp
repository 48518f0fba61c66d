// Frames to pictures: rows turned top first, bits to indices by the rule of each kind of file.
#include "exporter/frame_pictures.h"

#include "piclib/frames.h"

namespace {

constexpr std::uint8_t black = 0;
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

bool pixelSet(const std::uint8_t* row, int x) {
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Each pixel's index from the pixels at its place in every frame of the kind.
template <typename IndexOf>
Picture framewise(const std::uint8_t* frames, bool halfFrame, const GreyPalette& palette,
                  IndexOf indexOf) {
    Picture picture = blankPicture(frameWidth, halfFrame, palette);
    std::uint8_t* out = picture.indices.data();
    for (int row = 0; row < picture.rows; ++row) {
        const std::uint8_t* first = frameRow(frames, picture, row);
        for (int x = 0; x < frameWidth; ++x) *out++ = indexOf(first, frameSize(halfFrame), x);
    }
    return picture;
}

}  // namespace

Picture singlePicture(const std::uint8_t* frame, bool halfFrame) {
    return framewise(frame, halfFrame, screenGreys, [](const std::uint8_t* row, int, int x) {
        return pixelSet(row, x) ? white : black;
    });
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
    return framewise(frames, halfFrame, screenGreys, [](const std::uint8_t* s, int step, int x) {
        const int byte = x / 8;
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        const std::uint8_t m = s[step + byte], l = s[2 * step + byte];
        const bool low = greyLowPlanes(s[byte], m) & bit;
        const bool top = greyTopPlane(s[byte], m, l) & bit;
        return static_cast<std::uint8_t>((low ? lowPlanesColour : 0) | (top ? topPlaneColour : 0));
    });
}

Picture ditherPicture(const std::uint8_t* frames, bool halfFrame) {
    return framewise(frames, halfFrame, ditherGreys, [](const std::uint8_t* row, int step, int x) {
        for (int i = 0; i < ditherFrameCount; ++i) {
            if (pixelSet(row + i * step, x)) return static_cast<std::uint8_t>(ditherFrameCount - i);
        }
        return black;
    });
}

Picture ditherFramesPicture(const std::uint8_t* frames, bool halfFrame) {
    Picture picture = blankPicture(ditherFrameCount * frameWidth, halfFrame, screenGreys);
    std::uint8_t* out = picture.indices.data();
    for (int row = 0; row < picture.rows; ++row) {
        for (int i = 0; i < ditherFrameCount; ++i) {
            const std::uint8_t* in = frameRow(frames + i * frameSize(halfFrame), picture, row);
            for (int x = 0; x < frameWidth; ++x) *out++ = pixelSet(in, x) ? white : black;
        }
    }
    return picture;
}

Picture filmFramePicture(const std::uint8_t* planes, bool halfFrame) {
    return framewise(planes, halfFrame, screenGreys, [](const std::uint8_t* row, int step, int x) {
        int colour = 0;
        for (int k = 0; k < filmPlaneCount; ++k) colour |= pixelSet(row + k * step, x) << k;
        return static_cast<std::uint8_t>(colour);
    });
}
