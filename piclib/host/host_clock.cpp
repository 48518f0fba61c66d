// The host's clock on CLOCK_MONOTONIC.
#include "piclib/host/host_clock.h"

#include <time.h>

#include <cerrno>

namespace pc {

std::uint64_t HostClock::nowUs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Part microseconds are dropped, so 1,999 ns counts as 1.
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000u;
}

void HostClock::sleepUntilUs(std::uint64_t deadlineUs) {
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(deadlineUs / 1'000'000u);
    // The remainder keeps tv_nsec below one second: 2,500,000 us becomes 2 s and 500,000,000 ns.
    deadline.tv_nsec = static_cast<long>(deadlineUs % 1'000'000u * 1'000u);
    // A handled signal ends the sleep early; the deadline is absolute, so the same call resumes it
    // unchanged.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace pc
