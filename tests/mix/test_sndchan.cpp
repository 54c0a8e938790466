#include <gtest/gtest.h>

#include "sndfatal.h"

#include <cmath>

#include "mix/mixer.h"
#include "sndfixture.h"

namespace {

enum { LOOP, HIGH, MASKED, STEREO, SHORT, BENDY, ENVELOPED, RELEASING, HELD, MODULATED };

struct SndChannels : SndFixture {
    int bank = -1;
    void SetUp() override
    {
        SndFixture::SetUp();
        SndBank b;
        int mono = b.blob(square16(400));
        int st = b.blob(square16(800));
        SndTimbre loop = timbre16(mono, 400, true);
        b.patch(LOOP, SndPatch{{loop}});
        SndTimbre high = loop;
        high.set(6, 101);
        b.patch(HIGH, SndPatch{{high}});
        SndTimbre masked = loop;
        masked.set(5, 3);
        b.patch(MASKED, SndPatch{{masked}});
        SndTimbre stereo = timbre16(st, 400, true);
        stereo.sample.channels = 2;
        b.patch(STEREO, SndPatch{{stereo}});
        b.patch(SHORT, SndPatch{{timbre16(mono, 100)}});
        SndTimbre bendy = loop;
        bendy.set(10, 2);
        b.patch(BENDY, SndPatch{{bendy}});
        // Up over 4 ticks, a zero-length segment to 50, then held at 80.
        SndTimbre env = loop;
        env.set(28, 0);
        env.envelope = {{4, 127}, {0, 50}, {-1, 80}};
        b.patch(ENVELOPED, SndPatch{{env}});
        SndTimbre rel = loop;
        rel.set(8, 2);
        rel.envelope = {{2, 127}, {-1, 127}, {5, 0}};
        b.patch(RELEASING, SndPatch{{rel}});
        SndTimbre held = loop;
        held.envelope = {{2, 127}};
        b.patch(HELD, SndPatch{{held}});
        SndTimbre mod = loop;
        mod.volmod = {127, 0};
        mod.pitchmod = {64, 127};
        mod.set(30, 2).set(33, 2).set(34, 1200);
        b.patch(MODULATED, SndPatch{{mod}});
        bank = add(b.build());
        ASSERT_GE(bank, 0);
    }
    SNDCHANNEL& of(int32_t h) { return chan(h & 31); }
};

} // namespace

TEST_F(SndChannels, TwentyFourUnstealableSoundsLeaveNothingForTheNext)
{
    for (int i = 0; i < 24; ++i)
        ASSERT_GE(play(bank, HIGH), 0) << i;
    EXPECT_EQ(play(bank, LOOP), SND_ERR_NOFREE);
    EXPECT_EQ(busy(), 24);
}

TEST_F(SndChannels, AThirdSoundStealsTheOldestOfEqualPriority)
{
    int32_t first = play(bank, MASKED);
    run(1);
    int32_t second = play(bank, MASKED);
    run(1);
    int32_t third = play(bank, MASKED);
    ASSERT_GE(third, 0);
    EXPECT_EQ(SNDdone(first), 1);
    EXPECT_EQ(SNDdone(second), 0);
    EXPECT_EQ(SNDdone(third), 0);
    EXPECT_EQ(third & 31, first & 31);
}

TEST_F(SndChannels, FreeChannelsGoFirstTheOneFreeLongest)
{
    int32_t h[24];
    for (int i = 0; i < 24; ++i)
        h[i] = play(bank, LOOP);
    EXPECT_EQ(h[0] & 31, 0);   // all free alike: table order
    run(5);
    SNDstop(h[1]);
    run(5);
    SNDstop(h[0]);
    run(1);
    EXPECT_EQ(play(bank, LOOP) & 31, 1);
    EXPECT_EQ(play(bank, LOOP) & 31, 0);
}

TEST_F(SndChannels, HandlesCarryAGenerationAboveTheChannel)
{
    int32_t a = play(bank, LOOP);
    int32_t b = play(bank, LOOP);
    EXPECT_EQ(a, 32 + 0);
    EXPECT_EQ(b, 64 + 1);
    EXPECT_EQ(SNDCHAN_find(a), 0);
    EXPECT_EQ(SNDCHAN_find(a + 32), -1);
    EXPECT_EQ(SNDCHAN_find(-1), -1);
}

