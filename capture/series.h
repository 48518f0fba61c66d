// The stores of the camera program: single pictures, grey series and dither series.
#pragma once

#include <cstdint>

void storeNextPicture(std::uint8_t* frame, std::int32_t& counter);
void takeGreySeries(std::int32_t& seriesCounter);
void takeDitherSeries(std::int32_t& seriesCounter);

// The four-level picture of a grey series, drawn straight into the four bit planes.
void showGreyComposite(const std::uint8_t* shortFrame, const std::uint8_t* middleFrame,
                       const std::uint8_t* longFrame, bool halfFrame);
