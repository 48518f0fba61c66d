// The BMP headers of the picture kinds as constant tables, and the sizes that tell the modes.
#pragma once

#include <array>
#include <cstdint>

#include "piclib/picture_kinds.h"

inline constexpr int monoHeaderSize =
    static_cast<int>(kindRow(PictureKind::singlePicture).headerBytes);
inline constexpr int colourHeaderSize =
    static_cast<int>(kindRow(PictureKind::colourPicture).headerBytes);

// The 1-bit single-picture header and the 4-bit 16-colour header, for each picture mode.
const std::array<std::uint8_t, monoHeaderSize>& monoBmpHeader(bool halfFrame);
const std::array<std::uint8_t, colourHeaderSize>& colourBmpHeader(bool halfFrame);

inline constexpr std::uint32_t halfMonoBmpSize = fileBytes(PictureKind::singlePicture, true);
inline constexpr std::uint32_t fullMonoBmpSize = fileBytes(PictureKind::singlePicture, false);
inline constexpr std::uint32_t halfColourBmpSize = fileBytes(PictureKind::colourPicture, true);
inline constexpr std::uint32_t fullColourBmpSize = fileBytes(PictureKind::colourPicture, false);
inline constexpr std::uint32_t halfGreySeriesSize = fileBytes(PictureKind::greySeries, true);
inline constexpr std::uint32_t halfFilmFrameSize = fileBytes(PictureKind::filmFrame, true);
inline constexpr std::uint16_t colourPictureSize(bool halfFrame) {
    return static_cast<std::uint16_t>(fileBytes(PictureKind::colourPicture, halfFrame) -
                                      colourHeaderSize);
}

// The 32-bit little-endian file size field at offset 2 of a BMP header.
std::uint32_t bmpFileSizeField(const std::uint8_t* header);
