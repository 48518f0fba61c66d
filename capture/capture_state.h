// The camera program's state: plain global data that lives as long as the program.
#pragma once

#include <cstdint>
#include <string>

#include "capture/real48.h"
#include "piclib/frames.h"

struct CaptureState {
    std::string baseName;
    bool halfFrame = false;
    Real48 exposureTime{};
    Real48 contrastFactor{};
    std::int32_t singleCounter = 0;  // never wraps: past 32767 the names simply get more digits
    std::int32_t seriesCounter = 0;  // shared by the grey and the dither series
    bool automatic = false;
    bool quitRequested = false;
    alignas(16) Frame liveFrame{};
    // Short, middle and long exposure, in consecutive frame buffers; they outlast the series.
    alignas(16) Frame greyFrames[3]{};
    std::string exposureText;
    std::string contrastText;
};

extern CaptureState capture;

// Whole milliseconds for the capture: truncated toward zero and kept within 0 to 65535.
std::uint16_t wholeMs(long double ms);
