// The film player's state: plain global data that lives as long as the program.
#pragma once

#include <cstdint>
#include <string>

#include "film/film_frame.h"
#include "piclib/frames.h"

struct PlayerState {
    std::string filmName;
    bool useFilm = false;  // film frames NAMEnn.4, else single pictures NAMEnn.BMP
    bool halfFrame = false;
    std::uint16_t frameSize = 0;
    std::int16_t delayMs = 0;
    long sequenceNumber = 0;  // never wraps: past 32767 the names simply get more digits
    std::uint16_t bytesRead = 0;
    alignas(16) Frame pictureFrame{};
    // Each film frame is read into the buffer the frame before it is not in, and becomes the
    // current one only when it was read whole.
    alignas(16) std::uint8_t planeBuffers[2][filmFrameBufferSize]{};
    int currentPlanes = 0;
};

extern PlayerState player;
