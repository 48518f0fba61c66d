// The camera program's state, and whole milliseconds from an exposure time.
#include "capture/capture_state.h"

#include <cmath>

namespace {

constexpr long double longestMs = 65535;

}  // namespace

CaptureState capture;

std::uint16_t wholeMs(long double ms) {
    const long double whole = std::trunc(ms);
    if (!(whole > 0)) return 0;
    if (whole > longestMs) return static_cast<std::uint16_t>(longestMs);
    return static_cast<std::uint16_t>(whole);
}
