/*
 * Runs ADPCM_decodeblock on hand-made 15-byte blocks: a header with the filter in its high nibble
 * and the shift in its low one, then 28 signed nibbles. A sample is a prediction from the two
 * before it, carried in ADPCMSTATE, plus the scaled nibble.
 */
#include <gtest/gtest.h>

#include "mix/adpcm.h"

TEST(Adpcm, FilterZeroShift12GivesTheNibblesThemselves)
{
    uint8_t block[15] = {0x0C, 0x78};
    float out[28];
    ADPCMSTATE st{};
    ADPCM_decodeblock(block, out, &st);
    EXPECT_EQ(out[0], 7.0f);    // high nibble first
    EXPECT_EQ(out[1], -8.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST(Adpcm, ShiftScalesBy2To12MinusShift)
{
    // Shift 8 scales by 2 to the power 12 - 8 = 16, and nibble F is -1, which gives -16.
    uint8_t block[15] = {0x08, 0x1F};
    float out[28];
    ADPCMSTATE st{};
    ADPCM_decodeblock(block, out, &st);
    EXPECT_EQ(out[0], 16.0f);
    EXPECT_EQ(out[1], -16.0f);
}

TEST(Adpcm, FilterOneDecaysThePreviousSample)
{
    uint8_t block[15] = {0x10};
    float out[28];
    ADPCMSTATE st{1000.0f, 0.0f};
    ADPCM_decodeblock(block, out, &st);
    float want = 1000.0f;
    for (int i = 0; i < 28; ++i) {
        want *= 0.9375f;
        ASSERT_FLOAT_EQ(out[i], want) << i;
    }
    // The state ends with the newest sample in prev1, ready for the next block.
    EXPECT_FLOAT_EQ(st.prev1, out[27]);
    EXPECT_FLOAT_EQ(st.prev2, out[26]);
}

TEST(Adpcm, SecondOrderFiltersUseBothPreviousSamples)
{
    struct { int f; float c1, c2; } cases[] = {{2, 1.796875f, -0.8125f}, {3, 1.53125f, -0.859375f}};
    for (auto c : cases) {
        uint8_t block[15] = {uint8_t(c.f << 4 | 12), 0x10};
        float out[28];
        // With filter 2 the first sample is 17.96875 - 3.25 + 1 = 15.71875.
        ADPCMSTATE st{10.0f, 4.0f};
        ADPCM_decodeblock(block, out, &st);
        EXPECT_FLOAT_EQ(out[0], 10.0f * c.c1 + 4.0f * c.c2 + 1.0f);
        EXPECT_FLOAT_EQ(out[1], out[0] * c.c1 + 10.0f * c.c2);
    }
}

TEST(Adpcm, OutOfFormatHeaderStaysInsideTheTables)
{
    uint8_t block[15] = {0xFF, 0x10};
    float out[28];
    ADPCMSTATE st{};
    ADPCM_decodeblock(block, out, &st);   // shift held at 12
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(Adpcm, FilterIndexAboveThreeIsHeldAtThree)
{
    for (int f : {4, 5, 6, 15}) {
        uint8_t block[15] = {uint8_t(f << 4 | 12), 0x10};
        float out[28];
        ADPCMSTATE st{10.0f, 4.0f};
        ADPCM_decodeblock(block, out, &st);
        EXPECT_FLOAT_EQ(out[0], 10.0f * 1.53125f + 4.0f * -0.859375f + 1.0f) << f;
    }
}
