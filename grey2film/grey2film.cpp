// grey2film: every grey series of a name to a film frame of four plane images, shown as written.
#include "grey2film/grey2film.h"

#include <string>

#include "converters/grey_series_run.h"
#include "film/film_frame.h"
#include "piclib/codepage.h"
#include "piclib/dos_files.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"

namespace {

// The program's state: plain data that lives as long as the program.
struct Grey2filmState {
    std::string outName;
    bool halfFrame = false;
    alignas(16) std::uint8_t planes[filmFrameBufferSize]{};
};

Grey2filmState grey2film;

// The film frame as the player shows it, from the planes the series was converted to.
void displaySeries(const std::uint8_t*, const std::string&) {
    showFilmFrame(grey2film.planes, grey2film.halfFrame);
}

void convertSeries(const std::uint8_t* series, const std::string& sequence, bool display) {
    seriesToPlanes(series, grey2film.planes, grey2film.halfFrame);
    pc::DosFile file;
    createChecked(nameOfKind(grey2film.outName + sequence, PictureKind::filmFrame), file);
    writeFrames(grey2film.planes, pc::planeCount, file, grey2film.halfFrame);
    closeChecked(file);
    if (display) displaySeries(series, sequence);
}

}  // namespace

int runGrey2film() {
    const std::string seriesName = askSeriesName("Generierung von .4 Dateien aus .3 - Files",
                                                 cp437("für Filme mit 4 Graustufen."));
    grey2film.outName = seriesName;
    const long first = firstSeriesNumber(seriesName);
    grey2film.halfFrame = seriesHalfFrame(seriesName, first);
    convertSeriesRun(seriesName, first, grey2film.halfFrame, {convertSeries, displaySeries});
    return 0;
}
