// The film player's state: plain global data that lives as long as the program.
#pragma once

#include <cstdint>
#include <string>

#include "film/film_frame.h"
#include "piclib/frames.h"
#include "piclib/picture_store.h"

struct PlayerState {
    std::string filmName;
    bool useFilm = false;  // film frames NAMEnn.4, else single pictures NAMEnn.BMP
    bool halfFrame = false;
    std::uint16_t frameSize = 0;
    std::int16_t delayMs = 0;
    long sequenceNumber = 0;  // never wraps: past 32767 the names simply get more digits
    std::uint16_t bytesRead = 0;
    alignas(16) Frame pictureFrame{};
    // Each film frame is read into the buffer the frame before it is not in, its planes as the
    // file holds them, and becomes the current one only when it was read whole.
    alignas(16) std::uint8_t planeBuffers[2][filmFrameBufferSize]{};
    int currentPlanes = 0;
    RunPath framePath;  // the film frames' path, which only the number changes in
};

extern PlayerState player;
