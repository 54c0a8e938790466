/*
 * Fixed-point mathematics on 16.16 values, built on lookup tables. Coarse angles have 1024 steps a
 * turn and fine angles 65536, so a fine angle shifted right by 6 is a coarse one. The
 * trigonometric routines fold their input into the part a table covers, look it up and unfold the
 * result by sign and offset; the fine forms add a correction or interpolate. fixlength, the matrix
 * routines and the ratio arcsine are composed from these basic ones.
 */
#include "cmn/fixmath.h"

#include <utility>

#include "cmn/fixdiv.h"
#include "cmn/math64.h"

namespace {

// Fixed-point sums are 32-bit and wrap on overflow, never trap; unsigned
// arithmetic keeps the wrap defined.
std::int32_t wrapadd(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) + std::uint32_t(b)); }

std::uint32_t magnitude(std::int32_t v) { return v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v); }

// Index into the arctangent table of small / large (small < large), 0..256.
std::uint32_t atanindex(std::uint32_t small, std::uint32_t large)
{
    // Both ways round small / large to the nearest 256th. The result can be 256, so the table
    // needs an entry there. Equal values must not come here: the quotient of the second way would
    // no longer fit 32 bits.
    if (small < 0x800000) return std::uint32_t((std::uint64_t(small) * 256 + large / 2) / large);
    std::uint32_t q = udiv64by32(Pair64{0, small}, large);
    return (q >> 24) + ((q >> 23) & 1);
}

// Fine steps 0..63 below a coarse step, as radians * 2^23.
std::int32_t finefraction(std::int32_t angle) { return ((angle & 63) * 411774) >> 9; }

// The two shifts together remove the 23 fraction bits of d. Shifting value first keeps the product
// within 32 bits: 16384 * 50667 fits, 65536 * 50667 would not.
std::int32_t fineterm(Fixed value, std::int32_t d) { return ((value >> 2) * d) >> 21; }

}  // namespace

Fixed fixmul(Fixed a, Fixed b)
{
    std::int64_t p = std::int64_t(a) * b;
    // Adding bit 15 rounds to nearest, halves upward: 3 times 0.5 (32768) gives 98304, which
    // becomes 1 + 1 = 2.
    return std::int32_t(std::uint32_t((p >> 16) + ((p >> 15) & 1)));
}

Fixed fixsin(std::int32_t angle)
{
    // The low 8 bits are the place in the quadrant and the next two its number, which holds for
    // negative angles too: -1 gives place 255 in quadrant 3, hence -fixsintable[1]. The mirrored
    // quadrants read index 256 when i is 0.
    std::int32_t i = angle & 255;
    switch ((angle >> 8) & 3) {
    case 0: return fixsintable[i];
    case 1: return fixsintable[256 - i];
    case 2: return -fixsintable[i];
    default: return -fixsintable[256 - i];
    }
}

// The sum may wrap harmlessly, since fixsin uses only the low 10 bits.
Fixed fixcos(std::int32_t angle) { return fixsin(wrapadd(angle, 256)); }

void fixsincos(std::int32_t angle, Fixed *sine, Fixed *cosine)
{
    std::int32_t i = angle & 255;
    Fixed low = fixsintable[i], high = fixsintable[256 - i];
    switch ((angle >> 8) & 3) {
    case 0: *sine = low; *cosine = high; break;
    case 1: *sine = high; *cosine = -low; break;
    case 2: *sine = -low; *cosine = -high; break;
    default: *sine = -high; *cosine = low; break;
    }
}

