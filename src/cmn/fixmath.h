#pragma once
// 16.16 fixed-point maths of the simulation: pure integer arithmetic, so
// linked machines and replays get bit-identical results.
// Coarse angles have 1024 steps a turn (256 = a quarter turn), fine angles
// 65536; only the low 10 or 16 bits of an angle count.
#include <cstdint>

#include "cmn/fixtables.h"

// (a * b) >> 16, rounded to nearest.
Fixed fixmul(Fixed a, Fixed b);

Fixed fixsin(std::int32_t angle);
Fixed fixcos(std::int32_t angle);
void fixsincos(std::int32_t angle, Fixed *sine, Fixed *cosine);

// Coarse angle of the vector, -512..512; y is the sine side. (0, 0) gives 128.
std::int32_t fixatan2(std::int32_t y, std::int32_t x);
// Fine angle of the vector, -32768..32768. (0, 0) gives 8192.
std::int32_t fixatan2fine(std::int32_t y, std::int32_t x);

Fixed fixsinfine(std::int32_t angle);
Fixed fixcosfine(std::int32_t angle);
void fixsincosfine(std::int32_t angle, Fixed *sine, Fixed *cosine);

// Coarse arcsine of a / b (b > 0): -256 when a <= -b, 256 when a >= b.
std::int32_t fixasinratio(std::int32_t a, std::int32_t b);
std::int32_t fixasin(Fixed ratio);
std::int32_t fixacos(Fixed ratio);

// 2^32 / x; the largest value of the quotient's sign when it does not fit
// (x = 0 gives 0x7FFFFFFF).
Fixed fixrecip(Fixed x);
// floor(sqrt(x)), exact.
std::uint32_t fixsqrt(std::uint32_t x);
// Piecewise-linear approximation of the square root of a Fixed (0 for 0).
Fixed fixtablecurve(Fixed x);
// Length of (a, b) in the same units; exact for magnitudes below 65536,
// saturated beyond.
std::int32_t fixlength(std::int32_t a, std::int32_t b);

// out[j] = sum of v[i] * m[3i + j] (row vector times row-major matrix).
void fixvecmat3(const Fixed v[3], const Fixed m[9], Fixed out[3]);
// out = a * b; out may be a or b.
void fixmat3mul(const Fixed a[9], const Fixed b[9], Fixed out[9]);

// (a << 16) / b and its remainder, through the 64-bit pair routines.
Fixed fixdivmod(Fixed a, Fixed b, Fixed *remainder);
