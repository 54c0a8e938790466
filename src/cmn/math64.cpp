/*
 * Does signed and unsigned 64-bit arithmetic by joining the two words into one native integer,
 * working on that and splitting the result again. The remainders are built on the divisions and so
 * inherit their saturated quotients, while sums, negation and left shifts wrap modulo 2^64.
 */
#include "cmn/math64.h"

namespace {

std::int64_t signedof(Pair64 v) { return std::int64_t(pair64value(v)); }

// Negating as unsigned gives 2^63 for INT64_MIN, where a signed negation would overflow.
std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v); }

}  // namespace

Pair64 umul64(std::uint32_t a, std::uint32_t b) { return pair64of(std::uint64_t(a) * b); }

Pair64 imul64(std::int32_t a, std::int32_t b) { return pair64of(std::uint64_t(std::int64_t(a) * b)); }

std::uint32_t udiv64by32(Pair64 n, std::uint32_t d)
{
    // A high word of d or more means a quotient of at least 2^32. This also catches d = 0 before
    // the division.
    if (n.hi >= d) return UINT32_MAX;
    return std::uint32_t(pair64value(n) / d);
}

std::int32_t idiv64by32(Pair64 n, std::int32_t d)
{
    std::int64_t v = signedof(n);
    bool negative = (v < 0) != (d < 0);
    if (d == 0) return v < 0 ? INT32_MIN : INT32_MAX;
    std::uint64_t q = magnitude(v) / magnitude(d);
    // The negative side reaches one further: q = 2^31 passes there and becomes INT32_MIN.
    if (q > (negative ? std::uint64_t(1) << 31 : INT32_MAX)) return negative ? INT32_MIN : INT32_MAX;
    return negative ? std::int32_t(0 - std::int64_t(q)) : std::int32_t(q);
}

std::uint32_t umod64by32(Pair64 n, std::uint32_t d)
{
    return std::uint32_t(pair64value(n) - std::uint64_t(udiv64by32(n, d)) * d);
}

std::int32_t imod64by32(Pair64 n, std::int32_t d)
{
    std::uint64_t q = std::uint64_t(std::int64_t(idiv64by32(n, d)));
    return std::int32_t(std::uint32_t(pair64value(n) - q * std::uint64_t(std::int64_t(d))));
}

Pair64 add64(Pair64 a, Pair64 b) { return pair64of(pair64value(a) + pair64value(b)); }

Pair64 neg64(Pair64 a) { return pair64of(0 - pair64value(a)); }

Pair64 lsl64(Pair64 a, int count) { return pair64of(pair64value(a) << (count & 63)); }

Pair64 lsr64(Pair64 a, int count) { return pair64of(pair64value(a) >> (count & 63)); }

Pair64 asr64(Pair64 a, int count) { return pair64of(std::uint64_t(signedof(a) >> (count & 63))); }

Pair64 shl64(std::int32_t v, int count) { return pair64of(std::uint64_t(std::int64_t(v)) << (count & 63)); }
