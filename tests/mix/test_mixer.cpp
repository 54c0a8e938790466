/*
 * Checks the mixer sample by sample: the tests play short hand-made sources on numbered voices,
 * pull frames through the fixture, and compare them with values worked out by hand or with a
 * second mix of the same data. Ramps and constant levels make a wrong position, gain or filter
 * step show up as a wrong number. A voice keeps its position, gain and filter state from one mix
 * call to the next, so the order and sizes of the calls within a test matter.
 */
#include <gtest/gtest.h>

#include "sndfatal.h"

#include <cmath>
#include <vector>

#include "mix/sdecode.h"
#include "mixfixture.h"
#include "speechbits.h"

namespace {

// A sample's value tells its source frame, as long as (n - 1) × scale fits 16 bits; the steepest
// use here reaches 1999 × 8 = 15992.
std::vector<int16_t> ramp16(int n, int scale = 1)
{
    std::vector<int16_t> s(n);
    for (int i = 0; i < n; ++i)
        s[i] = int16_t(i * scale);
    return s;
}

// One gain for each output, enough for the four-channel mixer too.
const float unity[4] = {1, 1, 1, 1};

} // namespace

using Mixer = MixFixture;

TEST(MixSample, RoundsToNearestEvenAndSaturates)
{
    // Ties go to the even neighbour, so -12.5 gives -12 but -13.5 gives -14. 32767.5 would round
    // up to 32768 and must saturate instead, and NaN has to come out as silence.
    struct { float in; int16_t out; } cases[] = {
        {40000.4f, 32767}, {-12.5f, -12}, {-13.5f, -14}, {2.5f, 2}, {3.5f, 4}, {32767.4f, 32767},
        {32767.5f, 32767}, {-32768.0f, -32768}, {-40000.0f, -32768}, {INFINITY, 32767}, {NAN, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(MIX_tosample(c.in), c.out) << c.in;
}

TEST_F(Mixer, OneShotFillsTheBlockWithZerosThenEnds)
{
    start(1);
    auto s = ramp16(100, 3);
    MIX_play(0, 8, MIX_PLAYMEMORY, s.data(), nullptr, 100, 0, 0, unity, 4096);
    auto out = mono(256);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out[i], i * 3);
    for (int i = 100; i < 256; ++i)
        ASSERT_EQ(out[i], 0);
    // The source ran out inside this block, yet the voice stays active until the next mix call
    // finds nothing left; only then is its end reported.
    EXPECT_TRUE(MIX_voiceactive(0));
    mono(256);
    EXPECT_FALSE(MIX_voiceactive(0));
    EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(Mixer, EightBitSamplesAreScaledBy256)
{
    start(1);
    const int8_t s[3] = {1, -1, 127};
    MIX_play(0, 9, MIX_PLAYMEMORY, s, nullptr, 3, 0, 0, unity, 4096);
    auto out = mono(3);
    EXPECT_EQ(out, (std::vector<int16_t>{256, -256, 32512}));
}

TEST_F(Mixer, LoopRepeatsFromLoopStartToLoopEndInclusive)
{
    start(1);
    auto s = ramp16(30);
    // Frames 10 to 19 make a loop of ten, since the end frame is played too: output 19 is source
    // 19 and output 20 is source 10 again.
    MIX_play(0, 8, MIX_PLAYMEMORY, s.data(), nullptr, 30, 10, 19, unity, 4096);
    auto out = mono(40);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], i);
    for (int i = 20; i < 40; ++i)
        EXPECT_EQ(out[i], 10 + (i - 20) % 10) << i;
}

TEST_F(Mixer, LoopEndPastTheSampleIsHeldInside)
{
    start(1);
    auto s = ramp16(8);
    // The end is held to the last frame, 7, so the loop is frames 4 to 7, four long, and its start
    // comes round at outputs 8 and 12.
    MIX_play(0, 8, MIX_PLAYMEMORY, s.data(), nullptr, 8, 4, 1000, unity, 4096);
    auto out = mono(16);
    EXPECT_EQ(out[8], 4);
    EXPECT_EQ(out[12], 4);
}

