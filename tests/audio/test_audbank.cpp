// The effect banks' plays: interface sounds, the engine's two play slots,
// and the generated game bank heard through the sound library.
#include "audfixture.h"

#include <cmath>

#include "audio/aevsfx.h"
#include "mkgamesfx.h"

namespace {

// Plays sounds through the AUD_ calls and inspects the sound library's channels, or the mixed
// samples, to see what came out. The fixture starts each bank test with a loaded game bank, and
// playing() finds the channels that belong to a bank handle. Channels keep sounding between cases,
// so loops stop them all before counting again. The last test uses the generated game bank instead
// and measures energy in frequency bands.
class AudBanks : public AudTest {
protected:
    void SetUp() override
    {
        AudTest::SetUp();
        writebank("game00.bnk", loopbank(97));
        ASSERT_EQ(AUD_init(), 1);
        ASSERT_EQ(audbanks.gameLoaded, 1u);
    }
};

// The loop makes 61 requests, one per tick, and those at ticks 0, 20, 40 and 60 get through, hence
// four channels.
TEST_F(AudBanks, OneInterfaceSoundInAnyTwentyLibraryTicks)
{
    AUD_setuivolume(100);
    for (int t = 0; t <= 60; t++) {
        AUD_playuisound(80 + t % 3);
        advanceticks();
    }
    std::vector<const SNDCHANNEL*> ui = playing(audbanks.gameHandle);
    ASSERT_EQ(ui.size(), 4u);
    for (const SNDCHANNEL* ch : ui)
        EXPECT_EQ(volumeof(ch), 127);
}

TEST_F(AudBanks, TheInterfaceVolumeIsAPercentageUpToAHundred)
{
    struct Case {
        int set;
        // Marks the case where no volume has been set yet: the sound still takes a channel, at
        // volume 0. It has to come first, because a volume once set stays for the later cases.
        bool never;
        int volume;
    } cases[] = {{0, true, 0}, {50, false, 63}, {100, false, 127}, {127, false, 127}, {400, false, 127}};
    for (const Case& c : cases) {
        for (int ch = 0; ch < SNDCHAN_count(); ch++)
            SNDstop(SNDCHAN_table()[ch].handle);
        if (!c.never)
            AUD_setuivolume(c.set);
        // Gets past the twenty-tick spacing, which would otherwise swallow this case's sound.
        for (int i = 0; i < 20; i++)
            advanceticks();
        AUD_playuisound(64);
        std::vector<const SNDCHANNEL*> ui = playing(audbanks.gameHandle);
        ASSERT_EQ(ui.size(), 1u) << c.set;
        EXPECT_EQ(volumeof(ui[0]), c.volume) << c.set;
        EXPECT_EQ(ui[0]->patch, 64);
    }
}

TEST_F(AudBanks, EffectsPlayAtTheEffectsVolumeAndTheirPan)
{
    AUD_playsfx(3, 50);
    AUD_playsfx(4, 0);   // volume 0: not played
    std::vector<const SNDCHANNEL*> v = playing(audbanks.gameHandle);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->patch, 3);
    EXPECT_EQ(volumeof(v[0]), 63);
    EXPECT_EQ(v[0]->pan, 63);

    // The expected bytes fit (pan + 100) * 127 / 200 with the fraction dropped towards zero. So
    // -101 gives -127 / 200 = 0 and still plays, while -102 gives -1, which stands for no sound at
    // all. A pan of 150 would give 158 and is held to 127.
    struct Case {
        int pan, panbyte;
    } cases[] = {{-100, 0}, {0, 63}, {100, 127}, {-101, 0}, {-102, -1}, {150, 127}};
    for (const Case& c : cases) {
        for (int ch = 0; ch < SNDCHAN_count(); ch++)
            SNDstop(SNDCHAN_table()[ch].handle);
        AUD_playpatch(0, 7, c.pan, 100);
        v = playing(audbanks.gameHandle);
        ASSERT_EQ(v.size(), c.panbyte < 0 ? 0u : 1u) << c.pan;
        if (c.panbyte >= 0) {
            EXPECT_EQ(v[0]->pan, c.panbyte) << c.pan;
            EXPECT_EQ(volumeof(v[0]), 127);
        }
    }
}

