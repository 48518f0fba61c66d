// The scene the simulated camera shows: a step wedge, a lit wall with a ball, fine detail.
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "piclib/host/camera_scene.h"

namespace pc {
namespace {

constexpr double sceneWidth = CameraScene::width;

// Brightness is in natural-log units of light: brightness 0 discharges a cell in
// brightnessZeroUs, about what a full picture at 100 ms gives its cells with the scans.
constexpr double brightnessZeroUs = 280'000;

double lightOfBrightness(double brightness) {
    return std::exp(brightness) / brightnessZeroUs;
}

// A full picture's scans add to every cell's exposure the whole preset, five accesses a cell,
// and one more microsecond for each cell before it in the scan, since the read-out takes six.
constexpr double fullPresetUs = 5 * 128 * 256;
constexpr double scanUsPerRow = 128;

// The light that sets the cells of scene row y once a full picture waits waitMs.
double lightSetAfter(double waitMs, double y) {
    return 1 / (waitMs * 1000 + fullPresetUs + scanUsPerRow * (y + 0.5));
}

// The scene, from the top: a step wedge, a wall lit from the upper left that the ball crosses,
// and a strip of fine detail. Scene rows count from the bottom, as the row bytes do. The wedge's
// rows start at rows that the read-out's row map swaps with the row below, so that a read-out
// without the maps shows its edges ragged.
constexpr double wedgeRowHeight = 24;
constexpr double wallTop = 120;
constexpr double wedgeTop = wallTop + 5 * wedgeRowHeight;
constexpr double detailTop = 56;
constexpr double clothBrightness = -2;  // dark cloth above the wedge: white only after seconds

// Ten patches, two to a row, brightest at the top left. Each is lit to turn white at one wait
// of a full picture over its whole height, between the steps that a dither series takes at the
// start values (71, 77, 84, 91, 100, 108, 118, 128 and 139 ms): so each step lights one more
// patch, and a grey series at the same values shows one white, four light grey, four dark grey
// and one black patch.
constexpr std::array<double, 10> patchSetAfterMs = {64,    74.5,  81,    88,  96,
                                                    104.5, 113.5, 123.5, 134, 148};

double wedgeLight(double x, double y) {
    const auto row = static_cast<std::size_t>((wedgeTop - y) / wedgeRowHeight);
    const std::size_t patch = 2 * row + (x < sceneWidth / 2 ? 0 : 1);
    return lightSetAfter(patchSetAfterMs[patch], y);
}

// Lit from its upper left corner: bright there, then falling gently over most of the wall
// across the range that a full picture's start exposure and its series tell apart. The cube
// brightens the corner enough for a half picture's start exposure to find its greys there too.
double wallLight(double x, double y) {
    const double across = x / (sceneWidth - 1);
    const double down = (wallTop - y) / (wallTop - detailTop);
    const double t = 0.68 - (across + down) / 2;
    return lightOfBrightness(0.55 * t + 4 * t * t * t);
}

// A star of 24 spokes, white and black in turn, that meet finer than the cells can tell.
constexpr double starX = 31;
constexpr double starY = 33;
constexpr double starRadiusX = 30;  // a screen shows each row twice: round on the screen
constexpr double starRadiusY = 15;
constexpr double whiteBrightness = 0.7;
constexpr double blackBrightness = -1.2;

bool onWhiteSpoke(double x, double y) {
    const double angle = std::atan2((y - starY) / starRadiusY, (x - starX) / starRadiusX);
    return static_cast<int>(std::floor(angle / (2 * std::numbers::pi) * 24)) % 2 == 0;
}

// Bars one to four cells wide, upright above and lying below, in the sensor's right half.
constexpr double barsLeft = 72;
constexpr double barsBottom = 16;  // the bottom 16 rows lie below what the live view shows
constexpr double barsMiddle = 36;
constexpr double barsTop = 54;

bool onWhiteBar(double x, double y) {
    const int across = static_cast<int>(x - barsLeft);
    const int width = 1 + across / 16;
    const int along = y >= barsMiddle ? across % 16 : static_cast<int>(y - barsBottom);
    return (along / width) % 2 == 0;
}

double detailLight(double x, double y) {
    const double dx = (x - starX) / starRadiusX;
    const double dy = (y - starY) / starRadiusY;
    if (dx * dx + dy * dy < 1) {
        return lightOfBrightness(onWhiteSpoke(x, y) ? whiteBrightness : blackBrightness);
    }
    if (x >= barsLeft && y >= barsBottom && y < barsTop) {
        return lightOfBrightness(onWhiteBar(x, y) ? whiteBrightness : blackBrightness);
    }
    return lightOfBrightness(blackBrightness);
}

double sceneLightAt(double x, double y) {
    if (y > wedgeTop) return lightOfBrightness(clothBrightness);
    if (y > wallTop) return wedgeLight(x, y);
    if (y >= detailTop) return wallLight(x, y);
    return detailLight(x, y);
}

// The ball: it crosses the wall from left to right, once every ballPeriodMs, lit from the
// upper right, so that it shows against the bright and the dark end of the wall alike. A
// screen shows each row twice, so it is half as many rows high as it is columns wide, and looks
// round.
constexpr std::uint64_t ballPeriodMs = 4000;
constexpr double ballRadiusX = 22;
constexpr double ballRadiusY = 11;
constexpr double ballY = 96;

// The still scene, worked out once: its light needs single precision only.
const std::vector<float>& stillScene() {
    static const std::vector<float> light = [] {
        std::vector<float> points(CameraScene::width * CameraScene::height);
        for (int y = 0; y < CameraScene::height; ++y) {
            for (int x = 0; x < CameraScene::width; ++x) {
                points[y * CameraScene::width + x] = static_cast<float>(sceneLightAt(x, y));
            }
        }
        return points;
    }();
    return light;
}

}  // namespace

double StudioScene::stillLight(int x, int y) const {
    return stillScene()[y * width + x];
}

// The ball as it stood at that moment to the millisecond, lit from the upper right.
std::optional<double> StudioScene::movingLight(int x, int y, std::uint64_t atUs) {
    const std::uint64_t stepMs = heldAtMs_.value_or(atUs / 1000);
    if (stepMs != ballStepMs_) {
        ballStepMs_ = stepMs;
        const double phase = static_cast<double>(stepMs % ballPeriodMs) / ballPeriodMs;
        ballX_ = -ballRadiusX + phase * (sceneWidth + 2 * ballRadiusX);
    }
    const double dx = (x - ballX_) / ballRadiusX;
    const double dy = (y - ballY) / ballRadiusY;
    const double distance2 = dx * dx + dy * dy;
    if (distance2 >= 1) return std::nullopt;
    // The surface normal (dx, dy, dz) against the light's unit vector (1, 1, 1.4) / 2: from a
    // highlight of brightness 1 down to a shadow of brightness -3.
    const double facing = (dx + dy + 1.4 * std::sqrt(1 - distance2)) / 2;
    return lightOfBrightness(2 * facing - 1);
}

}  // namespace pc
