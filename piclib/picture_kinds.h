// The five kinds of picture file, one row each: everything that names a kind takes it from here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "piclib/frames.h"

enum class PictureKind { singlePicture, colourPicture, greySeries, ditherSeries, filmFrame };

// Palette colours are 0xRRGGBB. The grey levels of the 16-colour picture use 15, 8 and 7 of its
// palette: here 8 is the lighter grey.
inline constexpr std::array<std::uint32_t, 2> singlePicturePalette = {0x000000, 0xFFFFFF};
inline constexpr std::array<std::uint32_t, 16> colourPicturePalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A file of a kind is its header, where it has one, and then as many frame sizes of its mode:
// the frames of a series or a film frame's plane images one after the other, the 1-bit or 4-bit
// pixels of a picture.
struct KindRow {
    PictureKind kind;
    std::string_view extension;  // as the programs write it, with its dot
    std::uint32_t headerBytes;   // a BMP header with its palette, or 0
    std::span<const std::uint32_t> palette;
    int frameSizes;
};

inline constexpr std::array<KindRow, 5> pictureKinds = {{
    {PictureKind::singlePicture, ".BMP", 62, singlePicturePalette, 1},
    {PictureKind::colourPicture, ".BMP", 118, colourPicturePalette, 4},
    {PictureKind::greySeries, ".3", 0, {}, 3},
    {PictureKind::ditherSeries, ".9", 0, {}, 9},
    {PictureKind::filmFrame, ".4", 0, {}, 4},
}};

constexpr const KindRow& kindRow(PictureKind kind) {
    for (const KindRow& row : pictureKinds) {
        if (row.kind == kind) return row;
    }
    return pictureKinds[0];  // every kind has its row
}

constexpr std::string_view extensionOf(PictureKind kind) {
    return kindRow(kind).extension;
}

// The size of a file of the kind in the mode.
constexpr std::uint32_t fileBytes(PictureKind kind, bool halfFrame) {
    const KindRow& row = kindRow(kind);
    return row.headerBytes + static_cast<std::uint32_t>(row.frameSizes) * frameSize(halfFrame);
}

// The name of the kind's file of a base name with its number: NAME00 to NAME00.3.
inline std::string nameOfKind(std::string_view numberedName, PictureKind kind) {
    std::string name(numberedName);
    name += extensionOf(kind);
    return name;
}
