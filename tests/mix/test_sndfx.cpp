// The effect bus: the built-in reverb's delays, sends and the master
// level, the idle rest, headers, and the filters against a reference.
#include <gtest/gtest.h>

#include "mixfixture.h"
#include "sndfatal.h"
#include "sndfixture.h"

#include <cmath>
#include <cstring>

#include "mix/mixer.h"
#include "mix/sndfx.h"

namespace {

struct SndFx : SndFixture {
    void TearDown() override
    {
        // The requested effect is kept across driver restarts, so it is switched off here;
        // otherwise a later SNDinit could build it again for another test.
        SNDfxinitbus(0, 0, SNDFX_OFF, nullptr, 0);
        SndFixture::TearDown();
    }
    std::vector<int32_t> delays()
    {
        std::vector<int32_t> d(64);
        d.resize(size_t(SNDFX_delays(d.data(), 64)));
        return d;
    }
    // A patch with an effect level, playing a looped tone.
    int32_t playfx(int level, int fxlevel0 = 127)
    {
        SndBank b;
        SndTimbre t = timbre16(b.blob(square16(400)), 400, true);
        t.set(19, level);
        b.patch(0, SndPatch{{t}});
        int bank = add(b.build());
        PLAYOPTS o;
        SNDplaysetdef(&o);
        o.bank = int8_t(bank);
        o.patch = 0;
        o.fxlevel0 = uint8_t(fxlevel0);
        return SNDplay(&o);
    }
};

// The four filters of the built-in header in double precision.
struct RefFilter {
    std::vector<double> line;
    size_t pos = 0;
    double g, dk, rk, state = 0;
    // One sample through an all-pass with a one-pole low-pass in its loop. The cell is read before
    // it is overwritten and comes round again after line.size() steps, which makes the length the
    // delay. With an empty line an impulse of 1 answers at once with -g and stores (1 - g * g) *
    // rk.
    double step(double x)
    {
        double y = line[pos] - g * x;
        double w = x + g * y;
        state = state * dk + w * rk;
        line[pos] = state;
        pos = pos == 0 ? line.size() - 1 : pos - 1;
        return y;
    }
};

} // namespace

TEST_F(SndFx, TheBuiltInDelaysArePrimesAtTheMixingRate)
{
    ASSERT_EQ(SNDfxinitbus(0, 127, SNDFX_BUILTIN, nullptr, 0), 0);
    EXPECT_EQ(delays(), (std::vector<int32_t>{2207, 1543, 1087, 751}));
    EXPECT_EQ(SNDFX_masterlevel, 127);
    EXPECT_EQ(MIX_fxsendhook, SNDFX_sendhook);
    EXPECT_EQ(SNDFX_idle(), SNDFX_IDLEBLOCKS);
    // The driver hears of it.
    ASSERT_FALSE(sndtestdrv::state.calls.empty());
    EXPECT_EQ(sndtestdrv::state.calls.back().name, "fxinit");
    EXPECT_EQ(sndtestdrv::state.calls.back().args[0], SNDFX_BUILTIN);
    // Off: no hooks, no delay lines, no send.
    SNDfxinitbus(0, 127, SNDFX_OFF, nullptr, 0);
    EXPECT_TRUE(delays().empty());
    EXPECT_EQ(MIX_fxsendhook, nullptr);
    EXPECT_EQ(SNDFX_masterlevel, 0);
}

TEST_F(SndFx, SetUpBeforeTheSoundStartsWaitsForTheDriverAndFollowsItsRestarts)
{
    // Sound has to be down here: the request is then only remembered, and the delay lines appear
    // once SNDinit brings the driver up.
    SNDSYS_restore();
    SNDfxinitbus(0, 100, SNDFX_BUILTIN, nullptr, 7);
    EXPECT_TRUE(delays().empty());
    ASSERT_EQ(SNDinit(-1), 0);
    EXPECT_EQ(delays().size(), 4u);
    EXPECT_EQ(SNDFX_masterlevel, 100);
    SNDSYS_restore();   // the driver goes: effects off
    EXPECT_TRUE(delays().empty());
    EXPECT_EQ(MIX_fxprocesshook, nullptr);
    ASSERT_EQ(SNDinit(-1), 0);
    EXPECT_EQ(delays().size(), 4u);
}

