// grey2bmp: every grey series of a name to a 16-colour BMP picture, three exposures on screen.
#include "grey2bmp/grey2bmp.h"

#include <cstring>
#include <string>

#include "converters/grey_series_run.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"

namespace {

std::string seriesName;
std::string outName;
bool halfFrame = false;
alignas(16) std::uint8_t seriesBuffer[seriesFrameCount * frameBufferSize];
alignas(16) std::uint8_t pictureBuffer[colourPictureSize(false)];

// Short, middle and long exposure side by side, drawn over the previous series.
void displaySeries(const std::string& sequence) {
    showStatus(outName + sequence);
    for (int i = 0; i < seriesFrameCount; ++i) {
        showFrame(pc::allPlanes, seriesBuffer + i * frameBufferSize, halfFrame,
                  static_cast<std::uint16_t>(i * frameRowBytes));
    }
}

void convertSeries(const std::string& sequence, bool display) {
    seriesToNibbles(seriesBuffer, pictureBuffer, halfFrame);
    storeColourPicture(pictureBuffer, outName + sequence, halfFrame);
    if (display) {
        displaySeries(sequence);
    } else if (!statusErasesWhole(outName + sequence)) {
        showStatus(outName + sequence);  // what sticks out of the status line stays on screen
    }
}

}  // namespace

int runGrey2bmp() {
    // Only a NAME00.3 shorter than its mode shows what the buffer held before the first series.
    std::memset(seriesBuffer, 0, sizeof seriesBuffer);
    seriesName =
        askSeriesName("Generierung von Bitmap-Dateien aus .3 - Files", "zur Weiterbearbeitung.");
    outName = seriesName;
    const long first = firstSeriesNumber(seriesName);
    checkOutputName(outName, sequenceText(first));
    halfFrame = seriesHalfFrame(seriesName, first);
    convertSeriesRun(seriesName, first, seriesBuffer, halfFrame, {convertSeries, displaySeries});
    return 0;
}
