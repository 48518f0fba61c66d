// The five picture file kinds: BMP headers as constant tables, and the sizes that tell the modes.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int monoHeaderSize = 62;
inline constexpr int colourHeaderSize = 118;

// The 1-bit single-picture header and the 4-bit 16-colour header, for each picture mode.
const std::array<std::uint8_t, monoHeaderSize>& monoBmpHeader(bool halfFrame);
const std::array<std::uint8_t, colourHeaderSize>& colourBmpHeader(bool halfFrame);

inline constexpr std::uint32_t halfMonoBmpSize = 2110;
inline constexpr std::uint32_t fullMonoBmpSize = 4158;
inline constexpr std::uint32_t halfColourBmpSize = 8310;
inline constexpr std::uint32_t fullColourBmpSize = 16502;
inline constexpr std::uint32_t halfGreySeriesSize = 6144;
inline constexpr std::uint32_t halfFilmFrameSize = 8192;
inline constexpr std::uint16_t colourPictureSize(bool halfFrame) {
    return halfFrame ? 8192 : 16384;
}

// The 32-bit little-endian file size field at offset 2 of a BMP header.
std::uint32_t bmpFileSizeField(const std::uint8_t* header);