std::int32_t fixatan2(std::int32_t y, std::int32_t x)
{
    std::int32_t base = 0;
    bool negative = false;
    std::uint32_t ux = magnitude(x), uy = magnitude(y);
    if (x < 0) {
        negative = true;
        base = 512;
    }
    if (y < 0) {
        negative = !negative;
        base = x < 0 ? -512 : 0;
    }
    // Folds the angle so that the table sees the smaller side over the larger. For y = 2, x = -1,
    // base goes from 512 to 256 and the sign turns positive, giving 256 + fixatantable[128].
    if (uy > ux) {
        std::swap(ux, uy);
        base += negative ? -256 : 256;
        negative = !negative;
    }
    // Equal sides include (0, 0), which therefore gives 128 and never reaches the division.
    std::int32_t a = uy == ux ? 128 : fixatantable[atanindex(uy, ux)];
    return negative ? base - a : base + a;
}

std::int32_t fixatan2fine(std::int32_t y, std::int32_t x)
{
    int octant = (x < 0 ? 2 : 0) | (y < 0 ? 4 : 0);
    std::uint32_t large = magnitude(x), small = magnitude(y);
    if (large < small) {
        std::swap(large, small);
        octant |= 1;
    }
    // Equal sides, (0, 0) among them, keep this 45-degree value.
    std::int32_t a = 8192;
    if (small != large) {
        // small is below large, so the quotient fits 32 bits: the top 8 pick the table step and
        // the next 16 interpolate towards entry i + 1, at most 256.
        std::uint32_t q = std::uint32_t((std::uint64_t(small) << 32) / large);
        std::uint32_t i = q >> 24, f = (q >> 8) & 0xFFFF;
        std::int32_t step = fixatanfinetable[i + 1] - fixatanfinetable[i];
        a = fixatanfinetable[i] + ((step * std::int32_t(f)) >> 16);
    }
    switch (octant) {
    case 0: return a;
    case 1: return 16384 - a;
    case 2: return 32768 - a;
    case 3: return 16384 + a;
    case 4: return -a;
    case 5: return a - 16384;
    case 6: return a - 32768;
    default: return -16384 - a;
    }
}

Fixed fixsinfine(std::int32_t angle)
{
    // Uses sin(a + d) = sin a + d cos a for the small rest d. The shift rounds down, so the rest
    // is 0 to 63 for negative angles too: -1 splits into step -1 and rest 63.
    Fixed s = fixsin(angle >> 6), c = fixcos(angle >> 6);
    return s + fineterm(c, finefraction(angle));
}

Fixed fixcosfine(std::int32_t angle)
{
    Fixed s = fixsin(angle >> 6), c = fixcos(angle >> 6);
    return c + fineterm(-s, finefraction(angle));
}

void fixsincosfine(std::int32_t angle, Fixed *sine, Fixed *cosine)
{
    Fixed s, c;
    fixsincos(angle >> 6, &s, &c);
    std::int32_t d = finefraction(angle);
    *sine = s + fineterm(c, d);
    *cosine = c - fineterm(s, d);
}

std::int32_t fixasinratio(std::int32_t a, std::int32_t b)
{
    // Also covers b <= 0, so the division below never sees it.
    if (a <= -std::int64_t(b)) return -256;
    // Only ratios strictly between -1 and 1 go on to fixasin. For 1 / 2 the quotient is 8192, and
    // times 4 it is 32768, or 0.5.
    if (a >= b) return 256;
    // 64-bit, so that |a| of 2^17 and more keeps its precision.
    return fixasin(std::int32_t((std::int64_t(a) << 14) / b * 4));
}

std::int32_t fixasin(Fixed ratio)
{
    std::uint32_t m = magnitude(ratio);
    std::int32_t a;
    if (m < 64001) {
        a = fixasintable[(m >> 7) + ((m >> 6) & 1)];
    } else if (m < 65536) {
        // Close to 1 the arcsine climbs steeply, so this range interpolates between entries
        // instead of taking the nearest. Past the last entry, 511, the end point is 256, a quarter
        // turn.
        std::uint32_t k = m >> 7;
        std::int32_t next = k < 511 ? fixasintable[k + 1] : 256;
        a = fixasintable[k] + (((next - fixasintable[k]) * std::int32_t(m & 127)) >> 7);
    } else {
        a = 256;
    }
    return ratio < 0 ? -a : a;
}

