// The runs of grey series that the converters read: the dialogue, the mode, the loop, the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int seriesFrameCount = 3;  // short, middle and long exposure

// Clears the console, writes the program's two title lines and an empty line, asks for the base
// name of the series and returns it as typed.
std::string askSeriesName(std::string_view firstTitleLine, std::string_view secondTitleLine);

// The picture mode of the run, from NAME00.3 alone: exactly three half frames make it a half
// frame run. A NAME00.3 that cannot be opened stops the program with the run-time error report.
bool seriesHalfFrame(std::string_view seriesName);

// The graphics part of a batch: switches to graphics, reads NAME00.3, NAME01.3, ... into the
// series buffer until the first number whose file is missing, hands each number's text to
// convertSeries after the read, and ends with a short tone, "Return drücken" and Enter. The
// number never wraps, so a run of any length ends.
void convertSeriesRun(std::string_view seriesName, std::uint8_t* series, bool halfFrame,
                      void (*convertSeries)(const std::string& sequence));
