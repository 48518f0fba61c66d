// The host's clock: monotonic time, and sleeps to a deadline.
#pragma once

#include <cstdint>

#include "piclib/machine.h"

namespace pc {

// CLOCK_MONOTONIC, sleeping to absolute deadlines, so that a wait taken in slices adds no drift.
class HostClock final : public Clock {
public:
    std::uint64_t nowUs() override;
    void sleepUntilUs(std::uint64_t deadlineUs) override;
};

}  // namespace pc
