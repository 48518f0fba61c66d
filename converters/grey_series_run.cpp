// The runs of grey series that the converters read: the dialogue, the mode, the loop, the end.
#include "converters/grey_series_run.h"

#include "piclib/dos_files.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/numbered_run.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "run_end/run_end.h"

namespace {

std::string seriesFileName(std::string_view seriesName, const std::string& sequence) {
    return nameOfKind(std::string(seriesName) + sequence, PictureKind::greySeries);
}

// The run's series after number, read into the buffer with one open, past the numbers that
// dither series hold; false where the run ends: at a number whose series cannot be opened,
// unless it has none and a dither series holds it.
bool readNextSeries(std::string_view seriesName, long& number, std::uint8_t* series,
                    std::uint16_t& bytesRead, bool halfFrame) {
    const auto numbered = [seriesName](long n) {
        return std::string(seriesName) + sequenceText(n);
    };
    long next = number + 1;
    if (!nextInRun(
            next,
            [&](long n) {
                return readFramesFound(nameOfKind(numbered(n), PictureKind::greySeries), series,
                                       bytesRead, halfFrame, seriesFrameCount);
            },
            [&](long n) { return isDitherGap(numbered(n), PictureKind::greySeries); })) {
        return false;
    }
    number = next;
    return true;
}

// The prompt in white, right of the three frames of grey2bmp, so it shows in both modes.
void finishBatch() {
    SetColor(15);
    endRun();
}

}  // namespace

std::string askSeriesName(std::string_view firstTitleLine, std::string_view secondTitleLine) {
    clearConsole();
    writeLine(firstTitleLine);
    writeLine(secondTitleLine);
    writeLine();
    writeText("von welchen Dateien (NAME ohne Nummer): ");
    return readLine();
}

long firstSeriesNumber(std::string_view seriesName) {
    const long first = firstInRun(seriesName, PictureKind::greySeries, 0);
    return first < 0 ? 0 : first;  // the open of NAME00.3 then says what is missing
}

bool seriesHalfFrame(std::string_view seriesName, long firstNumber) {
    pc::DosFile file;
    openChecked(seriesFileName(seriesName, sequenceText(firstNumber)), file);
    const std::uint32_t sizeBytes = fileSizeChecked(file);
    closeChecked(file);
    return sizeBytes == halfGreySeriesSize;
}

// A series' display is drawn only where the window will take it before the next series is
// drawn over it, and the last one always: each display replaces the whole of the one before, so
// the screen at every resting point is the same as if every series had been drawn. A display
// left out is no resting point, since whatever of it was drawn would reach the window without
// the rest.
void convertSeriesRun(std::string_view seriesName, long firstNumber, bool halfFrame,
                      const SeriesConverter& converter) {
    // Only a NAME00.3 shorter than its mode shows the dark frames before the first series.
    alignas(16) std::uint8_t series[seriesFrameCount * frameBufferSize]{};
    InitGraph();
    ClearDevice();
    long number = firstNumber;
    std::uint16_t bytesRead = 0;  // a short series keeps the previous one's frames
    readFrames(seriesFileName(seriesName, sequenceText(number)), series, bytesRead, halfFrame,
               seriesFrameCount);
    bool displayed = false;
    do {
        displayed = pc::windowTakesNextPicture();
        converter.convert(series, sequenceText(number), displayed);
        if (displayed) pc::frameDisplayed();
    } while (readNextSeries(seriesName, number, series, bytesRead, halfFrame));
    if (!displayed) converter.display(series, sequenceText(number));
    finishBatch();
}