TEST_F(Mixer, StereoGainsPanAndVoicesAdd)
{
    start(2);
    std::vector<int16_t> a(64, 1000), b(64, -400);
    // Each voice's gains are in output order, left then right. Stereo output is interleaved, so
    // out[126] and out[127] are the two sides of frame 63.
    const float left[2] = {1.0f, 0.25f}, right[2] = {0.0f, 1.0f};
    MIX_play(0, 8, MIX_PLAYMEMORY, a.data(), nullptr, 64, 0, 0, left, 4096);
    MIX_play(1, 8, MIX_PLAYMEMORY, b.data(), nullptr, 64, 0, 0, right, 4096);
    auto out = stereo(64);
    EXPECT_EQ(out[0], 1000);          // left: a only
    EXPECT_EQ(out[1], 250 - 400);     // right: a quarter of a plus b
    EXPECT_EQ(out[126], 1000);
    EXPECT_EQ(out[127], -150);
}

TEST_F(Mixer, SumsSaturateAtTheOutput)
{
    start(1);
    std::vector<int16_t> a(4, 30000);
    // The sum, 60000, is past the 16-bit range; it must be clamped after the voices are added, not
    // wrapped.
    MIX_play(0, 8, MIX_PLAYMEMORY, a.data(), nullptr, 4, 0, 0, unity, 4096);
    MIX_play(1, 8, MIX_PLAYMEMORY, a.data(), nullptr, 4, 0, 0, unity, 4096);
    EXPECT_EQ(mono(4), (std::vector<int16_t>(4, 32767)));
}

TEST_F(Mixer, GainChangeRampsOver32FramesAndTinyGainsAreSilence)
{
    start(1);
    std::vector<int16_t> a(600, 3200);
    MIX_play(0, 8, MIX_PLAYMEMORY, a.data(), nullptr, 600, 0, 0, unity, 4096);
    const float half = 0.5f;
    MIX_setgains(0, &half);
    auto out = mono(64);
    // Each frame takes off 3200 × 0.5 / 32 = 50, and the first frame already has one step: frame
    // 15 has sixteen, 3200 - 800 = 2400.
    EXPECT_EQ(out[0], 3150);           // 1 - 0.5/32
    EXPECT_EQ(out[15], 2400);          // halfway
    EXPECT_EQ(out[31], 1600);
    EXPECT_EQ(out[63], 1600);
    const float tiny = 0.005f;
    MIX_setgains(0, &tiny);
    out = mono(64);
    // A plain multiply would give 3200 × 0.005 = 16, so a zero here shows that the small gain was
    // taken as none at all.
    EXPECT_EQ(out[31], 0);
    EXPECT_EQ(out[63], 0);
}

TEST_F(Mixer, ResamplerStepsAndIsRemovedAtUnity)
{
    start(1);
    auto s = ramp16(2000, 8);
    MIX_play(0, 8, MIX_PLAYMEMORY, s.data(), nullptr, 2000, 0, 0, unity, 4096);
    // The step is 16.16 fixed point, 0x10000 being one source frame for each output frame. At
    // 0x8000 a ramp of 8 a frame advances by 4.
    MIX_setstep(0, 0x8000);   // half speed: interpolated halves
    auto out = mono(6);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 4, 8, 12, 16, 20}));
    out = mono(3);            // the position carries across calls
    EXPECT_EQ(out, (std::vector<int16_t>{24, 28, 32}));
    // 9.0 is asked for. At the limit of 8 source frames a step, neighbouring outputs differ by 8 ×
    // 8 = 64, where 9 would give 72.
    MIX_setstep(0, 0x90000);  // held at 8.0
    out = mono(2);
    EXPECT_EQ(out[1] - out[0], 8 * 8);
    // Unity needs no interpolation, so the resampler object itself must go, and the voice then
    // reads on from its source one frame at a time.
    MIX_setstep(0, 0x10000);
    EXPECT_EQ(mixstate.voices[0].resampler, nullptr);
    out = mono(2);
    EXPECT_EQ(out[1] - out[0], 8);
}

