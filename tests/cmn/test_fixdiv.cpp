// Fixed-point division, multiply-divide and the bit scan.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "cmn/fixdiv.h"

namespace {

TEST(FixDiv, EdgeValues)
{
    // The 16.16 quotient is a * 65536 / b, cut towards zero: 1.0 / 3.0 is 21845.33 and gives
    // 0x5555. One that needs more than 32 bits keeps its low half: 0x40000000 / 1 is 2^46, whose
    // low 32 bits are 0.
    struct Case {
        Fixed a, b, want;
    } cases[] = {
        {65536, 3 * 65536, 0x5555},
        {-65536, 2 * 65536, std::int32_t(0xFFFF8000)},
        {7, 2, 229376},  // 3.5
        {-7, 2, -229376},
        {7, -2, -229376},
        {0, 5, 0},
        {0x7FFF << 16, 65536, 0x7FFF << 16},
        {0x40000000, 0x8000, INT32_MIN},  // 32768.0 needs 16 integer bits: wraps
        {0x40000000, 1, 0},
        {INT32_MIN, -1, 0},  // 2^31 << 16 wraps to 0, no trap
        {5 << 16, 0, INT32_MAX},  // by zero: largest of the sign
        {-5 << 16, 0, INT32_MIN},
    };
    for (const Case &c : cases) EXPECT_EQ(fixdiv(c.a, c.b), c.want) << c.a << " / " << c.b;
}

TEST(FixDiv, WideDivisionTruncatesAndSaturates)
{
    std::mt19937 rng(6);
    for (int n = 0; n < 50000; ++n) {
        // The random shifts spread the operands over large and tiny magnitudes, which unshifted
        // 32-bit numbers would rarely reach.
        Fixed a = std::int32_t(rng()) >> (rng() % 32), b = std::int32_t(rng()) >> (rng() % 32);
        if (b == 0) continue;
        // The product stays below 2^48 in magnitude, so 64 bits hold it exactly.
        std::int64_t exact = std::int64_t(a) * 65536 / b;
        if (exact >= INT32_MIN && exact <= INT32_MAX) {
            ASSERT_EQ(fixdivwide(a, b), exact) << a << " / " << b;
            // fixdiv splits the same quotient into whole and fraction parts.
            ASSERT_EQ(fixdiv(a, b), exact) << a << " / " << b;
        } else {
            // Out of range the two functions part: fixdivwide clamps to the limit of the sign,
            // while fixdiv keeps the low 32 bits.
            ASSERT_EQ(fixdivwide(a, b), exact < 0 ? INT32_MIN : INT32_MAX) << a << " / " << b;
            ASSERT_EQ(fixdiv(a, b), std::int32_t(std::uint32_t(std::uint64_t(exact)))) << a << " / " << b;
        }
    }
    EXPECT_EQ(fixdivwide(1 << 16, 3 << 16), 0x5555);
    EXPECT_EQ(fixdivwide(3, 0), INT32_MAX);
    EXPECT_EQ(fixdivwide(-3, 0), INT32_MIN);
}

TEST(FixDiv, SafeDivisionKeepsTheDividendForZero)
{
    // For a zero divisor this variant returns the dividend instead of a saturated value.
    EXPECT_EQ(fixdivsafe(5 << 16, 0), 5 << 16);
    EXPECT_EQ(fixdivsafe(-1, 0), -1);
    EXPECT_EQ(fixdivsafe(1 << 16, 4 << 16), 0x4000);
}

TEST(FixDiv, MulDivHoldsTheProductIn64Bits)
{
    EXPECT_EQ(muldiv(100000, 100000, 1000), 10000000);
    EXPECT_EQ(muldiv(-7, 3, 2), -10);  // towards zero
    // The product is 2^62; divided by -2^31 it is exactly INT32_MIN, so nothing is clamped.
    EXPECT_EQ(muldiv(INT32_MIN, INT32_MIN, INT32_MIN), INT32_MIN);
    EXPECT_EQ(muldiv(INT32_MAX, 2, 1), INT32_MAX);  // does not fit
    EXPECT_EQ(muldiv(3, 4, 0), INT32_MAX);
    EXPECT_EQ(muldiv(-3, 4, 0), INT32_MIN);
}

TEST(FixDiv, HighBitIsThePositionOfTheTopBit)
{
    EXPECT_EQ(highbit(0x80000000u), 31);
    EXPECT_EQ(highbit(0x00010000u), 16);
    EXPECT_EQ(highbit(3), 1);
    EXPECT_EQ(highbit(1), 0);
    // Zero has no top bit and shares its result with 1, so a caller that must tell them apart has
    // to test for zero first.
    EXPECT_EQ(highbit(0), 0);
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(highbit(1u << k), k);
        EXPECT_EQ(highbit((1u << k) | 1u), k);
        EXPECT_EQ(highbit(0xFFFFFFFFu >> (31 - k)), k);
    }
    std::mt19937 rng(7);
    for (int n = 0; n < 10000; ++n) {
        std::uint32_t x = rng() >> (rng() % 32);
        // Zero is left out because bit_width(0) - 1 is -1, while highbit(0) is 0.
        if (x != 0) {
            ASSERT_EQ(highbit(x), std::bit_width(x) - 1) << x;
        }
    }
}

}  // namespace
