// Grey series to 16-colour BMP pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

int runGrey2bmp();
// What --help prints: the program, its dialogue, keys, files and statuses, in German.
extern const std::string_view grey2bmpHelp;

// Waits for J or N in either case, ignoring every other key, and echoes it in upper case.
bool readYesNo();
// Asks for another output name while the output picture of the run's first series exists
// (OUTNAME00.BMP, unless a dither series holds 00) and overwriting is refused.
void checkOutputName(std::string& outName, const std::string& firstSequence);
// The three frames of a series (4096 bytes apart) to 4-bit pixels, the left pixel in the high
// nibble: 15 where the short exposure is set, else 8 for the middle, 7 for the long, else 0.
void seriesToNibbles(const std::uint8_t* series, std::uint8_t* picture, bool halfFrame);
// Writes NAME.BMP with the 16-colour header of the mode.
void storeColourPicture(const std::uint8_t* picture, std::string_view name, bool halfFrame);
