#pragma once
// Lookup tables of the fixed-point maths (written by tools/fixtables.py).
#include <cstdint>

using Fixed = std::int32_t;

// Quarter-wave sine, 0..a quarter turn inclusive, 1024 steps a turn.
extern const Fixed fixsintable[257];
// atan(i / 256) in coarse angles (1024 a turn).
extern const std::uint8_t fixatantable[257];
// atan(i / 256) in fine angles (65536 a turn); the last entry repeats 45 degrees.
extern const std::uint16_t fixatanfinetable[258];
// asin(i / 512) in coarse angles.
extern const std::uint8_t fixasintable[512];
// min(255, floor(16 * sqrt(i + 1))): brackets a square root from its top byte.
extern const std::uint8_t fixsqrtseed[256];
// One straight segment of the square-root curve per power of two.
extern const Fixed fixcurveslope[32];
extern const Fixed fixcurvebase[32];
