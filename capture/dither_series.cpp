// The dither series: nine exposures along a ladder around the exposure time, each stored as taken.
#include <cmath>

#include "capture/capture_state.h"
#include "capture/detail/stores.h"
#include "capture/sensor.h"
#include "capture/series.h"
#include "piclib/frames.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"

namespace {

constexpr int ladderSteps = 9;

// E times K to the power (i - 4) / 4, with the logarithm and the step held as 48-bit reals.
std::uint16_t ladderExposureMs(int index) {
    const Real48 logFactor = toReal48(logl(capture.contrastFactor.value));
    const Real48 step = toReal48((static_cast<long double>(index) - 4.0f) * 0.25f);
    return wholeMs(capture.exposureTime.value * expl(logFactor.value * step.value));
}

}  // namespace

void takeDitherSeries(std::int32_t& seriesCounter) {
    const bool half = capture.halfFrame;
    const std::string name = numberedName(seriesCounter);
    // Created before the first exposure, so a missing picture directory stops the series at once.
    pc::DosFile file;
    createChecked(nameOfKind(name, PictureKind::ditherSeries), file, pc::Earlier::kept);

    showExposureLabel();
    std::string digit;
    for (int i = 0; i < ladderSteps; ++i) {
        eraseExposureDigit(digit);
        digit = std::to_string(i);
        showExposureDigit(digit);
        takePicture(capture.liveFrame, ladderExposureMs(i), half);
        writeFrame(capture.liveFrame, file, half);
        showFrame(pc::allPlanes, capture.liveFrame, half, 0);
        showStatus(name);
    }
    closeChecked(file);
    eraseExposureLabel(digit);
    ++seriesCounter;
    soundStoreTone();
}
