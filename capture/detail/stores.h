// What the stores share: the numbered name, the store tone and the texts of a running series.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The base name followed by the counter's sequence number, without extension.
std::string numberedName(std::int32_t counter);
// Every stored picture or series is announced by the same short low tone.
void soundStoreTone();

// The texts of a series stand at one place, one over the other: the white label
// "Belichtung Nr " and a red digit right behind it.
void drawSeriesText(int colour, std::string_view text);
void showExposureLabel();
void showExposureDigit(std::string_view digit);
void eraseExposureDigit(std::string_view digit);
void eraseExposureLabel(std::string_view lastDigit);  // label and digit in one go