TEST_F(Mixer, DoubleStepTakesEveryOtherFrameAcrossBlocks)
{
    start(1);
    auto s = ramp16(1200);
    MIX_play(0, 8, MIX_PLAYMEMORY, s.data(), nullptr, 1200, 0, 0, unity, 4096);
    // Output 299 comes from source frame 598, so the run crosses block edges on both the output
    // and the source side.
    MIX_setstep(0, 0x20000);
    auto out = mono(300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(out[i], 2 * i) << i;
}

TEST_F(Mixer, LowPassSmoothsAndIsRemovedAtOne)
{
    start(1);
    std::vector<int16_t> a(64, 1024);
    MIX_play(0, 8, MIX_PLAYMEMORY, a.data(), nullptr, 64, 0, 0, unity, 4096);
    // Each output moves half of the way from the last one to the input, starting from 0: 512, then
    // 512 + 256 = 768, then 768 + 128 = 896.
    MIX_setlowpass(0, 0.5f);
    auto out = mono(3);
    EXPECT_EQ(out, (std::vector<int16_t>{512, 768, 896}));
    MIX_setlowpass(0, 1.0f);
    // With the filter still in place this frame would be 960; 1024 shows that it is gone.
    EXPECT_EQ(mono(1)[0], 1024);
}

TEST_F(Mixer, AdpcmLoopRestoresThePredictorAtTheLoopStart)
{
    start(1);
    // Block 0: filter 0 shift 12, nibbles 1..; block 1: filter 1 shift 12.
    uint8_t data[30] = {};
    data[0] = 0x0C;
    for (int i = 1; i < 15; ++i)
        data[i] = 0x11;
    data[15] = 0x1C;
    for (int i = 16; i < 30; ++i)
        data[i] = 0x10;
    // A block is 15 bytes for 28 frames, so loop start 30 is the third frame of block 1. Filter 1
    // builds on earlier output, so the jump back from frame 40 must bring back the history that
    // frame 30 had the first time.
    MIX_play(0, 10, MIX_PLAYMEMORY, data, nullptr, 56, 30, 40, unity, 4096);
    auto first = mono(41);
    auto again = mono(11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(again[i], first[30 + i]) << i;
}

// The codec hands out a decoded block's frames a run at a time: pieces
// that start, end or cross a block or the loop's end mid-way sound the
// same as one long mix.
TEST_F(Mixer, AdpcmSoundsTheSameMixedInPiecesOfAnySize)
{
    uint8_t data[15 * 6];
    for (int b = 0; b < 6; ++b) {
        // The header byte holds the filter in its high half and the shift in its low half; the
        // blocks go through filters 0 to 3 so that history matters across block edges.
        data[b * 15] = uint8_t((b % 4) << 4 | 11);
        for (int i = 1; i < 15; ++i)
            data[b * 15 + i] = uint8_t(b * 37 + i * 71);
    }
    struct Case {
        int32_t frames, loopstart, loopend;   // loopend 0: a one-shot
    } cases[] = {{168, 0, 0}, {150, 0, 0}, {168, 30, 140}, {168, 56, 167}, {168, 3, 4}};
    // The sizes sit just below, at and above the 28-frame block, with small ones between them to
    // shift where each later piece starts.
    const int pieces[] = {1, 5, 27, 28, 29, 3, 60, 2};
    for (const Case& c : cases) {
        auto play = [&] {
            MIX_play(0, 10, MIX_PLAYMEMORY, data, nullptr, c.frames, c.loopstart, c.loopend, unity, 4096);
        };
        start(1);
        play();
        auto whole = mono(400);
        MIX_shutdown();
        start(1);
        play();
        // The first 40 frames whole: the start's gain ramp spans them.
        auto pieced = mono(40);
        for (int k = 0; pieced.size() < whole.size(); ++k) {
            // The last piece is cut short so that both runs end at the same length.
            int n = std::min<int>(pieces[k % 8], int(whole.size() - pieced.size()));
            auto more = mono(n);
            pieced.insert(pieced.end(), more.begin(), more.end());
        }
        EXPECT_EQ(pieced, whole) << c.frames << " " << c.loopstart << " " << c.loopend;
        MIX_shutdown();
    }
}

TEST_F(Mixer, StopReleasesTheVoiceAndItsObjects)
{
    start(1);
    auto s = ramp16(500);
    // Counted after start, so the mixer's own allocations are included and only what the voice
    // adds has to be given back.
    int before = sndmem.count;
    MIX_play(0, 8, MIX_PLAYMEMORY, s.data(), nullptr, 500, 0, 0, unity, 4096);
    MIX_setstep(0, 0x18000);
    MIX_setlowpass(0, 0.3f);
    // The resampler and the low-pass hang on the voice at this point; releasing it must free them
    // as well and report the end without another mix call.
    MIX_stopandrelease(0);
    EXPECT_FALSE(MIX_voiceactive(0));
    EXPECT_EQ(sndmem.count, before);
    EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(Mixer, FourSeparateOutputsAdvanceByWholeBlocks)
{
    start(4);
    std::vector<int16_t> a(300, 100);
    const float g[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    MIX_play(0, 8, MIX_PLAYMEMORY, a.data(), nullptr, 300, 0, 0, g, 4096);
    // 300 frames take two blocks of 256, so each output gets room for 512, although only the first
    // 300 are checked.
    std::vector<int16_t> out(4 * 512);
    int16_t* d[4] = {&out[0], &out[512], &out[1024], &out[1536]};
    MIX_mix(d, 300);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(out[c * 512 + 0], 100 * (c + 1));
        EXPECT_EQ(out[c * 512 + 299], 100 * (c + 1));
    }
}

TEST_F(Mixer, BadPlayTypeAndMissingCodecAreFatal)
{
    start(1);
    int16_t s[4] = {};
    // The first call is wrong only in its play type and the second only in its codec number, so
    // each reaches its own message.
    EXPECT_SNDFATAL(MIX_play(0, 8, 5, s, nullptr, 4, 0, 0, unity, 4096),
                "MIX_play - UNSUPPORTED PLAY TYPE");
    EXPECT_SNDFATAL(MIX_play(0, 64, MIX_PLAYMEMORY, s, nullptr, 4, 0, 0, unity, 4096),
                "MIX_play - CODEC NOT INITED");
}

TEST_F(Mixer, ByteCountBoundsWhatIsPlayed)
{
    start(1);
    auto s = ramp16(100, 2);
    // 20 bytes hold ten 16-bit frames, fewer than the 100 given, so frame 9 is the last one heard.
    MIX_play(0, 8, MIX_PLAYMEMORY, s.data(), nullptr, 100, 0, 0, unity, 4096, 20);
    auto out = mono(12);
    EXPECT_EQ(out[9], 18);
    EXPECT_EQ(out[10], 0);
    // A loop past the bytes is held to them.
    MIX_play(1, 8, MIX_PLAYMEMORY, s.data(), nullptr, 100, 2, 90, unity, 4096, 8);
    MIX_stopvoice(0);
    out = mono(40);
    // Read MIX_RAMP frames in, so that no gain ramp can still be colouring the values.
    EXPECT_EQ(out[MIX_RAMP + 3], 6);
    EXPECT_EQ(out[MIX_RAMP + 4], 4);
    // Speech needs its byte count: without one nothing plays.
    const uint8_t bits[4] = {1, 2, 3, 4};
    MIX_play(2, 4, MIX_PLAYMEMORY, bits, nullptr, 432, 0, 0, unity, 4096);
    mono(1);
    EXPECT_FALSE(MIX_voiceactive(2));
}

TEST_F(Mixer, SpeechSamplePlaysItsFramesThenEnds)
{
    start(1);
    speechtest::BitWriter w;
    // The header comes once, and the frames follow it bit by bit with no padding between them.
    speechtest::header(w, 0, 0, 0);
    speechtest::singlepulseframe(w, 1);
    speechtest::singlepulseframe(w, 1);
    MIX_play(0, 4, MIX_PLAYMEMORY, w.bytes.data(), nullptr, 2 * SPEECH_FRAME, 0, 0, unity, 4096,
             int32_t(w.bytes.size()));
    auto out = mono(2 * SPEECH_FRAME);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 0);
    // The second frame's pulse lands exactly one frame length on, so the decoder used up the first
    // frame's bits exactly.
    EXPECT_EQ(out[SPEECH_FRAME], 8);
    mono(256);
    EXPECT_FALSE(MIX_voiceactive(0));
}
