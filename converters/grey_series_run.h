// The runs of grey series that the converters read: the dialogue, the mode, the loop, the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int seriesFrameCount = 3;  // short, middle and long exposure

// Clears the console, writes the program's two title lines and an empty line, asks for the base
// name of the series and returns it as typed.
std::string askSeriesName(std::string_view firstTitleLine, std::string_view secondTitleLine);

// The number of the run's first series: 0, or past the numbers that hold a dither series and no
// grey series at all where the run begins with them. That series takes the place of NAME00.3 in
// the dialogue, and one that is there but cannot be opened stops the run as NAME00.3 would.
long firstSeriesNumber(std::string_view seriesName);

// The picture mode of the run, from its first series alone: exactly three half frames make it a
// half frame run. A first series that cannot be opened stops the program with the run-time
// error report.
bool seriesHalfFrame(std::string_view seriesName, long firstNumber);

// What a converter does with each series the run read (its three frames, frameBufferSize bytes
// apart) and the number's text: converts and writes it, and draws its display when asked to;
// display draws the last series' display where that was left out. A display left out may still
// draw what the next display does not cover, as long as that one covers the rest.
struct SeriesConverter {
    void (*convert)(const std::uint8_t* series, const std::string& sequence, bool display);
    void (*display)(const std::uint8_t* series, const std::string& sequence);
};

// The graphics part of a batch: switches to graphics, reads the series from the first number on,
// passing over the numbers that hold a dither series and no grey series, until a number with a
// series that cannot be opened or with neither file; hands each series to the converter after
// the read, and ends with a short tone, "Return drücken" and Enter. The series starts dark and a
// short one keeps the previous one's frames past its end. The number never wraps, so a run of
// any length ends.
void convertSeriesRun(std::string_view seriesName, long firstNumber, bool halfFrame,
                      const SeriesConverter& converter);
