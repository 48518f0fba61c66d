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
constexpr unsigned seamPixel = 64;   // first pixel of the sensor's right half
constexpr unsigned seamGap = 5;      // the right half sits this many pixels further right
constexpr double sceneWidth = 133;   // 128 pixels plus the gap
constexpr double sceneHeight = 256;  // one scene row per row byte

// The cells do not lie in the order of their address bytes: within each group of eight columns
// the upper four run backwards, and within each group of four rows the lower two are swapped.
unsigned cellColumn(unsigned columnByte) {
    return (columnByte & 4) ? columnByte ^ 3 : columnByte;
}
unsigned cellRow(unsigned rowByte) {
    return (rowByte & 2) ? rowByte : rowByte ^ 1;
}

// The wall: lit by a lamp a little right of the centre, brighter to the right, with a gentle
// wave across it. Brightness is in natural-log units of light; brightness 0 discharges a
// cell in brightnessZeroUs, about what a full picture at 100 ms gives its cells with the scans.
// The cube stretches the bright and dark ends, so that exposures from about 10 ms to about a
// second all find a boundary somewhere, while much of the picture lies in the mid greys.
constexpr double brightnessZeroUs = 280'000;

double wallBrightness(double x, double y) {
    const double u = x / (sceneWidth - 1);
    const double w = (y - (sceneHeight - 1) / 2) / ((sceneHeight - 1) / 2);
    const double lamp = std::exp(-((u - 0.6) * (u - 0.6) / 0.15 + w * w / 0.6));
    const double wave = std::sin(2 * std::numbers::pi * (1.5 * u + 0.5 * w));
    const double s = 0.9 * lamp + 0.72 * (u - 0.5) + 0.09 * wave - 0.36;
    return s + 4 * s * s * s;
}

double lightOnWall(double x, double y) {
    return std::exp(wallBrightness(x, y)) / brightnessZeroUs;
}

// The ball: it crosses the middle of the picture from left to right, once every
// ballPeriodMs, in front of the wall, lit from the upper right like the wall, so that it shows
// against bright and dark parts alike. A screen shows each row twice, so it is half as many rows
// high as it is columns wide, and looks round.
constexpr std::uint64_t ballPeriodMs = 4000;
constexpr double ballRadiusX = 22;
constexpr double ballRadiusY = 11;

// Cells beside the seam leak: where the light is too low to set them, they set at random.
bool seamCellLeaks(unsigned column, unsigned row, std::uint64_t atUs) {
    std::uint64_t h = atUs * 0x9E3779B97F4A7C15u ^ ((column << 8 | row) * 0xBF58476D1CE4E5B9u);
    h ^= h >> 31;
    h *= 0x94D049BB133111EBu;
    h ^= h >> 29;
    return (h & 1) != 0;
}

}  // namespace

// What every camera of this make shares: where its cells lie and the light of the wall on them,
// indexed by the address bytes as they arrive on the bus.
struct SimulatedCamera::Layout {
    std::array<float, 256> sceneX{};   // where the cells of a column byte lie in the scene
    std::array<float, 256> sceneY{};   // where the cells of a row byte lie in the scene
    std::array<bool, 256> nearSeam{};  // the unreliable cells beside the sensor's seam
    std::vector<float> wallLight;      // row byte * 256 + column byte; per microsecond

    Layout() : wallLight(256 * 256, 0.0f) {
        sceneX.fill(-1e6f);  // outside the optical area: dark, never reached by the ball
        for (unsigned columnByte = firstColumn; columnByte <= lastColumn; ++columnByte) {
            const unsigned pixel = lastColumn - cellColumn(columnByte);
            sceneX[columnByte] = static_cast<float>(pixel < seamPixel ? pixel : pixel + seamGap);
            nearSeam[columnByte] = pixel + 2 >= seamPixel && pixel < seamPixel + 2;
        }
        for (unsigned rowByte = 0; rowByte < 256; ++rowByte) {
            sceneY[rowByte] = static_cast<float>(cellRow(rowByte));
            for (unsigned columnByte = firstColumn; columnByte <= lastColumn; ++columnByte) {
                wallLight[rowByte * 256 + columnByte] =
                    static_cast<float>(lightOnWall(sceneX[columnByte], sceneY[rowByte]));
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
// halfway through the exposure to the millisecond, else from the wall.
double SimulatedCamera::lightOn(unsigned column, unsigned row, std::uint64_t atUs) {
    const std::uint64_t stepMs = atUs / 1000;
    if (stepMs != ballStepMs_) {
        ballStepMs_ = stepMs;
        const double phase = static_cast<double>(stepMs % ballPeriodMs) / ballPeriodMs;
        ballX_ = -ballRadiusX + phase * (sceneWidth + 2 * ballRadiusX);
    }
    const double dx = (layout_.sceneX[column] - ballX_) / ballRadiusX;
    const double dy = (layout_.sceneY[row] - (sceneHeight - 1) / 2) / ballRadiusY;
    const double distance2 = dx * dx + dy * dy;
    if (distance2 >= 1) {
        return layout_.wallLight[row * 256 + column];
    }
    // The surface normal (dx, dy, dz) against the light's unit vector (1, 1, 1.4) / 2: from a
    // highlight of brightness 1 down to a shadow of brightness -3.
    const double facing = (dx + dy + 1.4 * std::sqrt(1 - distance2)) / 2;
    return std::exp(2 * facing - 1) / brightnessZeroUs;
}

}  // namespace pc
