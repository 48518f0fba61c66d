// The stores of the camera program: single pictures, grey series and dither series.
#pragma once

#include <cstdint>

void storeNextPicture(std::uint8_t* frame, std::int32_t& counter);
void takeGreySeries(std::int32_t& seriesCounter);
void takeDitherSeries(std::int32_t& seriesCounter);
