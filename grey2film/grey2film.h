// Grey series to film frames.
#pragma once

#include <cstdint>
#include <string_view>

int runGrey2film();
// What --help prints: the program, its dialogue, keys, files and statuses, in German.
extern const std::string_view grey2filmHelp;

// The three frames of a series (4096 bytes apart) to the four plane images of the screen's
// colour index (4096 bytes apart): 15 where the short exposure is set, else 7 for the middle,
// 8 for the long, else 0.
void seriesToPlanes(const std::uint8_t* series, std::uint8_t* planes, bool halfFrame);
