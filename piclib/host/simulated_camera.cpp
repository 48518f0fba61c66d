// The simulated camera's cells and their wiring, which sample the scene put in front of them.
#include "piclib/host/simulated_camera.h"

#include <array>
#include <utility>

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

// The cells do not lie in the order of their address bytes: within each group of eight columns
// the upper four run backwards, and within each group of four rows the lower two are swapped.
unsigned cellColumn(unsigned columnByte) {
    return (columnByte & 4) ? columnByte ^ 3 : columnByte;
}
unsigned cellRow(unsigned rowByte) {
    return (rowByte & 2) ? rowByte : rowByte ^ 1;
}

// Cells beside the seam leak: where the light is too low to set them, they set at random.
bool seamCellLeaks(unsigned column, unsigned row, std::uint64_t atUs) {
    std::uint64_t h = atUs * 0x9E3779B97F4A7C15u ^ ((column << 8 | row) * 0xBF58476D1CE4E5B9u);
    h ^= h >> 31;
    h *= 0x94D049BB133111EBu;
    h ^= h >> 29;
    return (h & 1) != 0;
}

}  // namespace

// What every camera of this make shares: where its cells lie in the scene, indexed by the
// address bytes as they arrive on the bus.
struct SimulatedCamera::Layout {
    std::array<int, 256> sceneX{};     // where the cells of a column byte lie in the scene
    std::array<int, 256> sceneY{};     // where the cells of a row byte lie in the scene
    std::array<bool, 256> inArea{};    // the column bytes of the optical area
    std::array<bool, 256> nearSeam{};  // the unreliable cells beside the sensor's seam

    Layout() {
        for (unsigned columnByte = firstColumn; columnByte <= lastColumn; ++columnByte) {
            const unsigned pixel = lastColumn - cellColumn(columnByte);
            sceneX[columnByte] = static_cast<int>(pixel < seamPixel ? pixel : pixel + seamGap);
            inArea[columnByte] = true;
            nearSeam[columnByte] = pixel + 2 >= seamPixel && pixel < seamPixel + 2;
        }
        for (unsigned rowByte = 0; rowByte < 256; ++rowByte) {
            sceneY[rowByte] = static_cast<int>(cellRow(rowByte));
        }
    }
};

SimulatedCamera::SimulatedCamera(Clock& clock)
    : SimulatedCamera(clock, std::make_unique<StudioScene>()) {}

SimulatedCamera::SimulatedCamera(Clock& clock, std::unique_ptr<CameraScene> scene)
    : clock_(clock),
      layout_(sharedLayout()),
      scene_(std::move(scene)),
      stillLight_(256 * 256, 0.0f),
      presetUs_(256 * 256, neverCharged) {
    for (unsigned rowByte = 0; rowByte < 256; ++rowByte) {
        for (unsigned columnByte = firstColumn; columnByte <= lastColumn; ++columnByte) {
            stillLight_[rowByte * 256 + columnByte] = static_cast<float>(
                scene_->stillLight(layout_.sceneX[columnByte], layout_.sceneY[rowByte]));
        }
    }
}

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

// The light on a cell, per microsecond: from what moves where it covers the cell halfway
// through the exposure, else from the still scene; none outside the optical area.
double SimulatedCamera::lightOn(unsigned column, unsigned row, std::uint64_t atUs) {
    if (!layout_.inArea[column]) return 0;
    const auto moving = scene_->movingLight(layout_.sceneX[column], layout_.sceneY[row], atUs);
    return moving ? *moving : stillLight_[row * 256 + column];
}

}  // namespace pc