TEST_F(AudBanks, PlayerShoutsNeedThePlayerBank)
{
    AUD_playpatch(1, 40, 0, 100);
    EXPECT_TRUE(playing(audbanks.gameHandle).empty());
    writebank("plrs00.bnk", loopbank(17));
    AUD_playerbankload();
    ASSERT_EQ(audbanks.playerLoaded, 1u);
    std::set<int> patches;
    // The requested 40 is not the patch that sounds: each shout draws one from the bank's 17,
    // numbered 0 to 16. Forty draws make more than eight different ones all but certain.
    for (int i = 0; i < 40; i++) {
        AUD_playpatch(1, 40, 0, 100);
        for (const SNDCHANNEL* ch : playing(audbanks.playerHandle))
            patches.insert(ch->patch);
        for (int ch = 0; ch < SNDCHAN_count(); ch++)
            SNDstop(SNDCHAN_table()[ch].handle);
    }
    EXPECT_GT(patches.size(), 8u);
    EXPECT_LE(*patches.rbegin(), 16);
    AUD_playerbankfree();
    EXPECT_EQ(audbanks.playerHandle, -1);
    AUD_playpatch(1, 40, 0, 100);
    EXPECT_TRUE(playing(0).empty() && playing(1).empty());
}

// Energy of one frequency in the left channel over frames [from, to)
// (Goertzel).
double energyat(const std::vector<int16_t>& stereo, size_t from, size_t to, double hz, double rate)
{
    double k = 2.0 * std::cos(2.0 * M_PI * hz / rate), s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to && 2 * i < stereo.size(); i++) {
        // Samples are interleaved left and right, so index 2 * i is the left one.
        double s0 = stereo[2 * i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Energy of a band: 50 ms windows, each measured at frequencies 10 Hz
// apart (finer than a window resolves).
double bandenergy(const std::vector<int16_t>& stereo, double lo, double hi, double rate)
{
    // At 44100 Hz a window would be 2205 frames. A remainder shorter than a window is not
    // measured, so a recording under 50 ms has energy 0.
    size_t window = size_t(rate / 20), frames = stereo.size() / 2;
    double sum = 0.0;
    for (size_t at = 0; at + window <= frames; at += window)
        for (double hz = lo; hz <= hi; hz += 10.0)
            sum += energyat(stereo, at, at + window, hz, rate);
    return sum;
}

using AudHeard = AudTest;

TEST_F(AudHeard, TheRefereesWhistleSoundsNearThreeKilohertzAndAKickLow)
{
    writebank("game00.bnk", mkgamesfx_gamebank());
    ASSERT_EQ(AUD_init(), 1);
    // Connects the event engine to the effect calls, which the whistle and the kick below go
    // through.
    AUD_matchsetup();
    double rate = sndsys.opts.rate;

    AEV_playcrowdsample(AEVSFX_LONGWHISTLE);
    std::vector<int16_t> whistle = sndtestdrv::run(100);
    double near3k = bandenergy(whistle, 2700.0, 3300.0, rate);
    for (double other : {300.0, 1000.0, 2000.0, 4500.0, 8000.0})
        EXPECT_GT(near3k, 20.0 * bandenergy(whistle, other - 300.0, other + 300.0, rate)) << other;
    EXPECT_GT(near3k, 20.0 * bandenergy(whistle, 5700.0, 6300.0, rate));   // its overtone

    sndtestdrv::run(100);   // the whistle ends
    matchclock.totalTicks = 1000;
    PlayerRecord kicker{};
    kicker.action.kickClass = 1;
    kicker.action.power = 2000;
    AEV_kicksfx(&kicker);
    std::vector<int16_t> kick = sndtestdrv::run(30);
    double low = bandenergy(kick, 40.0, 300.0, rate);
    EXPECT_GT(low, 20.0 * bandenergy(kick, 2700.0, 3300.0, rate));
    // The peak is checked as well, because a ratio between two bands could hold even for a nearly
    // silent kick.
    double loud = 0;
    for (int16_t s : kick)
        loud = std::max(loud, std::fabs(double(s)));
    EXPECT_GT(loud, 3000.0);
}

} // namespace
