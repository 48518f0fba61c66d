// The simulated camera: a physical model of the one-bit sensor on the parallel port.
#pragma once

#include <array>
#include <cstdint>

#include "piclib/machine.h"

namespace pc {

// Each cell is charged by its preset and discharged by the light that falls on it until it is
// read, so the time between preset and read-out decides its bit. The scene is deterministic in
// time: smooth grey gradients and a bright disc that moves.
class SimulatedCamera final : public ParallelDevice {
public:
    explicit SimulatedCamera(Clock& clock);
    void writeData(std::uint8_t value) override;
    void writeControl(std::uint8_t value) override;
    std::uint8_t readStatus() override;

private:
    Clock& clock_;
    // ... the helper fills in the model's state
};

}  // namespace pc
