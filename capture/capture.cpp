// The camera program: dialogue, live view with its key commands, shutdown.
#include "capture/capture.h"

#include "capture/capture_state.h"
#include "capture/detail/live_view.h"
#include "capture/sensor.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/vga.h"
#include "run_end/run_end.h"

namespace {

constexpr long double startExposureMs = 100;
constexpr long double startContrast = 1.4L;

// Takes, handles keys, shows, with no pause between passes; "E" ends it after its pass.
void runLiveView() {
    do {
        takePicture(capture.liveFrame, wholeMs(capture.exposureTime.value), capture.halfFrame);
        handleKeys();
        showFrame(pc::allPlanes, capture.liveFrame, capture.halfFrame, 0);
    } while (!capture.quitRequested);
}

}  // namespace

// The graphics result is not looked at: without an adapter the first drawing call stops.
void setupCamera() {
    askBaseName();
    askPictureMode();
    InitGraph();
    capture.exposureTime = toReal48(startExposureMs);
    capture.singleCounter = 0;
    capture.seriesCounter = 0;
    capture.automatic = false;
    capture.contrastFactor = toReal48(startContrast);
    capture.quitRequested = false;
    drawHelpScreen();
    showContrast();
}

int runCapture() {
    capture = CaptureState{};
    setupCamera();
    runLiveView();
    endRun();  // the prompt in green, the colour the last exposure display left
    return 0;
}
