#pragma once
// 64-bit arithmetic on pairs of 32-bit words, as the fixed-point divisions
// use it. Results outside 32 bits saturate instead of trapping.
#include <cstdint>

struct Pair64 {
    std::uint32_t lo;
    std::uint32_t hi;
};

inline std::uint64_t pair64value(Pair64 v) { return (std::uint64_t(v.hi) << 32) | v.lo; }
inline Pair64 pair64of(std::uint64_t v) { return {std::uint32_t(v), std::uint32_t(v >> 32)}; }

// The nearest 32-bit value: the largest of its sign when v does not fit.
inline std::int32_t sat32(std::int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return std::int32_t(v);
}

Pair64 umul64(std::uint32_t a, std::uint32_t b);
Pair64 imul64(std::int32_t a, std::int32_t b);
// The high word must be below the divisor; otherwise (divisor 0 included)
// the quotient is 0xFFFFFFFF.
std::uint32_t udiv64by32(Pair64 n, std::uint32_t d);
// Truncates towards zero; a quotient that does not fit (divisor 0 included)
// gives the largest value of its sign.
std::int32_t idiv64by32(Pair64 n, std::int32_t d);
// n - quotient * d, the quotient as the division above gives it.
std::uint32_t umod64by32(Pair64 n, std::uint32_t d);
std::int32_t imod64by32(Pair64 n, std::int32_t d);
Pair64 add64(Pair64 a, Pair64 b);
Pair64 neg64(Pair64 a);
// Shift counts are taken modulo 64.
Pair64 lsl64(Pair64 a, int count);
Pair64 lsr64(Pair64 a, int count);
Pair64 asr64(Pair64 a, int count);
Pair64 shl64(std::int32_t v, int count);