TEST_F(SndChannels, AStaleHandleIsRefusedAndChangesNothing)
{
    int32_t old = play(bank, LOOP);
    EXPECT_EQ(SNDstop(old), old & 31);
    // Every channel free alike: the same channel again, a new generation.
    int32_t now = play(bank, LOOP);
    ASSERT_EQ(now & 31, old & 31);
    ASSERT_NE(now, old);
    int32_t before = of(now).volcurrent;
    struct { const char* what; int r; } cases[] = {
        {"stop", SNDstop(old)},
        {"vol", SNDvol(old, 10)},
        {"autovol", SNDautovol(old, 10, 0)},
        {"pan", SNDpan(old, 0)},
        {"bend", SNDpitchbend(old, 0)},
        {"pos3d", SNDpos3d(old, 0, 0)},
        {"release", iSNDreleasechan(old)},
        {"negative", SNDvol(-8, 10)},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.r, SND_ERR_INVALID) << c.what;
    EXPECT_EQ(of(now).volcurrent, before);
    EXPECT_EQ(of(now).volstep, 0);
    EXPECT_EQ(SNDdone(old), 1);
    EXPECT_EQ(SNDdone(now), 0);
}

TEST_F(SndChannels, VolumeSetsTheMixVolumeOnceAndIsCheckedForRange)
{
    int32_t h = play(bank, LOOP);
    EXPECT_EQ(SNDvol(h, 64), h & 31);
    EXPECT_EQ(of(h).volcurrent, 64 << 16);
    EXPECT_EQ(of(h).mixvol, 64);
    EXPECT_EQ(SNDvol(h, 64), 0);   // already there
    EXPECT_SNDFATAL(SNDvol(h, 128), "SNDvol - vol OF 128 IS OUT OR RANGE.");
    EXPECT_SNDFATAL(SNDautovol(h, 5, -2), "SNDautovol - targetvol OF -2 OUT OF RANGE.");
    EXPECT_SNDFATAL(SNDpan(h, 128), "SNDpan - pan OF 128 OUT OF RANGE.");
    EXPECT_SNDFATAL(SNDpitchbend(h, -1), "SNDpitchbend - BEND OF -1 OUT OR RANGE. VALID RANGE IS 0..127.");
}

TEST_F(SndChannels, AutoVolumeToMinusOneFadesForASecondThenTheHandleGoes)
{
    int32_t h = play(bank, LOOP);
    EXPECT_EQ(SNDautovol(h, 100, -1), h & 31);
    run(50);
    EXPECT_NEAR(of(h).volcurrent >> 16, 63, 1);
    run(49);
    EXPECT_EQ(SNDdone(h), 0);
    run(1);
    EXPECT_EQ(SNDdone(h), 1);
    EXPECT_EQ(busy(), 0);
}

TEST_F(SndChannels, AutoVolumeStopsAtItsTarget)
{
    int32_t h = play(bank, LOOP);
    SNDautovol(h, 10, 27);
    run(20);
    EXPECT_EQ(of(h).volcurrent, 27 << 16);
    EXPECT_EQ(of(h).volstep, 0);
    EXPECT_EQ(SNDdone(h), 0);
}

TEST_F(SndChannels, PanMovesMonoSoundsAndLeavesStereoAnglesAlone)
{
    int32_t mono = play(bank, LOOP);
    EXPECT_EQ(SNDPLATFORM_rec(mono & 31)->angle, 0);
    EXPECT_EQ(SNDpan(mono, 0), mono & 31);
    EXPECT_EQ(SNDPLATFORM_rec(mono & 31)->angle, 0xC000);
    EXPECT_EQ(of(mono).pan, 0);

    int32_t st = play(bank, STEREO);
    int first = st & 31, second = of(st).secondaries[0];
    ASSERT_GE(second, 0);
    EXPECT_EQ(chan(second).primary, first);
    EXPECT_EQ(chan(second).handle, -1);
    EXPECT_EQ(SNDPLATFORM_rec(first)->angle, 0xE000);
    EXPECT_EQ(SNDPLATFORM_rec(second)->angle, 0x2000);
    SNDpan(st, 0);
    EXPECT_EQ(SNDPLATFORM_rec(first)->angle, 0xE000);
    EXPECT_EQ(SNDPLATFORM_rec(second)->angle, 0x2000);
    SNDpos3d(st, 0x4000, 0);
    EXPECT_EQ(SNDPLATFORM_rec(first)->angle, 0xE000);
}

