// Byte writes into the planar screen model, shared by the video memory service and the frame
// display, which writes whole rows without a call per row.
#pragma once

#include <cstdint>
#include <cstring>

#include "piclib/vga.h"

namespace pc::detail {

// The sequencer's map mask, as written through ports 0x3C4 (index 2) and 0x3C5.
inline void selectMapMask(VgaScreen& screen, std::uint8_t mask) {
    screen.sequencerIndex = mapMaskRegister;
    screen.mapMask = mask & allPlanes;
}

// A byte written to video memory goes into every plane that the map mask enables; offsets
// wrap at the end of the 64 KB window.
inline void writePlanes(VgaScreen& screen, std::uint16_t offsetBytes, const std::uint8_t* bytes,
                        std::uint16_t count) {
    const unsigned end = offsetBytes + count;
    for (int k = 0; k < planeCount; ++k) {
        if (!(screen.mapMask & (1 << k))) continue;
        auto& plane = screen.planes[k];
        if (count == 16 && end <= plane.size()) {
            std::memcpy(plane.data() + offsetBytes, bytes, 16);  // a frame row, kept inline
        } else if (end <= plane.size()) {
            std::memcpy(plane.data() + offsetBytes, bytes, count);
        } else {
            for (unsigned i = 0; i < count; ++i) plane[(offsetBytes + i) & 0xFFFF] = bytes[i];
        }
    }
}

}  // namespace pc::detail
