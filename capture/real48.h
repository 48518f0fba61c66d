// The 48-bit real of exposure time and contrast factor: 40 significant bits, 8-bit exponent.
#pragma once

#include <cfloat>

static_assert(LDBL_MANT_DIG == 64, "the 48-bit real is computed in x87 extended precision");

// Held widened: a long double whose value is always one the 48-bit format can hold.
struct Real48 {
    long double value = 0;
};

// The ends of the format's range: 2^-128, and a full 40-bit significand times 2^126.
inline constexpr long double real48Smallest = 0x1p-128L;
inline constexpr long double real48Largest = 0x1.fffffffffep+126L;

// The extended-precision result rounded to 40 significant bits by adding its 41st bit; below
// 2^-128 it becomes 0; beyond the largest 48-bit value it stays at the end of the range.
Real48 toReal48(long double extended);
