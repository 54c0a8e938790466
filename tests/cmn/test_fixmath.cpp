// Fixed-point maths: the documented edge values, and the approximations
// against real-valued references.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "cmn/fixmath.h"

namespace {

// Radians in a full turn. Coarse angles count 1024 steps to the turn and fine ones 65536, so
// references are scaled by this over one or the other.
const double twopi = 2 * 3.14159265358979323846;

// One row of the edge table. The call is deferred in got, so it runs inside the checking loop, and
// both sides are 64 bits wide so that a 32-bit result, signed or unsigned, is compared without
// changing its value.
struct Edge {
    const char *what;
    std::function<std::int64_t()> got;
    std::int64_t want;
};

TEST(FixMath, EdgeValues)
{
    // Some values worked out: fixmul adds half a unit before it drops 16 bits, so 0x8000 * 1 gives
    // 1 and -0x8000 * 1 gives 0. fixcos(INT32_MAX) is the sine a quarter turn on: 1023 + 256 is
    // 255 modulo 1024. fixasin(65535) lies 127/128 of the way from the last table entry, 246, to
    // 256; that is 255.9, cut to 255. fixrecip computes 2^32 / x, so -2 just fits as -2^31 while 1
    // and -1 have to saturate.
    const Edge edges[] = {
        {"fixmul(0x8000, 1) rounds up", [] { return fixmul(0x8000, 1); }, 1},
        {"fixmul(-0x8000, 1) rounds half up", [] { return fixmul(-0x8000, 1); }, 0},
        {"fixmul(-1.0, 1.0)", [] { return fixmul(-65536, 65536); }, -65536},
        {"fixmul(3.0, 2.0)", [] { return fixmul(3 << 16, 2 << 16); }, 6 << 16},
        {"fixmul wraps past 32 bits", [] { return fixmul(INT32_MIN, INT32_MIN); }, 0},
        {"fixmul(max, max) wraps", [] { return fixmul(INT32_MAX, INT32_MAX); }, -65536},
        {"fixsin(0)", [] { return fixsin(0); }, 0},
        {"fixsin(256)", [] { return fixsin(256); }, 65536},
        {"fixsin(512)", [] { return fixsin(512); }, 0},
        {"fixsin(768)", [] { return fixsin(768); }, -65536},
        {"fixsin(1024)", [] { return fixsin(1024); }, 0},
        {"fixsin(-1)", [] { return fixsin(-1); }, -402},
        {"fixcos(0)", [] { return fixcos(0); }, 65536},
        {"fixcos(max) wraps its angle", [] { return fixcos(INT32_MAX); }, fixsin(255)},
        {"fixatan2(0, 0)", [] { return fixatan2(0, 0); }, 128},
        {"fixatan2(5, 5)", [] { return fixatan2(5, 5); }, 128},
        {"fixatan2(-5, -5)", [] { return fixatan2(-5, -5); }, -384},
        {"fixatan2(0, 1)", [] { return fixatan2(0, 1); }, 0},
        {"fixatan2(1, 0)", [] { return fixatan2(1, 0); }, 256},
        {"fixatan2(0, -1)", [] { return fixatan2(0, -1); }, 512},
        {"fixatan2(-1, 0)", [] { return fixatan2(-1, 0); }, -256},
        {"fixatan2(2, 1)", [] { return fixatan2(2, 1); }, 180},
        {"fixatan2(-1, -2)", [] { return fixatan2(-1, -2); }, -436},
        {"fixatan2 of the most negative x", [] { return fixatan2(0, INT32_MIN); }, 512},
        {"fixatan2fine(1, 1)", [] { return fixatan2fine(1, 1); }, 8192},
        {"fixatan2fine(0, -1)", [] { return fixatan2fine(0, -1); }, 32768},
        {"fixatan2fine(0, 0)", [] { return fixatan2fine(0, 0); }, 8192},
        {"fixatan2fine(1, 0)", [] { return fixatan2fine(1, 0); }, 16384},
        {"fixatan2fine(-1, -1)", [] { return fixatan2fine(-1, -1); }, -24576},
        {"fixatan2fine(1, -1)", [] { return fixatan2fine(1, -1); }, 24576},
        {"fixatan2fine(min, min)", [] { return fixatan2fine(INT32_MIN, INT32_MIN); }, -24576},
        {"fixsinfine(32)", [] { return fixsinfine(32); }, 201},
        {"fixcosfine(96)", [] { return fixcosfine(96); }, 65532},
        {"fixsincosfine(96) cosine rounds its own way",
         [] {
             Fixed s, c;
             // Fine angle 96 lies halfway between coarse steps 1 and 2, whose cosines are 65534
             // and 65531. The mean is 65532.5: this function returns 65533, fixcosfine 65532.
             // Callers must not expect the two to be identical.
             fixsincosfine(96, &s, &c);
             return c;
         },
         65533},
        {"fixsqrt(0xFFFFFFFF)", [] { return fixsqrt(0xFFFFFFFF); }, 65535},
        {"fixsqrt(15)", [] { return fixsqrt(15); }, 3},
        {"fixsqrt(0)", [] { return fixsqrt(0); }, 0},
        {"fixasinratio(3, 2)", [] { return fixasinratio(3, 2); }, 256},
        {"fixasinratio(-2, 2)", [] { return fixasinratio(-2, 2); }, -256},
        {"fixasinratio(1, 2)", [] { return fixasinratio(1, 2); }, 85},
        {"fixasinratio(1 << 19, 1 << 20) keeps its precision", [] { return fixasinratio(1 << 19, 1 << 20); }, 85},
        {"fixasinratio(0, 0) does not divide", [] { return fixasinratio(0, 0); }, -256},
        {"fixasinratio(1, -3) does not divide", [] { return fixasinratio(1, -3); }, -256},
        {"fixasin(0.5)", [] { return fixasin(32768); }, 85},
        {"fixasin(-0.5)", [] { return fixasin(-32768); }, -85},
        {"fixasin(1.0)", [] { return fixasin(65536); }, 256},
        {"fixasin(min)", [] { return fixasin(INT32_MIN); }, -256},
        {"fixasin(65535) interpolates to 256", [] { return fixasin(65535); }, 255},
        {"fixasin(64001) interpolates", [] { return fixasin(64001); }, 221},
        {"fixacos(0)", [] { return fixacos(0); }, 256},
        {"fixacos(1.0)", [] { return fixacos(65536); }, 0},
        {"fixrecip(2.0)", [] { return fixrecip(0x20000); }, 0x8000},
        {"fixrecip(-1.0)", [] { return fixrecip(-65536); }, -65536},
        {"fixrecip(0) saturates", [] { return fixrecip(0); }, INT32_MAX},
        {"fixrecip(1) saturates", [] { return fixrecip(1); }, INT32_MAX},
        {"fixrecip(-1) saturates", [] { return fixrecip(-1); }, INT32_MIN},
        {"fixrecip(-2) fits", [] { return fixrecip(-2); }, INT32_MIN},
        {"fixrecip(3)", [] { return fixrecip(3); }, 1431655765},
        {"fixtablecurve(0)", [] { return fixtablecurve(0); }, 0},
        {"fixtablecurve(1.0)", [] { return fixtablecurve(1 << 16); }, 66080},
        {"fixtablecurve(4.0)", [] { return fixtablecurve(4 << 16); }, 132160},
        {"fixtablecurve(100.0)", [] { return fixtablecurve(100 << 16); }, 650772},
        {"fixtablecurve(-1) uses the top segment", [] { return fixtablecurve(-1); }, 7047816},
        {"fixlength(0, 0)", [] { return fixlength(0, 0); }, 0},
        {"fixlength(3, 4)", [] { return fixlength(3, 4); }, 5},
        {"fixlength(-5, 0)", [] { return fixlength(-5, 0); }, 5},
        {"fixlength(0, -7)", [] { return fixlength(0, -7); }, 7},
        {"fixlength(65535, 65535)", [] { return fixlength(65535, 65535); }, 92682},
        {"fixlength(min, 0) saturates", [] { return fixlength(INT32_MIN, 0); }, INT32_MAX},
    };
    // Each row's text is printed on failure, since all rows share this one check.
    for (const Edge &e : edges) EXPECT_EQ(e.got(), e.want) << e.what;
}

TEST(FixMath, SineAndCosineFollowTheQuadrants)
{
    // Two full turns on either side of zero, so negative angles and the wrap at 1024 are both
    // covered.
    for (int a = -2048; a < 2048; ++a) {
        Fixed s, c;
        fixsincos(a, &s, &c);
        EXPECT_EQ(s, fixsin(a)) << a;
        EXPECT_EQ(c, fixcos(a)) << a;
        // The sine table is rounded down, which costs up to one unit; the entries that sit lower
        // still cost a second one.
        EXPECT_NEAR(s, 65536 * std::sin(twopi * a / 1024), 2.01) << a;  // four entries sit one low
        EXPECT_EQ(fixsin(a), fixsin(a + 1024)) << a;
    }
}

TEST(FixMath, FineSineInterpolatesBetweenCoarseSteps)
{
    // The range passes a full turn in both directions. A step of 7 has no factor in common with
    // 64, so it visits each of the 64 positions between two coarse steps.
    for (int a = -70000; a < 70000; a += 7) {
        Fixed s, c;
        fixsincosfine(a, &s, &c);
        double real = twopi * a / 65536;
        EXPECT_NEAR(fixsinfine(a), 65536 * std::sin(real), 4) << a;
        EXPECT_NEAR(fixcosfine(a), 65536 * std::cos(real), 4) << a;
        EXPECT_EQ(s, fixsinfine(a)) << a;
        EXPECT_NEAR(c, fixcosfine(a), 2) << a;  // the two round apart
        // 64 fine units make one coarse step. On a multiple of 64 nothing is left to interpolate,
        // so fine and coarse results must be equal, not just close.
        if ((a & 63) == 0) {
            EXPECT_EQ(fixsinfine(a), fixsin(a >> 6)) << a;
            EXPECT_EQ(fixcosfine(a), fixcos(a >> 6)) << a;
        }
    }
}

TEST(FixMath, ArctangentsAgreeWithTheRealAngle)
{
    std::mt19937 rng(1);
    for (int n = 0; n < 100000; ++n) {
        // Both ratio paths: magnitudes below and above 0x800000.
        int bits = 1 + int(rng() % 31);
        // The shift leaves signed numbers of the chosen width, from 0 or -1 at one bit up to about
        // 2^30 in magnitude at 31 bits. Both coordinates share the width, so the ratio is not
        // dominated by one of them.
        std::int32_t y = std::int32_t(rng()) >> (32 - bits), x = std::int32_t(rng()) >> (32 - bits);
        if (x == 0 && y == 0) continue;
        double real = std::atan2(double(y), double(x)) / twopi;
        std::int32_t a = fixatan2(y, x), f = fixatan2fine(y, x);
        // Both ends belong to the range: half a turn may come back as +512, as it does for y = 0
        // and negative x.
        ASSERT_GE(a, -512);
        ASSERT_LE(a, 512);
        ASSERT_GE(f, -32768);
        ASSERT_LE(f, 32768);
        // remainder folds the difference to the nearest whole turn. Without it, 512 against a real
        // angle of -511.9 would count as an error of 1023.9 instead of 0.1, though both point the
        // same way.
        double da = std::remainder(a - real * 1024, 1024), df = std::remainder(f - real * 65536, 65536);
        ASSERT_LE(std::fabs(da), 1.0) << y << ", " << x << " -> " << a;
        ASSERT_LE(std::fabs(df), 1.5) << y << ", " << x << " -> " << f;
    }
}

TEST(FixMath, LargeVectorsTakeTheSameCoarseAngleAsSmallOnes)
{
    // Above 0x800000 the ratio comes from the 64-bit fraction instead.
    for (std::int32_t y = -64; y <= 64; ++y)
        for (std::int32_t x = -64; x <= 64; ++x) {
            std::int32_t small = fixatan2(y, x);
            // Shifting both by 24 keeps the ratio and lifts even a coordinate of 1 to 0x1000000,
            // above the threshold. The largest, 64, becomes 2^30 and still fits.
            EXPECT_EQ(fixatan2(y << 24, x << 24), small) << y << ", " << x;
        }
}

TEST(FixMath, SquareRootIsExactAtEveryBoundary)
{
    auto reference = [](std::uint32_t x) {
        // The floating-point root is just a first guess; the two loops then settle it in integers.
        // r has 64 bits because (r + 1) squared reaches 2^32 for the largest inputs.
        std::uint64_t r = std::uint64_t(std::sqrt(double(x)));
        while (r * r > x) --r;
        while ((r + 1) * (r + 1) <= x) ++r;
        return std::uint32_t(r);
    };
    // Checks both sides of each perfect square, where a root that is off by one would show. At k =
    // 65536 the square no longer fits in 32 bits, but the number below it does and must give
    // 65535; hence the two separate range checks.
    for (std::uint64_t k = 1; k <= 65536; ++k) {
        std::uint64_t sq = k * k;
        if (sq - 1 <= 0xFFFFFFFF) {
            ASSERT_EQ(fixsqrt(std::uint32_t(sq - 1)), k - 1) << sq - 1;
        }
        if (sq <= 0xFFFFFFFF) {
            ASSERT_EQ(fixsqrt(std::uint32_t(sq)), k) << sq;
        }
    }
    // Small inputs are tried without gaps, and the random ones below cover the remaining
    // magnitudes.
    for (std::uint32_t x = 0; x < (1u << 18); ++x) ASSERT_EQ(fixsqrt(x), reference(x)) << x;
    std::mt19937 rng(2);
    for (int n = 0; n < 200000; ++n) {
        std::uint32_t x = rng() >> (rng() % 32);
        ASSERT_EQ(fixsqrt(x), reference(x)) << x;
    }
}

TEST(FixMath, TableCurveStaysNearTheSquareRoot)
{
    for (double v : {0.01, 0.5, 1.0, 2.0, 3.0, 10.0, 1000.0, 30000.0}) {
        // The largest value, 30000.0, is about 1.97e9 in 16.16 and still fits a signed 32-bit
        // number. The tolerance is relative: the curve gives 66080 for 1.0, which is 1.008 and
        // well within 7 percent.
        Fixed x = Fixed(v * 65536);
        EXPECT_NEAR(fixtablecurve(x) / 65536.0, std::sqrt(v), std::sqrt(v) * 0.07) << v;
    }
}

TEST(FixMath, LengthIsCloseToTheEuclideanLength)
{
    std::mt19937 rng(3);
    for (int n = 0; n < 50000; ++n) {
        // Both components run from -65535 to 65535.
        std::int32_t a = std::int32_t(rng() % 131071) - 65535, b = std::int32_t(rng() % 131071) - 65535;
        double real = std::hypot(double(a), double(b));
        // The allowance is 0.4 percent plus one unit, because for short vectors rounding outweighs
        // the relative error.
        ASSERT_NEAR(fixlength(a, b), real, real * 0.004 + 1) << a << ", " << b;
    }
}

TEST(FixMath, MatrixProductsRoundEachTermAndAllowAliasing)
{
    const Fixed half = 0x8000, one = 0x10000;
    const Fixed v[3] = {one, 2 * one, 3};
    const Fixed m[9] = {one, 0, half, 0, one, 0, half, 0, one};
    Fixed out[3];
    fixvecmat3(v, m, out);
    // The vector is a row, so out[0] sums v[k] times column 0. Its last term, 3 * 0.5, is rounded
    // by itself from 1.5 to 2, which gives 65538.
    EXPECT_EQ(out[0], one + fixmul(3, half));  // 1.0 + round(1.5 / 65536)
    EXPECT_EQ(out[1], 2 * one);
    EXPECT_EQ(out[2], half + 3);

    Fixed a[9] = {one, 2 * one, 0, 0, one, 0, 0, 0, -one};
    // The operands do not commute, so a swapped order shows: the first row of a * b is (-2, 1, 0),
    // that of b * a is (0, 1, 0).
    const Fixed b[9] = {0, one, 0, -one, 0, 0, 0, 0, half};
    const Fixed ab[9] = {-2 * one, one, 0, -one, 0, 0, 0, 0, -half};
    Fixed separate[9];
    fixmat3mul(a, b, separate);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(separate[k], ab[k]) << k;
    // The output may be the left operand, so no entry may be overwritten while it is still needed.
    // If a[0] had already become -2.0, entry 1 would come out as -2.0 instead of 1.0.
    fixmat3mul(a, b, a);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(a[k], ab[k]) << k;
    Fixed w[3] = {one, 2 * one, 3};
    // The same holds for a vector: with w[0] already changed to 65538, w[2] would come out one
    // unit too large.
    fixvecmat3(w, m, w);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w[k], out[k]) << k;
}

TEST(FixMath, DivModGivesQuotientAndRemainderWithoutTrapping)
{
    Fixed r;
    // The dividend is a * 65536: 2^32 / 196608 is 21845, and 65536 is left over.
    EXPECT_EQ(fixdivmod(65536, 3 * 65536, &r), 0x5555);
    EXPECT_EQ(r, 65536);
    EXPECT_EQ(fixdivmod(-65536, 2 * 65536, &r), -32768);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(fixdivmod(7, 2, &r), 229376);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(fixdivmod(5 << 16, 0, &r), INT32_MAX);
    EXPECT_EQ(fixdivmod(-5, 0, &r), INT32_MIN);
    // This quotient saturates, whereas fixdiv returns 0 for the same operands.
    EXPECT_EQ(fixdivmod(INT32_MIN, -1, &r), INT32_MAX);
}

}  // namespace
