// The grey series: three exposures shown as a four-level picture and stored on request.
#include <cstring>

#include "capture/capture_state.h"
#include "capture/detail/stores.h"
#include "capture/sensor.h"
#include "capture/series.h"
#include "piclib/frames.h"
#include "piclib/pc.h"
#include "piclib/picture_kinds.h"
#include "piclib/picture_store.h"
#include "piclib/vga.h"

namespace {

constexpr int questionColour = 15;
constexpr int eraseColour = 0;
constexpr std::string_view storeQuestion = "Speichern (J/N)";

// The bottom frame row goes lowest: screen line 478 for a full frame, 256 for a half frame.
constexpr std::uint16_t fullBottomOffset = 38240;
constexpr std::uint16_t halfBottomOffset = 20480;
constexpr std::uint16_t rowPairBytes = 2 * pc::bytesPerLine;

using PlaneRows = std::uint8_t[pc::planeCount][frameRowBytes];

void selectPlane(int plane) {
    portOut(pc::sequencerIndexPort, pc::mapMaskRegister);
    portOut(pc::sequencerDataPort, static_cast<std::uint8_t>(1 << plane));
}

// Each row fills two scan lines of every plane.
void writeRowPlanes(const PlaneRows& planeRows, std::uint16_t offset) {
    for (int plane = 0; plane < pc::planeCount; ++plane) {
        selectPlane(plane);
        videoWrite(offset, planeRows[plane], frameRowBytes);
        videoWrite(static_cast<std::uint16_t>(offset + pc::bytesPerLine), planeRows[plane],
                   frameRowBytes);
    }
}

// Keys typed earlier are answers in their turn; anything but J or N is passed over.
std::uint8_t answerStoreQuestion() {
    std::uint8_t answer = 0;
    while (answer != 'J' && answer != 'N') answer = upperCase(waitKey());
    return answer;
}

void storeGreySeries(std::int32_t& seriesCounter) {
    const std::string name = nameOfKind(numberedName(seriesCounter), PictureKind::greySeries);
    pc::DosFile file;
    createChecked(name, file, pc::Earlier::kept);
    for (const auto& frame : capture.greyFrames) writeFrame(frame, file, capture.halfFrame);
    closeChecked(file);
    showStatus(name);
    ++seriesCounter;
    soundStoreTone();
}

}  // namespace

void showGreyComposite(const std::uint8_t* shortFrame, const std::uint8_t* middleFrame,
                       const std::uint8_t* longFrame, bool halfFrame) {
    std::uint16_t offset = halfFrame ? halfBottomOffset : fullBottomOffset;
    PlaneRows planeRows;
    for (int start = 0; start < frameSize(halfFrame); start += frameRowBytes) {
        for (int i = 0; i < frameRowBytes; ++i) {
            const std::uint8_t s = shortFrame[start + i];
            const std::uint8_t m = middleFrame[start + i];
            const std::uint8_t l = longFrame[start + i];
            planeRows[0][i] = planeRows[1][i] = planeRows[2][i] = greyLowPlanes(s, m);
            planeRows[3][i] = greyTopPlane(s, m, l);
        }
        // The top 16 rows of a full frame wrap past the visible 38400 bytes of the planes.
        writeRowPlanes(planeRows, offset);
        offset = static_cast<std::uint16_t>(offset - rowPairBytes);
    }
}

void takeGreySeries(std::int32_t& seriesCounter) {
    const long double e = capture.exposureTime.value;
    const long double k = capture.contrastFactor.value;
    const bool half = capture.halfFrame;
    std::memcpy(capture.greyFrames[1], capture.liveFrame, frameBufferSize);

    showExposureLabel();
    showExposureDigit("2");
    takePicture(capture.greyFrames[0], wholeMs(e / k), half);
    eraseExposureDigit("2");
    showExposureDigit("3");
    takePicture(capture.greyFrames[2], wholeMs(e * k), half);
    eraseExposureLabel("3");

    showGreyComposite(capture.greyFrames[0], capture.greyFrames[1], capture.greyFrames[2], half);
    drawSeriesText(questionColour, storeQuestion);
    const std::uint8_t answer = answerStoreQuestion();
    drawSeriesText(eraseColour, storeQuestion);
    if (answer == 'J') storeGreySeries(seriesCounter);
}
