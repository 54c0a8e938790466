// The match's two random generators.
#include <gtest/gtest.h>

#include <cstring>

#include "match/match.h"
#include "match/rnd.h"

namespace {

uint64_t checksum(int n)
{
    uint64_t sum = 0;
    for (int i = 0; i < n; i++)
        sum = sum * 1000003u + (uint64_t)rnd_match();
    return sum;
}

TEST(Rnd, FirstDrawsWorkedByHand)
{
    // Seed text bytes 'K' 'e' 's' 't' 'o' 'M' = 75 101 115 116 111 77.
    rnd_seed(0);
    EXPECT_EQ(rnd_match(), 595);    // 77+111, +116, +115, +101, +75
    EXPECT_EQ(rnd_match(), 2104);   // w5 is 78 now: 266, 570, 989, 1509, 2104
    // Seed 1 adds 1 << 25 to every word; the first draw carries it down.
    rnd_seed(1);
    EXPECT_EQ(rnd_match(), 3155);
    EXPECT_EQ(matchstate.lastRandom, 3155);
}

TEST(Rnd, TenThousandDrawsArePinned)
{
    rnd_seed(5);
    EXPECT_EQ(checksum(10000), 1093864805542198708ull);
}

TEST(Rnd, OnlyTheLowSevenBitsOfTheSeedCount)
{
    rnd_seed(5);
    uint64_t a = checksum(1000);
    rnd_seed(133);
    EXPECT_EQ(checksum(1000), a);
    rnd_seed(5 + (1u << 20));
    EXPECT_EQ(checksum(1000), a);
    rnd_seed(6);
    EXPECT_NE(checksum(1000), a);
}

TEST(Rnd, BothGeneratorsDrawAlikeAfterASeeding)
{
    rnd_seed(77);
    for (int i = 0; i < 500; i++) {
        int32_t m = rnd_match();
        EXPECT_GE(m, 0);
        EXPECT_LE(m, 65535);
        EXPECT_EQ(matchstate.lastRandom, m);
        int32_t s = rnd_show();
        ASSERT_EQ(s, m) << i;
        EXPECT_EQ(matchstate.lastRandom, s);
    }
    // Drawing from one leaves the other where it was.
    rnd_seed(77);
    rnd_show();
    rnd_show();
    RandomState before = rndmatch;
    rnd_show();
    EXPECT_EQ(memcmp(&before, &rndmatch, sizeof before), 0);
}

TEST(Rnd, IncrementRipplesThroughWrappedWords)
{
    // The sums give w4..w1 = 0xFFFF and w0 = 0xFFFF + 0x1234 = 0x11233, kept
    // as 0x1233; then w5..w1 all wrap to 0, so w0 and the result gain one.
    rndmatch = {{0x1234, 0, 0, 0, 0, 0xFFFF}};
    int32_t r = rnd_match();
    EXPECT_EQ(r, 0x1234);
    EXPECT_EQ(rndmatch.w[0], 0x1234u);
    for (int i = 1; i < 6; i++)
        EXPECT_EQ(rndmatch.w[i], 0u) << i;
}

}  // namespace