TEST_F(SndChannels, PitchBendMovesByTheBendRangeOnly)
{
    int32_t h = play(bank, BENDY);
    EXPECT_EQ(of(h).rateratio, 4096);
    EXPECT_EQ(SNDpitchbend(h, 127), h & 31);
    // (127 - 64) x 200 / 64 = 196 cents.
    EXPECT_EQ(of(h).rateratio, SNDCHAN_centstoratio(196));
    EXPECT_EQ(SNDpitchbend(h, 127), 0);
    int32_t flat = play(bank, LOOP);
    EXPECT_EQ(SNDpitchbend(flat, 0), 0);
    EXPECT_EQ(of(flat).rateratio, 4096);
}

TEST(SndPitch, CentsBecomeFourTwelveRatios)
{
    struct { int32_t cents, ratio; } cases[] = {
        {0, 4096}, {1200, 8192}, {-1200, 2048}, {2400, 16384}, {-2400, 1024}, {4800, 65535}, {-30000, 1},
    };
    for (auto c : cases)
        EXPECT_EQ(SNDCHAN_centstoratio(c.cents), c.ratio) << c.cents;
    // Within the fraction table's reach (about 5 cents) everywhere else.
    for (int32_t cents = -2400; cents <= 2400; cents += 37) {
        double want = 4096.0 * std::pow(2.0, cents / 1200.0);
        EXPECT_NEAR(SNDCHAN_centstoratio(cents), want, want * 0.004 + 1) << cents;
    }
}

TEST(SndPitch, FractionTableFollowsTwoToTheIOver256)
{
    EXPECT_EQ(SNDCHAN_fraction[0], 0);
    EXPECT_EQ(SNDCHAN_fraction[128], 107);
    EXPECT_EQ(SNDCHAN_fraction[255], 255);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(SNDCHAN_fraction[i], (std::pow(2.0, i / 256.0) - 1.0) * 256.0, 1.0) << i;
}

TEST(SndVolume, MixVolumeIsTheProductOverOneTwentySevenCubed)
{
    static const int8_t halfmap[128] = {};   // every volume mapped to 0
    struct { int env, vol, patch; const int8_t* mod; const int8_t* map; int want; } cases[] = {
        {127, 127, 127, nullptr, nullptr, 127},
        {127, 64, 127, nullptr, nullptr, 64},
        {64, 64, 127, nullptr, nullptr, 32},
        {127, 127, 0, nullptr, nullptr, 0},
        {127, 127, -128, nullptr, nullptr, 0},   // held at 0, never negative
        {127, 127, 127, nullptr, halfmap, 0},
    };
    sndsys.mastervolume = 127;
    for (auto c : cases) {
        SNDCHANNEL ch{};
        ch.envcurrent = c.env << 16;
        ch.volcurrent = c.vol << 16;
        ch.patchvol = int8_t(c.patch);
        ch.volmap = c.map;
        EXPECT_EQ(SNDCHAN_mixvolume(&ch), c.want) << c.env << " " << c.vol << " " << c.patch;
    }
    SNDCHANNEL ch{};
    static const int8_t mod[2] = {127, 32};
    ch.envcurrent = ch.volcurrent = 127 << 16;
    ch.patchvol = 127;
    ch.volmod = mod;
    ch.modstep[SNDMOD_VOL] = 1;
    EXPECT_EQ(SNDCHAN_mixvolume(&ch), 32);
}

TEST_F(SndChannels, EnvelopeRisesJumpsOnAZeroSegmentAndHolds)
{
    int32_t h = play(bank, ENVELOPED);
    EXPECT_EQ(of(h).envcurrent, 0);
    EXPECT_EQ(of(h).mixvol, 0);
    run(4);
    EXPECT_EQ(of(h).envcurrent, 127 << 16);
    run(1);   // the zero-length segment: straight to its level
    EXPECT_EQ(of(h).segment, 1);
    EXPECT_EQ(of(h).envcurrent, 50 << 16);
    EXPECT_EQ(of(h).mixvol, 50);
    run(1);
    EXPECT_EQ(of(h).segment, 2);
    EXPECT_EQ(of(h).envcurrent, 80 << 16);
    run(300);
    EXPECT_EQ(of(h).envcurrent, 80 << 16);
    EXPECT_EQ(SNDdone(h), 0);
}

TEST_F(SndChannels, AnEnvelopePastItsLastSegmentStopsThePlay)
{
    int32_t h = play(bank, HELD);
    run(2);
    EXPECT_EQ(SNDdone(h), 0);
    run(1);
    EXPECT_EQ(SNDdone(h), 1);
}

