// grey2bmp: every grey series of a name to a 16-colour BMP picture, three exposures on screen.
#include "grey2bmp/grey2bmp.h"

#include <cstring>
#include <string>

#include "converters/grey_series_run.h"
#include "piclib/formats.h"
#include "piclib/frames.h"
#include "piclib/machine.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"

namespace {

std::string seriesName;
std::string outName;
bool halfFrame = false;
alignas(16) std::uint8_t seriesBuffer[seriesFrameCount * frameBufferSize];
alignas(16) std::uint8_t pictureBuffer[colourPictureSize(false)];

void convertSeries(const std::string& sequence) {
    seriesToNibbles(seriesBuffer, pictureBuffer, halfFrame);
    storeColourPicture(pictureBuffer, outName + sequence, halfFrame);
    // Short, middle and long exposure side by side, drawn over the previous series.
    for (int i = 0; i < seriesFrameCount; ++i) {
        showFrame(pc::allPlanes, seriesBuffer + i * frameBufferSize, halfFrame,
                  static_cast<std::uint16_t>(i * frameRowBytes));
    }
    pc::frameDisplayed();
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
    convertSeriesRun(seriesName, first, seriesBuffer, halfFrame, convertSeries);
    return 0;
}
