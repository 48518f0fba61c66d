// Rounding extended-precision results into the 48-bit real.
#include "capture/real48.h"

#include <cmath>

namespace {

constexpr int significantBits = 40;

}  // namespace

Real48 toReal48(long double extended) {
    if (extended == 0) return {};
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(extended), &exponent);
    // The 40 leading bits become the integer part; adding a half there is adding the 41st bit,
    // which rounds ties away from zero. Both steps are exact in the 64-bit significand.
    const long double kept = std::floor(std::ldexp(fraction, significantBits) + 0.5L);
    long double magnitude = std::ldexp(kept, exponent - significantBits);
    if (magnitude < real48Smallest) return {};
    if (magnitude > real48Largest) magnitude = real48Largest;
    return {std::signbit(extended) ? -magnitude : magnitude};
}
