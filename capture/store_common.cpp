// What the stores share: the numbered name, the store tone and the texts of a running series.
#include "capture/capture_state.h"
#include "capture/detail/stores.h"
#include "piclib/pc.h"
#include "piclib/picture_store.h"

namespace {

constexpr std::uint16_t storeToneHz = 50;
constexpr std::uint16_t storeToneMs = 45;

constexpr int seriesTextX = 250;
constexpr int seriesTextY = 250;
constexpr int labelColour = 15;
constexpr int digitColour = 4;
constexpr int eraseColour = 0;
constexpr std::string_view exposureLabel = "Belichtung Nr ";

// Blanks as wide as the label, so that the digit lands right behind it.
std::string behindLabel(std::string_view digit) {
    return std::string(exposureLabel.size(), ' ') + std::string(digit);
}

}  // namespace

std::string numberedName(std::int32_t counter) {
    return capture.baseName + sequenceText(counter);
}

void soundStoreTone() {
    speakerOn(storeToneHz);
    waitMs(storeToneMs);
    speakerOff();
}

void drawSeriesText(int colour, std::string_view text) {
    SetColor(colour);
    OutTextXY(seriesTextX, seriesTextY, text);
}

void showExposureLabel() {
    drawSeriesText(labelColour, exposureLabel);
}
void showExposureDigit(std::string_view digit) {
    drawSeriesText(digitColour, behindLabel(digit));
}
void eraseExposureDigit(std::string_view digit) {
    drawSeriesText(eraseColour, behindLabel(digit));
}

void eraseExposureLabel(std::string_view lastDigit) {
    drawSeriesText(eraseColour, std::string(exposureLabel) + std::string(lastDigit));
}
