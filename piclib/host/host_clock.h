// The host's clock: monotonic time, and waits that keep the window alive.
#pragma once

#include <cstdint>

#include "piclib/machine.h"

namespace pc {

// waitMs sleeps to a deadline in short slices and looks after the window between them, so that
// the window stays responsive and keys typed into it meanwhile are queued.
class HostClock final : public Clock {
public:
    explicit HostClock(Display& display);
    void waitMs(std::uint16_t ms) override;
    std::uint64_t nowUs() override;

private:
    Display& display_;
};

}  // namespace pc
