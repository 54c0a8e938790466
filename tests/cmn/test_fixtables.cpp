// The lookup tables against the formulas they stand for.
#include <gtest/gtest.h>

#include <cmath>

#include "cmn/fixtables.h"

namespace {

const long double twopi = 2 * 3.14159265358979323846264338327950288L;

// Rounds to the nearest whole number, with halves going up.
long double nearest(long double v) { return std::floor(v + 0.5L); }

TEST(FixTables, SineIsFloorOfFormulaExceptFourShippedEntries)
{
    // The table holds a quarter wave, with both ends included.
    for (int k = 0; k <= 256; ++k) {
        long double want = std::floor(65536 * std::sin(twopi * k / 1024));
        if (k == 105 || k == 142 || k == 144 || k == 222) want -= 1;
        // Set outright, so that a sine computed slightly below 1 cannot be floored to 65535.
        if (k == 256) want = 65536;
        EXPECT_EQ(fixsintable[k], want) << "k " << k;
    }
    EXPECT_EQ(fixsintable[105], 39361);
    EXPECT_EQ(fixsintable[142], 50145);
    EXPECT_EQ(fixsintable[144], 50659);
    EXPECT_EQ(fixsintable[222], 64114);
    EXPECT_EQ(fixsintable[128], 46340);
}

TEST(FixTables, ArctangentAndArcsineAreRoundedFormulas)
{
    for (int i = 0; i <= 256; ++i) {
        long double a = std::atan(i / 256.0L);
        // The same angle is tabulated in 1024ths and in 65536ths of a turn, indexed by the ratio
        // in 256ths.
        EXPECT_EQ(fixatantable[i], nearest(a * 1024 / twopi)) << "i " << i;
        EXPECT_EQ(fixatanfinetable[i], nearest(a * 65536 / twopi)) << "i " << i;
    }
    EXPECT_EQ(fixatantable[256], 128);
    EXPECT_EQ(fixatantable[70], 44);  // 43.50005: the closest call in the table
    EXPECT_EQ(fixatanfinetable[256], 8192);
    // The extra entry repeats the one before it, so a step from 256 to 257 adds nothing.
    EXPECT_EQ(fixatanfinetable[257], 8192);
    // The index is the sine in 512ths and stops at 511, so 1.0 has no entry of its own.
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(fixasintable[i], nearest(std::asin(i / 512.0L) * 1024 / twopi)) << "i " << i;
    EXPECT_EQ(fixasintable[511], 246);
}

TEST(FixTables, SquareRootSeedAndCurve)
{
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(fixsqrtseed[i], std::min(255.0L, std::floor(16 * std::sqrt(i + 1.0L)))) << "i " << i;
    EXPECT_EQ(fixcurveslope[0], 6949350);
    EXPECT_EQ(fixcurveslope[16], 27146);
    EXPECT_EQ(fixcurveslope[31], 150);
    EXPECT_EQ(fixcurvebase[0], 152);
    EXPECT_EQ(fixcurvebase[22], 311472);
    EXPECT_EQ(fixcurvebase[31], 7047816);
}

}  // namespace
