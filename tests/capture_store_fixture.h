// Test helpers for the camera's stores: a sensor that records its exposures, screen areas, files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/capture_state.h"
#include "piclib/pc.h"
#include "piclib/testing/test_machine.h"
#include "piclib/vga.h"
#include "tests/support.h"

namespace stores_test {

using support::readFile;
using support::screenArea;

// Where the series write their texts, wide enough for the label and two digits.
inline std::vector<int> seriesTextArea(const pc::VgaScreen& screen) {
    return screenArea(screen, 250, 250, 16 * 8, 8);
}
inline std::vector<int> statusArea(const pc::VgaScreen& screen) {
    return screenArea(screen, 230, 270, 121, 9);
}

struct DrawnText {
    int colour;
    std::string text;
};

// The screen that the given texts, drawn one over the other in this order, leave on a machine
// of its own.
inline pc::VgaScreen drawnOnFreshScreen(int x, int y, const std::vector<DrawnText>& texts) {
    pc::testing::TestMachine reference;
    reference.run([&] {
        InitGraph();
        for (const DrawnText& t : texts) {
            SetColor(t.colour);
            OutTextXY(x, y, t.text);
        }
        return 0;
    });
    return reference.vga();
}

inline std::vector<int> expectedSeriesText(const std::vector<DrawnText>& texts) {
    return seriesTextArea(drawnOnFreshScreen(250, 250, texts));
}

inline std::vector<int> expectedStatus(const std::string& text) {
    return statusArea(drawnOnFreshScreen(230, 270, {{15, text}}));
}

// A sensor whose cells all read bright once the time between preset and read-out reaches
// brightFromMs, so every picture is uniform and its exposure shows in the file. It notes each
// exposure and what the series text area showed when the read-out began.
class ExposureRecorder final : public pc::ParallelDevice {
public:
    explicit ExposureRecorder(pc::testing::TestMachine& m, std::uint64_t brightFromMs = 1'000'000)
        : clock_(m.clock()), screen_(m.vga()), brightFromMs_(brightFromMs) {}

    void writeData(std::uint8_t) override { ++accesses; }
    void writeControl(std::uint8_t value) override {
        ++accesses;
        if (value == presetColumnStrobe || value == presetRowStrobe) {
            presetting_ = true;
            lastPresetUs_ = clock_.nowUs();
        } else if (value == readColumnStrobe && presetting_) {
            presetting_ = false;
            const std::uint64_t ms = (clock_.nowUs() - lastPresetUs_) / 1000;
            exposuresMs.push_back(ms);
            textsSeen.push_back(seriesTextArea(screen_));
            bright_ = ms >= brightFromMs_;
        }
    }
    std::uint8_t readStatus() override {
        ++accesses;
        return bright_ ? pixelBit : 0;
    }

    std::vector<std::uint64_t> exposuresMs;
    std::vector<std::vector<int>> textsSeen;
    std::uint64_t accesses = 0;

private:
    static constexpr std::uint8_t presetColumnStrobe = 0x03;
    static constexpr std::uint8_t presetRowStrobe = 0x0B;
    static constexpr std::uint8_t readColumnStrobe = 0x00;
    static constexpr std::uint8_t pixelBit = 0x20;
    pc::Clock& clock_;
    const pc::VgaScreen& screen_;
    std::uint64_t brightFromMs_;
    std::uint64_t lastPresetUs_ = 0;
    bool presetting_ = false;
    bool bright_ = false;
};

// The camera's state as after its dialogue, with the given exposure time and contrast factor.
inline void startCapture(long double exposureMs, long double factor, bool halfFrame) {
    capture = CaptureState{};
    capture.baseName = "bild";
    capture.halfFrame = halfFrame;
    capture.exposureTime = toReal48(exposureMs);
    capture.contrastFactor = toReal48(factor);
}

// A frame-sized run of one byte value, as a uniform sensor picture gives it.
inline std::vector<std::uint8_t> uniform(std::uint8_t value, std::size_t bytes) {
    return std::vector<std::uint8_t>(bytes, value);
}

}  // namespace stores_test