TEST_F(SndFx, MasterLevelZeroSilencesEverySendAndRestoringItRestoresThem)
{
    SNDfxinitbus(0, 127, SNDFX_BUILTIN, nullptr, 0);
    int32_t h = playfx(100);
    int c = SNDCHAN_find(h);
    ASSERT_GE(c, 0);
    // The integer division comes before the scaling: 100 * 127 * 127 / 16129 is exactly 100, so
    // the send is 100 / 127, about 0.787. With a play level of 64 below, 50.39 truncates to 50.
    EXPECT_FLOAT_EQ(mixstate.voices[c].send, float(100 * 127 * 127 / 16129) / 127.0f);
    SNDfxmasterlevel(0, 0);
    EXPECT_EQ(mixstate.voices[c].send, 0.0f);
    EXPECT_EQ(mixstate.voices[c].fxlevel, 0.0f);
    // The play's own level survives a master level of zero, so the send can be worked out again
    // when the master comes back.
    EXPECT_EQ(chan(c).playfx, 127);
    SNDfxmasterlevel(0, 127);
    EXPECT_FLOAT_EQ(mixstate.voices[c].send, 100.0f / 127.0f);
    // A play's own level: patch x play x master / 16129.
    EXPECT_EQ(SNDfxlevel(h, 0, 64), c);
    EXPECT_EQ(chan(c).playfx, 64);
    EXPECT_FLOAT_EQ(mixstate.voices[c].send, float(100 * 127 * 64 / 16129) / 127.0f);
    EXPECT_EQ(SNDfxlevel(h + 32, 0, 64), SND_ERR_INVALID);
    EXPECT_SNDFATAL(SNDfxlevel(h, 1, 64), "SNDfxlevel - BUS OF 1 OUT OF RANGE");
    EXPECT_SNDFATAL(SNDfxlevel(h, 0, 128), "SNDfxlevel - LEVEL OF 128 OUT OF RANGE");
    EXPECT_SNDFATAL(SNDfxmasterlevel(0, -1), "SNDfxmasterlevel - -1 IS AN INVALID LEVEL");
    EXPECT_SNDFATAL(SNDfxmasterlevel(2, 0), "SNDfxmasterlevel - 2 IS AN INVALID FX BUS");
    EXPECT_SNDFATAL(SNDfxinitbus(1, 0, 2, nullptr, 0), "SNDfxinitbus - 1 IS AN INVALID FX BUS");
}

