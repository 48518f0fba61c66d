// The camera program: dialogue, live view with its key commands, shutdown.
#include "capture/capture.h"

#include "capture/capture_state.h"
#include "capture/detail/live_view.h"
#include "capture/sensor.h"
#include "piclib/codepage.h"
#include "piclib/frames.h"
#include "piclib/pc.h"

namespace {

constexpr long double startExposureMs = 100;
constexpr long double startContrast = 1.4L;
constexpr std::uint8_t allPlanes = 0x0F;

constexpr std::uint16_t endToneHz = 1000;
constexpr std::uint16_t endToneMs = 20;
constexpr int returnPromptX = 440;
constexpr int returnPromptY = 300;

// Takes, handles keys, shows, with no pause between passes; "E" ends it after its pass.
void runLiveView() {
    do {
        takePicture(capture.liveFrame, wholeMs(capture.exposureTime.value), capture.halfFrame);
        handleKeys();
        showFrame(allPlanes, capture.liveFrame, capture.halfFrame, 0);
    } while (!capture.quitRequested);
}

// The prompt takes the colour left current, green from the last exposure display.
void shutDown() {
    speakerOn(endToneHz);
    waitMs(endToneMs);
    speakerOff();
    OutTextXY(returnPromptX, returnPromptY, cp437("Return drücken"));
    readLine();
    CloseGraph();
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
    shutDown();
    return 0;
}
