/*
 * Checks the mixer's time stretch with a source in which sample i has the value i, so an output
 * value tells which source frame it came from and a cross-fade shows as a shift from the ramp.
 * play starts the mixer, builds the source and the stretch data and starts voice 0; the tests then
 * pull frames and compare them. Both buffers are fixture members, so they last while the voice is
 * mixed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mix/filter.h"
#include "mixfixture.h"
#include "sndfatal.h"

namespace {

const float unity[1] = {1.0f};

std::vector<uint8_t> tsdata(int half, int32_t total, uint8_t offset = 0)
{
    // The total goes in low byte first: 1000 is E8 03 00 00. These six bytes must be filled in
    // before FILTERI_tsdatasize reads them; the bytes resize adds each hold the splice offset.
    std::vector<uint8_t> d = {0, uint8_t(half), uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16),
                              uint8_t(total >> 24)};
    d.resize(FILTERI_tsdatasize(d.data()), offset);
    return d;
}

struct Stretch : MixFixture {
    std::vector<int16_t> src;
    std::vector<uint8_t> ts;
    void play(int32_t ratio, int frames = 1000, int half = 100, uint8_t offset = 0)
    {
        start(1);
        src.resize(frames);
        for (int i = 0; i < frames; ++i)
            src[i] = int16_t(i);
        ts = tsdata(half, frames, offset);
        MIX_play(0, 8, MIX_PLAYMEMORY, src.data(), ts.data(), frames, 0, 0, unity, ratio);
    }
};

} // namespace

TEST_F(Stretch, UnityRatioPassesTheSourceUnchanged)
{
    play(4096);
    auto out = mono(1024);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(out[i], i) << i;
    for (int i = 1000; i < 1024; ++i)
        ASSERT_EQ(out[i], 0) << i;
}

TEST_F(Stretch, DoubleRatioLengthensEveryPeriodByHalf)
{
    // Frame 100 + i is src[i + 100] × w + src[i] × (1 - w), w falling from 1 to 0 over 200 frames.
    // At i = 50 that is 150 × 0.75 + 50 × 0.25 = 125.
    play(8192);
    auto out = mono(1500);
    // First period: its first 100 frames, then 200 cross-faded frames.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out[i], i);
    EXPECT_EQ(out[100], 100);            // w = 1: a[i + S]
    EXPECT_EQ(out[150], 125);            // 50 + 100 - 25
    EXPECT_EQ(out[250], 175);            // 150 + 50 / 2
    EXPECT_EQ(out[300], 200);            // the next period starts where b began
    // Four periods lengthened to 300, the last 200 frames (too few to
    // splice) straight: 1400 frames, then silence.
    EXPECT_EQ(out[1200], 800);
    EXPECT_EQ(out[1399], 999);
    EXPECT_EQ(out[1400], 0);
}

TEST_F(Stretch, RatioIsHeldToHalfAndShortensTwoPeriods)
{
    // Here src[i] fades into src[i + 100] over 200 frames and 100 straight frames follow, so 400
    // source frames play as 300: 1000 become 300 + 300 + 200 = 800.
    play(1024);
    auto out = mono(900);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[100], 150);            // 100 + 100 × 0.5, w rising
    EXPECT_EQ(out[200], 300);            // then b after its first S frames
    EXPECT_EQ(out[299], 399);
    EXPECT_EQ(out[300], 400);            // the second pair
    EXPECT_EQ(out[599], 799);
    EXPECT_EQ(out[600], 800);            // 200 left: straight through
    EXPECT_EQ(out[799], 999);
    EXPECT_EQ(out[800], 0);
}

TEST_F(Stretch, SpliceOffsetsMoveTheSplicePoint)
{
    play(8192, 1000, 100, 20);           // S = 100 + 20
    auto out = mono(400);
    EXPECT_EQ(out[119], 119);
    EXPECT_EQ(out[120], 120);            // w = 1: a[0 + S]
    EXPECT_EQ(out[320], 200);            // P + S frames, then b
}

TEST_F(Stretch, VoiceEndsAfterTheCoveredFrames)
{
    play(4096, 300);
    mono(256);
    mono(256);
    mono(256);
    mono(256);
    EXPECT_FALSE(MIX_voiceactive(0));
    EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(Stretch, RatioCanChangeWhilePlaying)
{
    play(4096, 2000);
    // 400 frames are two whole 200-frame periods, so the new ratio takes hold exactly at source
    // frame 400.
    mono(400);
    MIX_setstretch(0, 8192);
    auto out = mono(300);
    EXPECT_EQ(out[0], 400);
    EXPECT_EQ(out[100], 500);            // lengthened from here
    EXPECT_EQ(out[102], 501);            // 402 × 0.01 + 502 × 0.99
    EXPECT_NE(out[299], 699);
}

TEST_F(Stretch, UnknownVersionIsFatal)
{
    start(1);
    int16_t s[4] = {};
    auto ts = tsdata(100, 4);
    // The first byte is the version; tsdata writes 0.
    ts[0] = 1;
    EXPECT_SNDFATAL(MIX_play(0, 8, MIX_PLAYMEMORY, s, ts.data(), 4, 0, 0, unity, 4096),
                    "FILTERI_timestretchinit - UNSUPPORTED VERSION");
}
