// The runs of grey series that the converters read: the dialogue, the mode, the loop, the end.
#include "converters/grey_series_run.h"

#include "piclib/dos_files.h"
#include "piclib/formats.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "run_end/run_end.h"

namespace {

std::string seriesFileName(std::string_view seriesName, const std::string& sequence) {
    std::string name(seriesName);
    name += sequence;
    name += ".3";
    return name;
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
    const long first = nextInRun(seriesName, ".3", 0);
    return first < 0 ? 0 : first;  // the open of NAME00.3 then says what is missing
}

bool seriesHalfFrame(std::string_view seriesName, long firstNumber) {
    pc::DosFile file;
    openChecked(seriesFileName(seriesName, sequenceText(firstNumber)), file);
    const std::uint32_t sizeBytes = fileSizeChecked(file);
    closeChecked(file);
    return sizeBytes == halfGreySeriesSize;
}

void convertSeriesRun(std::string_view seriesName, long firstNumber, std::uint8_t* series,
                      bool halfFrame, void (*convertSeries)(const std::string& sequence)) {
    InitGraph();
    ClearDevice();
    long number = firstNumber;
    do {
        const std::string sequence = sequenceText(number);
        std::uint16_t bytesRead = 0;  // a short series keeps the previous one's frames
        readFrames(seriesFileName(seriesName, sequence), series, bytesRead, halfFrame,
                   seriesFrameCount);
        convertSeries(sequence);
        number = nextInRun(seriesName, ".3", number + 1);
    } while (number >= 0);
    finishBatch();
}
