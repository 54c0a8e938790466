// End to end: sndplay on the demonstration set through the sound driver
// library, writing WAV files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mkaudio.h"
#include "sampledata.h"
#include "testutil.h"

namespace {

struct Wav {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> pcm;   // interleaved
    std::string bytes;
    size_t frames() const { return channels ? pcm.size() / size_t(channels) : 0; }
    int16_t at(size_t frame, int ch) const { return pcm[frame * size_t(channels) + size_t(ch)]; }
};

struct SndPlay : testing::Test {
    static inline std::string demo;   // in the shared sample set
    testutil::TempDir out;              // the WAV files written

    static void SetUpTestSuite()
    {
        ASSERT_FALSE(testutil::sampledata().empty());
        demo = testutil::sampledata() + "/" + mkaudio::DIR + "/";
    }

    Wav sndplay(const std::string& args, const std::string& name)
    {
        std::string file = out / name;
        testutil::ScopedEnv sink("KESTO_AUDIO", ("wav:" + file).c_str());
        std::string cmd = std::string(KESTO_BIN_DIR) + "/sndplay " + args + " >/dev/null";
        Wav w;
        EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
        w.bytes = testutil::readfile(file);
        if (w.bytes.size() < 44)
            return w;
        auto u = [&](size_t at) { return uint8_t(w.bytes[at]); };
        w.channels = u(22);
        w.rate = u(24) | u(25) << 8 | u(26) << 16;
        w.pcm.resize((w.bytes.size() - 44) / 2);
        memcpy(w.pcm.data(), w.bytes.data() + 44, w.pcm.size() * 2);
        return w;
    }
};

double rms(const Wav& w, int ch, size_t from, size_t n)
{
    double s = 0;
    for (size_t i = from; i < from + n; ++i)
        s += double(w.at(i, ch)) * w.at(i, ch);
    return std::sqrt(s / double(n));
}

} // namespace

TEST_F(SndPlay, TheWhistleAtItsRootKeySoundsItsFrequency)
{
    Wav w = sndplay("--key 81 --length 600 " + demo + "instr.bnk 0", "whistle.wav");
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.rate, 22050);
    ASSERT_GT(w.frames(), 22050u * 6 / 10);
    // Rising zero crossings over the held part, away from the attack.
    std::vector<size_t> up;
    for (size_t i = 2000; i < 13000; ++i) {
        if (w.at(i - 1, 0) < 0 && w.at(i, 0) >= 0)
            up.push_back(i);
    }
    ASSERT_GT(up.size(), 100u);
    double hz = 22050.0 * double(up.size() - 1) / double(up.back() - up.front());
    EXPECT_NEAR(hz, mkaudio::WHISTLEHZ, 1.0);
    // The release leaves silence at the end.
    EXPECT_EQ(rms(w, 0, w.frames() - 500, 500), 0.0);
}

TEST_F(SndPlay, PanningToTheLeftSpeakerLeavesTheRightChannelSilent)
{
    // Pan 32 is the left speaker's own angle (0xE000); pan 0 (0xC000) lies
    // beyond it, a sixth of the way round the back to the right speaker.
    Wav w = sndplay("--key 81 --pan 32 --length 300 " + demo + "instr.bnk 0", "left.wav");
    ASSERT_GT(w.frames(), 4000u);
    EXPECT_GT(rms(w, 0, 1000, 3000), 1000.0);
    for (size_t i = 0; i < w.frames(); ++i)
        ASSERT_EQ(w.at(i, 1), 0) << i;
    Wav hard = sndplay("--key 81 --pan 0 --length 300 " + demo + "instr.bnk 0", "hard.wav");
    EXPECT_NEAR(rms(hard, 1, 1000, 3000) / rms(hard, 0, 1000, 3000), 0.2, 0.01);
}

TEST_F(SndPlay, TheTuneHoldsItsLoopedSectionThreeTimesAndRepeatsExactly)
{
    Wav w = sndplay("--seq " + demo + "tune.vzm " + demo + "instr.bnk", "tune.wav");
    ASSERT_EQ(w.channels, 2);
    // The sequence takes its first step a tick after the play starts.
    const size_t tick = 220, section = mkaudio::TUNESECTION * tick;
    auto sectionat = [&](int i) { return tick + (mkaudio::TUNEINTRO + size_t(i) * mkaudio::TUNESECTION) * tick; };
    ASSERT_GT(w.frames(), sectionat(3) + section / 2);
    double loud = rms(w, 0, sectionat(0), section);
    EXPECT_GT(loud, 1000.0);
    auto maxdiff = [&](size_t a, size_t b, size_t n) {
        int m = 0;
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                m = std::max(m, std::abs(w.at(a + i, c) - w.at(b + i, c)));
        return m;
    };
    // Voices land on other channels each time, so sums may round apart.
    EXPECT_LE(maxdiff(sectionat(0), sectionat(1), section), 4);
    EXPECT_LE(maxdiff(sectionat(0), sectionat(2), section), 4);
    EXPECT_GT(maxdiff(sectionat(0), sectionat(3), section / 2), 4000);   // the outro
    EXPECT_GT(maxdiff(sectionat(0), tick, section), 4000);               // the intro

    Wav again = sndplay("--seq " + demo + "tune.vzm " + demo + "instr.bnk", "tune2.wav");
    EXPECT_TRUE(again.bytes == w.bytes);
}

TEST_F(SndPlay, TwoStreamFilesPlayBackToBackForAsLongAsBoth)
{
    Wav w = sndplay("--stream --tail 0 " + demo + "tune1.asf " + demo + "tune2.asf", "stream.wav");
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.rate, 22050);
    // Both at the mixing rate, give or take the ticks the player takes to
    // start, change format and end.
    double both = (mkaudio::TUNE1SECONDS + mkaudio::TUNE2SECONDS) * 22050.0;
    EXPECT_NEAR(double(w.frames()), both, 6 * 220);
    EXPECT_GT(rms(w, 0, 22050, 22050), 2000.0);   // the first tune
    EXPECT_GT(rms(w, 0, 30 * 22050, 22050), 500.0);   // the second
}

TEST_F(SndPlay, AGoalAtTwoSecondsMakesTheCrowdLouderThenItDecays)
{
    Wav w = sndplay("--crowd " + demo + "crowd.crd --event 2000:4 --length 6000 " + demo + "crowd.bnk", "crowd.wav");
    ASSERT_EQ(w.channels, 2);
    ASSERT_GT(w.frames(), 6u * 22050);
    auto second = [&](double from) { return rms(w, 0, size_t(from * 22050), 11025) + rms(w, 1, size_t(from * 22050), 11025); };
    EXPECT_GT(second(2.0), 2.0 * second(1.5));
    EXPECT_LT(second(5.5), 0.7 * second(2.0));
}

TEST_F(SndPlay, TheReverbRingsOnAfterTheRelease)
{
    Wav dry = sndplay("--key 81 --length 300 --tail 800 " + demo + "instr.bnk 0", "dry.wav");
    Wav wet = sndplay("--reverb --key 81 --length 300 --tail 800 " + demo + "instr.bnk 0", "wet.wav");
    ASSERT_GT(wet.frames(), 22050u * 9 / 10);
    // Held 0.3 s, released over 0.3 s; the reverb fades over the second.
    EXPECT_EQ(rms(dry, 0, 16000, 4000), 0.0);
    EXPECT_GT(rms(wet, 0, 16000, 4000), 20.0);
    EXPECT_LT(rms(wet, 0, wet.frames() - 2000, 2000), rms(wet, 0, 16000, 4000) / 10);
}
