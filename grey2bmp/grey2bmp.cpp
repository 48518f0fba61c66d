// grey2bmp: every grey series of a name to a 16-colour BMP picture, three exposures on screen.
#include "grey2bmp/grey2bmp.h"

#include <string>

#include "converters/grey_series_run.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"

namespace {

// The program's state: plain data that lives as long as the program.
struct Grey2bmpState {
    std::string outName;
    bool halfFrame = false;
    alignas(16) std::uint8_t picture[colourPictureSize(false)]{};
};

Grey2bmpState grey2bmp;

// Short, middle and long exposure side by side, drawn over the previous series.
void displaySeries(const std::uint8_t* series, const std::string& sequence) {
    showStatus(grey2bmp.outName + sequence);
    for (int i = 0; i < seriesFrameCount; ++i) {
        showFrame(pc::allPlanes, series + i * frameBufferSize, grey2bmp.halfFrame,
                  static_cast<std::uint16_t>(i * frameRowBytes));
    }
}

void convertSeries(const std::uint8_t* series, const std::string& sequence, bool display) {
    const std::string name = grey2bmp.outName + sequence;
    seriesToNibbles(series, grey2bmp.picture, grey2bmp.halfFrame);
    storeColourPicture(grey2bmp.picture, name, grey2bmp.halfFrame);
    if (display) {
        displaySeries(series, sequence);
    } else if (!statusErasesWhole(name)) {
        showStatus(name);  // what sticks out of the status line stays on screen
    }
}

}  // namespace

int runGrey2bmp() {
    const std::string seriesName =
        askSeriesName("Generierung von Bitmap-Dateien aus .3 - Files", "zur Weiterbearbeitung.");
    grey2bmp.outName = seriesName;
    const long first = firstSeriesNumber(seriesName);
    checkOutputName(grey2bmp.outName, sequenceText(first));
    grey2bmp.halfFrame = seriesHalfFrame(seriesName, first);
    convertSeriesRun(seriesName, first, grey2bmp.halfFrame, {convertSeries, displaySeries});
    return 0;
}
