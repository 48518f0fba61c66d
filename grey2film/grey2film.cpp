// grey2film: every grey series of a name to a film frame of four plane images, shown as written.
#include "grey2film/grey2film.h"

#include <cstring>
#include <string>

#include "converters/grey_series_run.h"
#include "film/film_frame.h"
#include "piclib/codepage.h"
#include "piclib/dos_files.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"

namespace {

std::string seriesName;
std::string outName;
bool halfFrame = false;
alignas(16) std::uint8_t seriesBuffer[seriesFrameCount * frameBufferSize];
alignas(16) std::uint8_t planeBuffer[filmFrameBufferSize];

void displaySeries(const std::string&) {
    showFilmFrame(planeBuffer, halfFrame);
}

void convertSeries(const std::string& sequence, bool display) {
    seriesToPlanes(seriesBuffer, planeBuffer, halfFrame);
    pc::DosFile file;
    createChecked(outName + sequence + ".4", file);
    for (int p = 0; p < pc::planeCount; ++p) {
        writeFrame(planeBuffer + p * frameBufferSize, file, halfFrame);
    }
    closeChecked(file);
    if (display) displaySeries(sequence);
}

}  // namespace

int runGrey2film() {
    // Only a NAME00.3 shorter than its mode shows what the buffer held before the first series.
    std::memset(seriesBuffer, 0, sizeof seriesBuffer);
    seriesName = askSeriesName("Generierung von .4 Dateien aus .3 - Files",
                               cp437("für Filme mit 4 Graustufen."));
    outName = seriesName;
    const long first = firstSeriesNumber(seriesName);
    halfFrame = seriesHalfFrame(seriesName, first);
    convertSeriesRun(seriesName, first, seriesBuffer, halfFrame, {convertSeries, displaySeries});
    return 0;
}