std::int32_t fixacos(Fixed ratio) { return 256 - fixasin(ratio); }

Fixed fixrecip(Fixed x)
{
    if (x == 0) return INT32_MAX;
    // For 1 and 2 the quotient is 2^32 and 2^31, beyond a Fixed, so sat32 limits it.
    return sat32((std::int64_t(1) << 32) / x);
}

std::uint32_t fixsqrt(std::uint32_t x)
{
    // Scale x by an even shift so that its top byte indexes the seed table;
    // the root then lies in [seed[i - 1], seed[i]] << shift / 2.
    int shift = 0;
    while ((x >> shift) >= 65536) shift += 2;
    // For x = 1000000 the shift is 4 and i is 244, so the bounds come from seeds 243 and 244, each
    // scaled by 4.
    std::uint32_t i = (x >> shift) >> 8;
    std::uint64_t lo = i == 0 ? 0 : fixsqrtseed[i - 1];
    std::uint64_t hi = i == 255 ? 256 : fixsqrtseed[i] + 1u;  // exclusive
    lo <<= shift / 2;
    hi <<= shift / 2;
    // Keeps lo * lo <= x < hi * hi and ends with lo as the root rounded down. The square needs 64
    // bits because mid can come close to 65536.
    while (hi - lo > 1) {
        std::uint64_t mid = (lo + hi) / 2;
        if (mid * mid <= x)
            lo = mid;
        else
            hi = mid;
    }
    return std::uint32_t(lo);
}

Fixed fixtablecurve(Fixed x)
{
    if (x == 0) return 0;
    // One straight segment for each position of the highest set bit; negative values take entry
    // 31, their sign bit. Zero was handled above, as highbit gives 0 for both 0 and 1.
    int k = x < 0 ? 31 : highbit(std::uint32_t(x));
    return wrapadd(fixmul(x, fixcurveslope[k]), fixcurvebase[k]);
}

std::int32_t fixlength(std::int32_t a, std::int32_t b)
{
    // The length is the longer side divided by the cosine or sine of its angle. The sign is
    // dropped and the second quadrant mirrored, so 400 becomes 112 and the cosine is used.
    std::int32_t angle = fixatan2(b, a);
    if (angle < 0) angle = -angle;
    if (angle > 256) angle = 512 - angle;
    // The divisors are at least cos 45 degrees / 2, never 0.
    if (angle <= 128) return sat32((std::int64_t(magnitude(a)) << 15) / (fixcos(angle) >> 1));
    return sat32((std::int64_t(magnitude(b)) << 15) / (fixsin(angle) >> 1));
}

void fixvecmat3(const Fixed v[3], const Fixed m[9], Fixed out[3])
{
    // The result is gathered here first, so out may be the same array as v.
    Fixed r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = wrapadd(wrapadd(fixmul(v[0], m[j]), fixmul(v[1], m[3 + j])), fixmul(v[2], m[6 + j]));
    for (int j = 0; j < 3; ++j) out[j] = r[j];
}

void fixmat3mul(const Fixed a[9], const Fixed b[9], Fixed out[9])
{
    // Kept apart until all rows are done, because each row needs the whole of b and out may be a
    // or b.
    Fixed r[9];
    for (int row = 0; row < 3; ++row) fixvecmat3(a + 3 * row, b, r + 3 * row);
    for (int k = 0; k < 9; ++k) out[k] = r[k];
}

Fixed fixdivmod(Fixed a, Fixed b, Fixed *remainder)
{
    // Both results come from the dividend a * 65536, so the remainder is on that scale: a = 3 and
    // b = 131072 give quotient 1 and remainder 65536.
    Pair64 n = shl64(a, 16);
    *remainder = imod64by32(n, b);
    return idiv64by32(n, b);
}
