// The key commands of the live view: one waiting key per pass, the automatic store, the display.
#include <algorithm>
#include <cstdint>

#include "capture/capture.h"
#include "capture/capture_state.h"
#include "capture/detail/live_view.h"
#include "capture/series.h"
#include "piclib/pc.h"

namespace {

// The exposure factors are not reciprocals: "Q" then "A" leaves 0.918 of the time.
constexpr long double fineLonger = 1.03L;
constexpr long double fineShorter = 0.97L;
constexpr long double coarseLonger = 1.53L;
constexpr long double coarseShorter = 0.6L;
// The contrast keys share the fine factor, once multiplying and once dividing.
constexpr long double contrastStep = 1.03L;

// The capture takes at most 65535 ms; the exposure time stops there, so the value shown is the
// one the capture uses. Shortening may run it down to 0, from which no key brings it back.
constexpr long double longestExposureMs = 65535;
constexpr std::uint16_t selfTimerMs = 6000;

void scaleExposure(long double factor) {
    const Real48 scaled = toReal48(capture.exposureTime.value * factor);
    capture.exposureTime.value = std::min(scaled.value, longestExposureMs);
}

// The series divide and multiply by the factor, so it stays within the range of the format
// instead of running out to 0.
void setContrast(long double extended) {
    capture.contrastFactor.value = std::max(toReal48(extended).value, real48Smallest);
    showContrast();
}

struct KeyCommand {
    std::uint8_t key;
    void (*action)();
};

// Keys are told apart by their exact byte, so case matters.
constexpr KeyCommand keyTable[] = {
    {'q', [] { scaleExposure(fineLonger); }},
    {'a', [] { scaleExposure(fineShorter); }},
    {'Q', [] { scaleExposure(coarseLonger); }},
    {'A', [] { scaleExposure(coarseShorter); }},
    {' ', [] { storeNextPicture(capture.liveFrame, capture.singleCounter); }},
    {'g', [] { takeGreySeries(capture.seriesCounter); }},
    {'9', [] { takeDitherSeries(capture.seriesCounter); }},
    {0x8E, [] { capture.automatic = true; }},   // Ä
    {0x99, [] { capture.automatic = false; }},  // Ö
    {'K', [] { setContrast(capture.contrastFactor.value * contrastStep); }},
    {'k', [] { setContrast(capture.contrastFactor.value / contrastStep); }},
    {'E', [] { capture.quitRequested = true; }},
    {'v',
     [] {
         waitMs(selfTimerMs);
         takeGreySeries(capture.seriesCounter);
     }},
};

// The 0 in front of an extended key is not in the table; its second byte comes in the next pass.
void actOn(std::uint8_t key) {
    for (const KeyCommand& command : keyTable) {
        if (command.key == key) {
            command.action();
            return;
        }
    }
}

}  // namespace

void handleKeys() {
    if (keyWaiting()) actOn(waitKey());
    if (capture.automatic) storeNextPicture(capture.liveFrame, capture.singleCounter);
    showExposure();
}
