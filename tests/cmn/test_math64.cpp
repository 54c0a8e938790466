// The 64-bit pair routines against native 64-bit arithmetic.
#include <gtest/gtest.h>

#include <random>

#include "cmn/math64.h"

namespace {

// Pairs are written low word first: {1, 0} is 1 and {0, 1} is 2 to the power of 32.
std::uint64_t v(Pair64 p) { return pair64value(p); }

TEST(Math64, ProductsSumsAndNegationMatchNativeArithmetic)
{
    // A fixed seed repeats the same operands on every run, so a failure can be reproduced.
    std::mt19937 rng(4);
    for (int n = 0; n < 20000; ++n) {
        std::uint32_t a = rng(), b = rng();
        EXPECT_EQ(v(umul64(a, b)), std::uint64_t(a) * b);
        EXPECT_EQ(std::int64_t(v(imul64(std::int32_t(a), std::int32_t(b)))),
                  std::int64_t(std::int32_t(a)) * std::int32_t(b));
        Pair64 x{a, b}, y{b, a};
        EXPECT_EQ(v(add64(x, y)), v(x) + v(y));
        EXPECT_EQ(v(neg64(x)), 0 - v(x));
    }
    EXPECT_EQ(v(imul64(INT32_MIN, INT32_MIN)), std::uint64_t(1) << 62);
    EXPECT_EQ(v(add64({0xFFFFFFFF, 0}, {1, 0})), std::uint64_t(1) << 32);  // carry
}

TEST(Math64, DivisionsGiveQuotientAndRemainder)
{
    std::mt19937 rng(5);
    for (int n = 0; n < 20000; ++n) {
        // Setting the lowest bit keeps the divisor from being 0. The high word is then taken below
        // the divisor, which guarantees a quotient that fits in 32 bits.
        std::uint32_t d = rng() | 1;
        Pair64 x{std::uint32_t(rng()), std::uint32_t(rng() % d)};
        EXPECT_EQ(udiv64by32(x, d), v(x) / d);
        EXPECT_EQ(umod64by32(x, d), v(x) % d);
        // Shifting by 0 to 30 bits gives divisors of many sizes and both signs.
        std::int32_t sd = (std::int32_t(rng()) >> (rng() % 31)) | 1;
        std::int64_t sx = std::int64_t(std::int32_t(rng())) * std::int32_t(rng() >> 1) / 2;
        std::int64_t q = sx / sd;
        // Quotients outside the 32-bit range are clamped rather than exact, so they are left to
        // the next test.
        if (q < INT32_MIN || q > INT32_MAX) continue;
        EXPECT_EQ(idiv64by32(pair64of(std::uint64_t(sx)), sd), q);
        EXPECT_EQ(imod64by32(pair64of(std::uint64_t(sx)), sd), sx % sd);
    }
    EXPECT_EQ(idiv64by32(pair64of(std::uint64_t(-7)), 2), -3);  // towards zero
    // The remainder takes the sign of the dividend: -7 = 2 * -3 - 1.
    EXPECT_EQ(imod64by32(pair64of(std::uint64_t(-7)), 2), -1);
}

TEST(Math64, QuotientsBeyond32BitsSaturateInsteadOfTrapping)
{
    // The sign of the true quotient picks the limit, and for a zero divisor the sign of the
    // dividend does, with 0 / 0 counting as positive. INT32_MIN / -1 would be 2147483648, one too
    // many, so it gives INT32_MAX.
    struct Case {
        std::int64_t n;
        std::int32_t d;
        std::int32_t q;
    } cases[] = {
        {5, 0, INT32_MAX},
        {-5, 0, INT32_MIN},
        {0, 0, INT32_MAX},
        {std::int64_t(1) << 31, 1, INT32_MAX},
        {-(std::int64_t(1) << 31), 1, INT32_MIN},  // fits exactly
        {std::int64_t(1) << 31, -1, INT32_MIN},
        {-(std::int64_t(1) << 62), -1, INT32_MAX},
        {INT32_MIN, -1, INT32_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idiv64by32(pair64of(std::uint64_t(c.n)), c.d), c.q) << c.n << " / " << c.d;
    EXPECT_EQ(udiv64by32({0, 1}, 1), 0xFFFFFFFFu);
    EXPECT_EQ(udiv64by32({7, 0}, 0), 0xFFFFFFFFu);
    // Dividing by zero leaves the dividend as the remainder.
    EXPECT_EQ(umod64by32({7, 0}, 0), 7u);
}

TEST(Math64, ShiftsMoveWholeWordsFrom32)
{
    EXPECT_EQ(v(lsl64({1, 0}, 32)), std::uint64_t(1) << 32);
    // Bit 31 crosses into the high word while bit 0 moves to bit 1.
    EXPECT_EQ(v(lsl64({0x80000001, 0}, 1)), 0x100000002ull);
    EXPECT_EQ(v(lsr64({0, 0x80000000}, 63)), 1u);
    EXPECT_EQ(v(asr64({0, 0x80000000}, 63)), ~0ull);
    EXPECT_EQ(v(asr64({0, 0x80000000}, 32)), 0xFFFFFFFF80000000ull);
    EXPECT_EQ(v(lsl64({5, 6}, 0)), v({5, 6}));
    // shl64 widens its signed 32-bit argument before shifting, so the high word of a negative
    // value fills with ones.
    EXPECT_EQ(v(shl64(-1, 40)), 0xFFFFFF0000000000ull);
    EXPECT_EQ(v(shl64(0x10000, 16)), 0x100000000ull);
    EXPECT_EQ(v(shl64(-0x10000, 16)), 0xFFFFFFFF00000000ull);
}

}  // namespace
