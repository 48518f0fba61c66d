// The 48-bit real: rounding to 40 significant bits, the ends of the range, the camera's values.
#include "capture/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "capture/capture_state.h"

namespace {

std::string printed(const char* format, long double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A plain reference on the raw x87 layout: the 64-bit significand with its leading 1, plus the
// 41st bit, cut to 40 bits.
long double referenceRound(long double x) {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, 8);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&x) + 8, 2);
    const int exponent = (signAndExponent & 0x7FFF) - 16383 - 63;
    const std::uint64_t rounded = (significand >> 24) + ((significand >> 23) & 1);
    const long double magnitude = std::ldexp(static_cast<long double>(rounded), exponent + 24);
    return signAndExponent & 0x8000 ? -magnitude : magnitude;
}

TEST(Real48, RoundsToFortySignificantBitsWithTiesAwayFromZero) {
    struct Case {
        long double in;
        long double out;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {100, 100},
        {65535, 65535},
        {1 + 0x1p-39L, 1 + 0x1p-39L},  // the last stored bit
        {1 + 0x1p-40L, 1 + 0x1p-39L},  // a tie goes away from zero
        {-(1 + 0x1p-40L), -(1 + 0x1p-39L)},
        {1 + 0x1p-40L - 0x1p-63L, 1},             // just below the tie
        {1 + 0x1p-39L + 0x1p-40L, 1 + 0x1p-38L},  // a tie above an odd last bit still goes up
        {2 - 0x1p-41L, 2},                        // the carry runs into the exponent
        {0x1p-128L, 0x1p-128L},
        {0x1.8p-129L, 0},  // below the range
        {-0x1.8p-129L, 0},
        {0x1p-200L, 0},
        {real48Largest, real48Largest},
        {0x1p127L, real48Largest},  // beyond the range
        {1e300L, real48Largest},
        {-1e300L, -real48Largest},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toReal48(c.in).value, c.out) << printed("%La", c.in);
    }
}

TEST(Real48, MatchesTheBitwiseReferenceAcrossTheRange) {
    std::mt19937_64 random(48);
    std::uniform_real_distribution<double> exponents(-120, 120);
    for (int i = 0; i < 200000; ++i) {
        const long double x =
            std::exp2(static_cast<long double>(exponents(random))) * (i % 2 ? -1 : 1);
        ASSERT_EQ(toReal48(x).value, referenceRound(x)) << printed("%La", x);
    }
}

TEST(Real48, TheCameraStartValuesAndTheirWholeMilliseconds) {
    const long double contrast = toReal48(1.4L).value;
    EXPECT_EQ(printed("%.17Lg", contrast), "1.3999999999996362");
    EXPECT_LT(contrast, 1.4L);
    EXPECT_EQ(wholeMs(100 * contrast), 139);  // not 140
    EXPECT_EQ(wholeMs(100 / contrast), 71);
}

TEST(Real48, WholeMillisecondsTruncateAndStayWithinTheCaptureRange) {
    struct Case {
        long double ms;
        std::uint16_t whole;
    };
    const Case cases[] = {{100.9L, 100},  {0.6L, 0},          {0, 0},        {-3.5L, 0},
                          {65535, 65535}, {65535.99L, 65535}, {1e30L, 65535}};
    for (const Case& c : cases) EXPECT_EQ(wholeMs(c.ms), c.whole) << printed("%Lg", c.ms);
}

}  // namespace
