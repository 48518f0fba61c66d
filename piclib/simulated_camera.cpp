// The simulated camera's cells, their wiring, and the scene in front of them.
#include "piclib/simulated_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pc {
namespace {

// The camera's own view of the wiring, written down here apart from the port's header on
// purpose: the sensor protocol is tested against this model, so a mistake in the names the
// protocol uses must not creep into the camera too.
// The control patterns the capture program strobes; any other pattern leaves the cells alone.
constexpr std::uint8_t presetColumn = 0x03;  // Strobe, Auto Feed: column byte for a charge
constexpr std::uint8_t presetRow = 0x0B;     // with Select In: row byte, the cell is charged
constexpr std::uint8_t readColumn = 0x00;    // column byte for a read
constexpr std::uint8_t readRow = 0x08;       // Select In: row byte, the cell drives Paper Out
constexpr std::uint8_t pixelLine = 0x20;     // Paper Out carries the cell's bit
// The sensor drives only Paper Out; the other status lines float high.
constexpr std::uint8_t floatingLines = 0xFF & ~pixelLine;

constexpr std::uint64_t neverCharged = ~std::uint64_t{0};

// The optical area: 128 columns of column bytes 0x40 to 0xBF, pixel 0 at the highest.
constexpr unsigned firstColumn = 0x40;
constexpr unsigned lastColumn = 0xBF;
constexpr unsigned seamPixel = 64;  // first pixel of the sensor's right half
constexpr unsigned seamGap = 5;     // the right half sits this many pixels further right
constexpr double sceneWidth = 133;  // 128 pixels plus the gap

// The cells do not lie in the order of their address bytes: within each group of eight columns
// the upper four run backwards, and within each group of four rows the lower two are swapped.
unsigned cellColumn(unsigned columnByte) {
    return (columnByte & 4) ? columnByte ^ 3 : columnByte;
}
unsigned cellRow(unsigned rowByte) {
    return (rowByte & 2) ? rowByte : rowByte ^ 1;
}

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

// Cells beside the seam leak: where the light is too low to set them, they set at random.
bool seamCellLeaks(unsigned column, unsigned row, std::uint64_t atUs) {
    std::uint64_t h = atUs * 0x9E3779B97F4A7C15u ^ ((column << 8 | row) * 0xBF58476D1CE4E5B9u);
    h ^= h >> 31;
    h *= 0x94D049BB133111EBu;
    h ^= h >> 29;
    return (h & 1) != 0;
}

}  // namespace

// What every camera of this make shares: where its cells lie and the light of the scene on them,
// indexed by the address bytes as they arrive on the bus.
struct SimulatedCamera::Layout {
    std::array<float, 256> sceneX{};   // where the cells of a column byte lie in the scene
    std::array<float, 256> sceneY{};   // where the cells of a row byte lie in the scene
    std::array<bool, 256> nearSeam{};  // the unreliable cells beside the sensor's seam
    std::vector<float> sceneLight;     // row byte * 256 + column byte; per microsecond

    Layout() : sceneLight(256 * 256, 0.0f) {
        sceneX.fill(-1e6f);  // outside the optical area: dark, never reached by the ball
        for (unsigned columnByte = firstColumn; columnByte <= lastColumn; ++columnByte) {
            const unsigned pixel = lastColumn - cellColumn(columnByte);
            sceneX[columnByte] = static_cast<float>(pixel < seamPixel ? pixel : pixel + seamGap);
            nearSeam[columnByte] = pixel + 2 >= seamPixel && pixel < seamPixel + 2;
        }
        for (unsigned rowByte = 0; rowByte < 256; ++rowByte) {
            sceneY[rowByte] = static_cast<float>(cellRow(rowByte));
            for (unsigned columnByte = firstColumn; columnByte <= lastColumn; ++columnByte) {
                sceneLight[rowByte * 256 + columnByte] =
                    static_cast<float>(sceneLightAt(sceneX[columnByte], sceneY[rowByte]));
            }
        }
    }
};

SimulatedCamera::SimulatedCamera(Clock& clock)
    : clock_(clock), layout_(sharedLayout()), presetUs_(256 * 256, neverCharged) {}

const SimulatedCamera::Layout& SimulatedCamera::sharedLayout() {
    static const Layout layout;
    return layout;
}

void SimulatedCamera::writeData(std::uint8_t value) {
    ++busAccesses_;
    dataLines_ = value;
}

void SimulatedCamera::writeControl(std::uint8_t value) {
    ++busAccesses_;
    cellSelected_ = false;
    switch (value) {
        case presetColumn:
        case readColumn:
            columnByte_ = dataLines_;
            break;
        case presetRow:
            rowByte_ = dataLines_;
            startScan(Scan::preset);
            presetUs_[rowByte_ * 256u + columnByte_] = nowUs();
            break;
        case readRow:
            rowByte_ = dataLines_;
            startScan(Scan::readOut);
            cellSelected_ = true;
            break;
        default:
            break;
    }
}

std::uint8_t SimulatedCamera::readStatus() {
    ++busAccesses_;
    return cellSelected_ && cellBit() ? floatingLines | pixelLine : floatingLines;
}

// The clock is read once per scan: within a scan only the bus time counted here passes.
void SimulatedCamera::startScan(Scan scan) {
    if (scan_ != scan) {
        scan_ = scan;
        clockUs_ = clock_.nowUs();
    }
}

bool SimulatedCamera::cellBit() {
    const std::uint64_t readUs = nowUs();
    const std::uint64_t chargedUs = presetUs_[rowByte_ * 256u + columnByte_];
    if (chargedUs > readUs) {
        return false;  // never charged: nothing to discharge
    }
    const std::uint64_t exposureUs = readUs - chargedUs;
    const double light = lightOn(columnByte_, rowByte_, chargedUs + exposureUs / 2);
    if (light * static_cast<double>(exposureUs) >= 1.0) {
        return true;
    }
    return layout_.nearSeam[columnByte_] && seamCellLeaks(columnByte_, rowByte_, readUs);
}

// The light on a cell, per microsecond: from the ball where it covers the cell, as it stood
// halfway through the exposure to the millisecond, else from the scene.
double SimulatedCamera::lightOn(unsigned column, unsigned row, std::uint64_t atUs) {
    const std::uint64_t stepMs = heldAtMs_.value_or(atUs / 1000);
    if (stepMs != ballStepMs_) {
        ballStepMs_ = stepMs;
        const double phase = static_cast<double>(stepMs % ballPeriodMs) / ballPeriodMs;
        ballX_ = -ballRadiusX + phase * (sceneWidth + 2 * ballRadiusX);
    }
    const double dx = (layout_.sceneX[column] - ballX_) / ballRadiusX;
    const double dy = (layout_.sceneY[row] - ballY) / ballRadiusY;
    const double distance2 = dx * dx + dy * dy;
    if (distance2 >= 1) {
        return layout_.sceneLight[row * 256 + column];
    }
    // The surface normal (dx, dy, dz) against the light's unit vector (1, 1, 1.4) / 2: from a
    // highlight of brightness 1 down to a shadow of brightness -3.
    const double facing = (dx + dy + 1.4 * std::sqrt(1 - distance2)) / 2;
    return lightOfBrightness(2 * facing - 1);
}

}  // namespace pc
