// The BMP headers of the single picture and of the 16-colour picture, as constant tables.
#include "piclib/formats.h"

#include <cstddef>

#include "piclib/frames.h"

namespace {

constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::size_t paletteOffset = fileHeaderSize + infoHeaderSize;
constexpr std::size_t paletteEntrySize = 4;

template <std::size_t size>
constexpr void putLittleEndian(std::array<std::uint8_t, size>& header, std::size_t offset,
                               std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        header[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A bottom-up BMP of frame width without compression; everything this system does not use
// (image size, resolution, colours used and important) is 0. Palette colours are 0xRRGGBB
// and go into the file as blue, green, red, 0. The pixels follow the palette at once.
template <std::size_t size, std::size_t colours>
constexpr std::array<std::uint8_t, size> bmpHeader(
    std::uint32_t fileSize, std::uint32_t rows, std::uint16_t bitsPerPixel,
    const std::array<std::uint32_t, colours>& palette) {
    static_assert(size == paletteOffset + colours * paletteEntrySize);
    std::array<std::uint8_t, size> header{};
    header[0] = 'B';
    header[1] = 'M';
    putLittleEndian(header, 2, fileSize, 4);
    putLittleEndian(header, 10, static_cast<std::uint32_t>(size), 4);
    putLittleEndian(header, 14, infoHeaderSize, 4);
    putLittleEndian(header, 18, frameWidth, 4);
    putLittleEndian(header, 22, rows, 4);  // positive: bottom row first, as frames are stored
    putLittleEndian(header, 26, 1, 2);     // one plane
    putLittleEndian(header, 28, bitsPerPixel, 2);
    for (std::size_t i = 0; i < colours; ++i) {
        putLittleEndian(header, paletteOffset + i * paletteEntrySize, palette[i], 3);
    }
    return header;
}

// The sizes that other programs know these files by.
static_assert(halfMonoBmpSize == 2110 && fullMonoBmpSize == 4158);
static_assert(halfColourBmpSize == 8310 && fullColourBmpSize == 16502);
static_assert(colourPictureSize(true) == 8192 && colourPictureSize(false) == 16384);
static_assert(halfGreySeriesSize == 6144 && halfFilmFrameSize == 8192);

constexpr auto fullMonoHeader =
    bmpHeader<monoHeaderSize>(fullMonoBmpSize, fullFrameRows, 1, singlePicturePalette);
constexpr auto halfMonoHeader =
    bmpHeader<monoHeaderSize>(halfMonoBmpSize, halfFrameRows, 1, singlePicturePalette);
constexpr auto fullColourHeader =
    bmpHeader<colourHeaderSize>(fullColourBmpSize, fullFrameRows, 4, colourPicturePalette);
constexpr auto halfColourHeader =
    bmpHeader<colourHeaderSize>(halfColourBmpSize, halfFrameRows, 4, colourPicturePalette);

}  // namespace

const std::array<std::uint8_t, monoHeaderSize>& monoBmpHeader(bool halfFrame) {
    return halfFrame ? halfMonoHeader : fullMonoHeader;
}

const std::array<std::uint8_t, colourHeaderSize>& colourBmpHeader(bool halfFrame) {
    return halfFrame ? halfColourHeader : fullColourHeader;
}

std::uint32_t bmpFileSizeField(const std::uint8_t* header) {
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | header[2 + i];
    return size;
}
