// The simulated camera: a physical model of the one-bit sensor on the parallel port.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "piclib/host/camera_scene.h"
#include "piclib/machine.h"

namespace pc {

// Each cell is charged by its preset and discharged by the light that falls on it until it is
// read, so the time between preset and read-out decides its bit. The light comes from the scene
// in front of the cells, the studio scene unless another is given.
//
// Time is the clock's, read once when a scan starts, plus one microsecond of bus time for every
// port access, counted here: the accesses cost the host next to nothing, but on the real bus
// they take that long, and a cell's exposure includes the scans.
class SimulatedCamera final : public ParallelDevice {
public:
    explicit SimulatedCamera(Clock& clock);
    SimulatedCamera(Clock& clock, std::unique_ptr<CameraScene> scene);
    void writeData(std::uint8_t value) override;
    void writeControl(std::uint8_t value) override;
    std::uint8_t readStatus() override;

private:
    enum class Scan : std::uint8_t { none, preset, readOut };

    // The clock never sees the bus time counted here, so all of it is added.
    std::uint64_t nowUs() const { return clockUs_ + busAccesses_; }
    void startScan(Scan scan);
    bool cellBit();
    double lightOn(unsigned column, unsigned row, std::uint64_t atUs);

    struct Layout;
    static const Layout& sharedLayout();

    Clock& clock_;
    const Layout& layout_;
    std::unique_ptr<CameraScene> scene_;
    std::vector<float> stillLight_;  // row byte * 256 + column byte: the scene's, per cell
    std::uint64_t clockUs_ = 0;      // the clock when the current scan started
    std::uint64_t busAccesses_ = 0;  // all port accesses so far, one microsecond each
    Scan scan_ = Scan::none;

    std::uint8_t dataLines_ = 0;
    std::uint8_t columnByte_ = 0;
    std::uint8_t rowByte_ = 0;
    bool cellSelected_ = false;  // a read-out cell drives the status line

    std::vector<std::uint64_t> presetUs_;  // row byte * 256 + column byte: when last charged
};

}  // namespace pc
