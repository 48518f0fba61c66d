// The planar VGA model: four 64 KB planes, the sequencer's map mask and the drawing state.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int screenWidth = 640;
inline constexpr int screenHeight = 480;
inline constexpr int bytesPerLine = 80;
inline constexpr int planeCount = 4;
inline constexpr std::uint8_t allPlanes = (1 << planeCount) - 1;  // the map mask of every plane
inline constexpr std::uint16_t sequencerIndexPort = 0x3C4;
inline constexpr std::uint16_t sequencerDataPort = 0x3C5;
inline constexpr std::uint8_t mapMaskRegister = 2;

struct VgaScreen {
    std::array<std::array<std::uint8_t, 65536>, planeCount> planes{};
    std::uint8_t sequencerIndex = 0;
    std::uint8_t mapMask = allPlanes;
    bool graphicsOn = false;
    std::uint8_t colour = 15;
    bool changed = false;  // something was drawn since the display last showed the planes
};

// Colour index 0 to 15 of pixel (x, y): the sum of plane k's bit times 2^k.
int colourAt(const VgaScreen& screen, int x, int y);

// The default 16-colour palette as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> defaultPalette;

}  // namespace pc