TEST_F(SndFx, AVoiceWithASendLeavesAReverbTail)
{
    SNDfxinitbus(0, 127, SNDFX_BUILTIN, nullptr, 0);
    int32_t h = playfx(127);
    run(10);
    SNDstop(h);
    // This stretch is thrown away so that the tail holds only what the bus still gives back; the
    // same steps with the bus off must then yield exact zeros.
    run(1);
    std::vector<int16_t> tail = run(10);
    double energy = 0;
    for (int16_t v : tail)
        energy += double(v) * v;
    EXPECT_GT(std::sqrt(energy / double(tail.size())), 50.0);
    // Without the bus the same play ends in silence.
    SNDfxinitbus(0, 127, SNDFX_OFF, nullptr, 0);
    h = playfx(127);
    run(10);
    SNDstop(h);
    run(1);
    tail = run(10);
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(SndFx, AnImpulseThroughTheBusMatchesTheFiltersInDoublePrecision)
{
    // The built-in lines are longer than a block; the short ones are not
    // (the filters then run sample by sample).
    static const uint8_t shortlines[] = {'F', 'X', 0, 0, 4, 0, 0, 250, 0, 5, 64, 0, 0, 3, 64, 95,
                                         0, 7, 76, 0, 0, 4, 76, 95};
    for (const uint8_t* header : {SNDFX_builtin, shortlines}) {
        SNDfxinitbus(0, 127, SNDFX_CALLER, header, 0);
        std::vector<int32_t> len = delays();
        ASSERT_EQ(len.size(), 4u);
        RefFilter f[4];
        for (int i = 0; i < 4; ++i) {
            // Four bytes a filter follow the fixed header; the third is the gain, the fourth the
            // low-pass feedback, both signed and scaled by 127. dk and rk add up to 1, so a steady
            // level passes the low-pass unchanged: 95 gives about 0.748 and 0.252.
            const uint8_t* fh = header + SNDFX_HEADER + 4 * i;
            f[i].line.assign(size_t(len[size_t(i)]), 0.0);
            f[i].g = int8_t(fh[2]) / 127.0;
            f[i].dk = int8_t(fh[3]) / 127.0;   // b = 250: k = 1
            f[i].rk = 1.0 - int8_t(fh[3]) / 127.0;
        }
        float acc0[MIX_BLOCK], acc1[MIX_BLOCK];
        float* acc[2] = {acc0, acc1};
        double worst = 0, peak = 0;
        const float one = 1.0f;
        for (int block = 0; block < 120; ++block) {
            memset(acc0, 0, sizeof acc0);
            memset(acc1, 0, sizeof acc1);
            // The single sample of 1 is sent before its block is processed, so the answer starts
            // in acc0[0] and lines up with the reference, which gets its 1 at the same frame.
            if (block == 0)
                SNDFX_sendhook(0, &one, 0, 1, 1.0f);
            // Blocks of every length the mixer gives.
            int n = block % 3 == 2 ? 220 : MIX_BLOCK;
            SNDFX_processhook(acc, 2, n);
            for (int i = 0; i < n; ++i) {
                double x = block == 0 && i == 0 ? 1.0 : 0.0;
                for (RefFilter& r : f)
                    x = r.step(x);
                worst = std::max(worst, std::fabs(x - acc0[i]));
                peak = std::max(peak, std::fabs(x));
                ASSERT_EQ(acc0[i], acc1[i]);   // every output channel gets chain 0
            }
        }
        // Without a floor under the peak, two silent outputs would agree and pass.
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(worst, 1e-4);
    }
}

TEST_F(SndFx, AfterTwoThousandBlocksWithoutASendTheBusRests)
{
    SNDfxinitbus(0, 127, SNDFX_BUILTIN, nullptr, 0);
    float a[MIX_BLOCK] = {};
    float* acc[1] = {a};
    const float one = 1.0f;
    SNDFX_sendhook(0, &one, 0, 1, 1.0f);
    EXPECT_EQ(SNDFX_idle(), 0);
    // The send set the count to 0 and each processed block adds one, so starting at 1 stops a
    // single block short of the limit.
    for (int b = 1; b < SNDFX_IDLEBLOCKS; ++b) {
        memset(a, 0, sizeof a);
        SNDFX_processhook(acc, 1, MIX_BLOCK);
    }
    EXPECT_EQ(SNDFX_idle(), SNDFX_IDLEBLOCKS - 1);
    // Nonzero marks show that the resting bus leaves the buffer alone; zeros could not reveal a
    // clear.
    for (float& v : a)
        v = 5.0f;
    SNDFX_processhook(acc, 1, MIX_BLOCK);   // the 2000th: nothing
    EXPECT_EQ(SNDFX_idle(), SNDFX_IDLEBLOCKS);
    for (float v : a)
        ASSERT_EQ(v, 5.0f);
    // A send of level 0 does not wake it.
    SNDFX_sendhook(0, &one, 0, 1, 0.0f);
    EXPECT_EQ(SNDFX_idle(), SNDFX_IDLEBLOCKS);
}

TEST_F(SndFx, ACallersHeaderBuildsItsChainsAndRoutesThem)
{
    // Chain 0: one filter; chains 1 and 2: one each, to outputs 1 and 0.
    static const uint8_t header[] = {'F', 'X', 0, 0, 1, 1, 1, 150, 0, 10, 50, 0, 0, 20, 60, 10, 0, 30, 40, 20};
    // Bytes 4 to 6 hold the chains' filter counts and the filters start at byte 8, so the size is
    // 8 + 3 * 4 = 20. A delay of 10 becomes 10 * 22050 / 1000 = 220 samples, raised to the prime
    // 223.
    ASSERT_EQ(SNDfxinitbus(0, 127, SNDFX_CALLER, header, 3), 0);
    EXPECT_EQ(delays(), (std::vector<int32_t>{223, 443, 661}));   // primes at or above 220, 441, 661
    EXPECT_EQ(sndtestdrv::state.calls.back().args[2], 3);
    float a0[MIX_BLOCK] = {}, a1[MIX_BLOCK] = {};
    float* acc[2] = {a0, a1};
    const float one = 1.0f;
    SNDFX_sendhook(0, &one, 0, 1, 1.0f);
    SNDFX_processhook(acc, 2, MIX_BLOCK);
    // The impulse's first answer: -g of each chain's filters in series.
    float g0 = 50 / 127.0f, g1 = 60 / 127.0f, g2 = 40 / 127.0f;
    // Chain 0 feeds both others, so each output has passed two filters and the minus signs cancel:
    // output 1 starts at 50 / 127 * 60 / 127, about 0.186. The lines are still empty at this
    // sample, so delays and low-passes play no part yet.
    EXPECT_FLOAT_EQ(a1[0], g0 * g1);
    EXPECT_FLOAT_EQ(a0[0], g0 * g2);
    EXPECT_EQ(SNDFX_headersize(header), 20);
}

TEST_F(SndFx, HeadersOfAnotherKindAreFatal)
{
    static const uint8_t notfx[] = {'F', 'Y', 0, 0, 0, 0, 0, 0};
    static const uint8_t v1[] = {'F', 'X', 1, 0, 0, 0, 0, 0};
    EXPECT_SNDFATAL(SNDfxinitbus(0, 127, SNDFX_CALLER, notfx, 0), "SNDfxinitbus - EFFECT HEADER ID IS INCORRECT");
    EXPECT_SNDFATAL(SNDfxinitbus(0, 127, SNDFX_CALLER, v1, 0), "SNDfxinitbus - EFFECT HEADER VERSION IS NOT SUPPORTED");
}

namespace {

struct Sent {
    int offset, n;
    float level;
};
// Kept at namespace scope because the hook is a lambda without captures and could not reach a
// local vector.
std::vector<Sent> sent;

} // namespace

TEST_F(MixFixture, DuringAGainRampTheSendFollowsEachFrame)
{
    start(2);
    static int16_t s[512];
    for (int16_t& v : s)
        v = 1000;
    const float gains[2] = {1.0f, 1.0f}, half[2] = {0.5f, 0.0f};
    MIX_play(0, 8, MIX_PLAYMEMORY, s, nullptr, 512, 0, 511, gains, 4096);
    MIX_seteffectsend(0, 1.0f);
    sent.clear();
    MIX_fxsendhook = [](int, const float*, int offset, int n, float level) { sent.push_back({offset, n, level}); };
    MIX_setgains(0, half);
    stereo(256);
    // Unhooked before the checks, since a failing ASSERT leaves the test at once and would keep
    // the hook set for later ones.
    MIX_fxsendhook = nullptr;
    ASSERT_EQ(sent.size(), 33u);
    for (int i = 0; i < 32; ++i) {
        float t = float(i + 1) / 32.0f;
        EXPECT_EQ(sent[size_t(i)].offset, i);
        EXPECT_EQ(sent[size_t(i)].n, 1);
        // The level is the mean of both channel gains under a send of 1. Frame 0 is already one
        // step of 32 along: 0.984 and 0.969 give 0.977. Frame 31 reaches 0.5 and 0, mean 0.25,
        // which the one send for the other 224 frames keeps.
        EXPECT_FLOAT_EQ(sent[size_t(i)].level, ((1.0f - 0.5f * t) + (1.0f - t)) / 2.0f);
    }
    EXPECT_EQ(sent[32].offset, 32);
    EXPECT_EQ(sent[32].n, 224);
    EXPECT_FLOAT_EQ(sent[32].level, 0.25f);
}