TEST_F(SndChannels, ReleaseJumpsToTheReleaseSegmentOrStopsAtOnce)
{
    int32_t h = play(bank, RELEASING);
    run(10);
    EXPECT_EQ(of(h).segment, 1);
    EXPECT_EQ(iSNDreleasechan(h), h & 31);
    EXPECT_EQ(of(h).segment, 2);
    run(4);   // five ticks down to 0, and the play ends on the fifth
    EXPECT_EQ(SNDdone(h), 0);
    EXPECT_NEAR(of(h).envcurrent >> 16, 25, 1);
    run(1);
    EXPECT_EQ(SNDdone(h), 1);

    int32_t plain = play(bank, LOOP);   // release segment -1
    EXPECT_EQ(iSNDreleasechan(plain), plain & 31);
    EXPECT_EQ(SNDdone(plain), 1);
}

TEST_F(SndChannels, ModulationTablesStepEveryTick)
{
    int32_t h = play(bank, MODULATED);
    int c = h & 31;
    std::vector<int> vols, ratios;
    for (int i = 0; i < 4; ++i) {
        run(1);
        vols.push_back(chan(c).mixvol);
        ratios.push_back(chan(c).rateratio);
    }
    EXPECT_EQ(vols, (std::vector<int>{0, 127, 0, 127}));
    // 127 is 63 table steps above the centre: 1200 x 63 / 64 cents.
    int up = SNDCHAN_centstoratio(1181);
    EXPECT_EQ(ratios, (std::vector<int>{up, 4096, up, 4096}));
}

TEST_F(SndChannels, FreeingAFreeChannelIsFatal)
{
    EXPECT_SNDFATAL(iSNDfreechan(3), "iSNDfreechan - CHANNEL 3 ALREADY FREE.");
}

TEST_F(SndChannels, AVoiceThatEndsFreesItsChannel)
{
    int32_t h = play(bank, SHORT);
    EXPECT_TRUE(MIX_voiceactive(h & 31));
    run(1);   // 100 frames, then the end is seen on the next block
    run(1);
    EXPECT_EQ(SNDdone(h), 1);
    EXPECT_FALSE(MIX_voiceactive(h & 31));
}

TEST(SndChannelsDown, ControlsBeforeStartUpSayNotInitialised)
{
    EXPECT_EQ(SNDstop(32), SND_ERR_NOTINIT);
    EXPECT_EQ(SNDdone(32), SND_ERR_NOTINIT);
    EXPECT_EQ(SNDvol(32, 1), SND_ERR_NOTINIT);
    EXPECT_EQ(SNDpos3d(32, 0, 0), SND_ERR_NOTINIT);
}

TEST(SndSpeakers, GainsSplitBetweenTheTwoNeighbouringSpeakers)
{
    SNDOPTS saved = sndsys.opts;
    sndsys.opts.speakers[1][0] = 0x2000;
    sndsys.opts.speakers[1][1] = 0xE000;
    sndsys.opts.speakers[3][0] = 0x2000;
    sndsys.opts.speakers[3][1] = 0x6000;
    sndsys.opts.speakers[3][2] = 0xA000;
    sndsys.opts.speakers[3][3] = 0xE000;
    struct { int channels; uint16_t angle; float g[4]; } cases[] = {
        {1, 0x4000, {1, 0, 0, 0}},
        {2, 0x0000, {0.5f, 0.5f}},          // in front, across the wrap
        {2, 0x2000, {1, 0}},
        {2, 0xE000, {0, 1}},
        {2, 0xF000, {0.25f, 0.75f}},
        {2, 0xC000, {1 / 6.0f, 5 / 6.0f}},  // hard left, between the speakers round the back
        {2, 0x8000, {0.5f, 0.5f}},
        {4, 0x4000, {0.5f, 0.5f, 0, 0}},
        {4, 0xF000, {0.25f, 0, 0, 0.75f}},
        {4, 0xA000, {0, 0, 1, 0}},
    };
    for (auto& c : cases) {
        sndsys.opts.channels = uint8_t(c.channels);
        float g[4];
        SNDPLATFORM_gains(c.angle, g);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(g[k], c.g[k], 1e-4) << c.channels << " " << c.angle << " " << k;
    }
    sndsys.opts = saved;
}

TEST(SndSpeakers, StepFollowsTheRateRatioAndTheRates)
{
    SNDOPTS saved = sndsys.opts;
    sndsys.opts.rate = 22050;
    EXPECT_EQ(SNDPLATFORM_step(4096, 22050), 0x10000u);
    EXPECT_EQ(SNDPLATFORM_step(4096, 11025), 0x8000u);
    EXPECT_EQ(SNDPLATFORM_step(8192, 11025), 0x10000u);
    EXPECT_EQ(SNDPLATFORM_step(2048, 44100), 0x10000u);
    sndsys.opts = saved;
}
