#pragma once
// Fixed-point division, scaled multiply-divide and bit scan.
// A divisor of 0 or a quotient beyond 32 bits is the caller's fault; it gives
// the largest value of the quotient's sign (the sign of the dividend for
// a divisor of 0) instead of trapping, unless stated otherwise.
#include <cstdint>

#include "cmn/fixtables.h"

// a / b in 16.16; wraps modulo 2^32 when the quotient needs more than 15
// integer bits.
Fixed fixdiv(Fixed a, Fixed b);
// (a << 16) / b on a 64-bit dividend.
Fixed fixdivwide(Fixed a, Fixed b);
// fixdivwide(a, b), or a unchanged when b is 0.
Fixed fixdivsafe(Fixed a, Fixed b);
// (a * b) / c with the product held in 64 bits.
std::int32_t muldiv(std::int32_t a, std::int32_t b, std::int32_t c);
// Position of the highest set bit; 0 for 0 and for 1.
int highbit(std::uint32_t x);
