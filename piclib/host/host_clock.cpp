// The host's clock on CLOCK_MONOTONIC, sleeping to absolute deadlines so that slices add no drift.
#include "piclib/host/host_clock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace pc {
namespace {

constexpr std::uint64_t sliceUs = 5'000;

std::uint64_t monotonicUs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000u;
}

void sleepUntilUs(std::uint64_t deadlineUs) {
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineUs / 1'000'000u);
    deadline.tv_nsec = static_cast<long>(deadlineUs % 1'000'000u * 1'000u);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

HostClock::HostClock(Display& display) : display_(display) {}

void HostClock::waitMs(std::uint16_t ms) {
    const std::uint64_t deadlineUs = monotonicUs() + std::uint64_t{ms} * 1'000u;
    for (;;) {
        display_.pump();
        const std::uint64_t nowUs = monotonicUs();
        if (nowUs >= deadlineUs) return;
        sleepUntilUs(std::min(deadlineUs, nowUs + sliceUs));
    }
}

std::uint64_t HostClock::nowUs() {
    return monotonicUs();
}

}  // namespace pc
