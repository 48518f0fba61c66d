// The correction of every read-out at the seam between the sensor's two halves.
#pragma once

#include <cstdint>

void trimSeamEdges(std::uint8_t* frame, bool halfFrame);
void fillSeamGap(std::uint8_t* frame, bool halfFrame);
