// The crowd engine: the level machine, events, the controller share, the
// loops' volume and pitch from their curves, pause and resume, and the
// files it refuses.
#include <gtest/gtest.h>

#include "sndfatal.h"
#include "sndfixture.h"

#include "mix/sndcheck.h"
#include "mix/sndcrowd.h"

namespace {

constexpr int EVENTPATCH = 5;

// Loop 0 grows louder with the level, loop 1 quieter; both rise in pitch.
SndCrowd crowdfile(int share = 30, int low = 100, int high = 100)
{
    SndCrowd c;
    c.startevent = 0;   // disabled: the crowd starts drifting
    c.share = share;
    c.lowbase = low;
    c.highbase = high;
    c.risebase = 1;
    c.fallbase = 1;
    c.loops[0] = 0;
    c.loops[1] = 1;
    for (int i = 0; i < 512; ++i) {
        c.volume[0].push_back(int8_t(i / 4));
        c.volume[1].push_back(int8_t(127 - i / 4));
        c.pitch[0].push_back(int8_t(64 + i / 16));
        c.pitch[1].push_back(int8_t(64 + i / 32));
    }
    // 1: a shot, up by 150 to at most 400; 2: a save whose peak is 200;
    // 3: a goal to the top, decaying over 330 ticks.
    c.events[1] = SndCrowdEvent{1, EVENTPATCH, 150, 400, 10 << 16, 5 << 16};
    c.events[2] = SndCrowdEvent{1, EVENTPATCH, 100, 200, 10 << 16, 5 << 16};
    c.events[3] = SndCrowdEvent{1, -1, 500, 511, 40 << 16, 10 << 16};
    return c;
}

struct SndCrowdTest : SndFixture {
    int bank = -1;
    void SetUp() override
    {
        SndFixture::SetUp();
        SndBank b;
        int blob = b.blob(square16(2000));
        for (int p = 0; p < 2; ++p) {
            SndTimbre t = timbre16(blob, 2000, true);
            t.set(10, 2);   // bends two semitones
            b.patch(p, SndPatch{{t}});
        }
        b.patch(EVENTPATCH, SndPatch{{timbre16(blob, 1500)}});
        bank = add(b.build());
        ASSERT_GE(bank, 0);
    }
    void init(const SndCrowd& c)
    {
        Bytes& f = keep(c.build());
        ASSERT_EQ(SNDcrowdinit(bank, f.data(), int32_t(f.size())), 0);
    }
    SNDCHANNEL& loop(int l) { return chan(SNDCHAN_find(sndcrowd.handles[l])); }
    int level() const { return sndcrowd.level >> 16; }
    // The loop volume a level's curve value gives at crowd volume v.
    static int loopvol(int curve, int v) { return int((int64_t(curve) * (v << 16)) >> 23); }
};

} // namespace

TEST_F(SndCrowdTest, InitRelocatesOnceAndStartPlaysTheLoopsAtVolumeZero)
{
    SndCrowd c = crowdfile();
    Bytes& f = keep(c.build());
    ASSERT_EQ(SNDcrowdinit(bank, f.data(), int32_t(f.size())), 0);
    EXPECT_EQ(f[5], 1);
    EXPECT_EQ(sndcrowd.state, SNDCROWD_SETUP);
    // The offsets stay offsets.
    EXPECT_EQ(SNDIMG_le32(f.data() + 296), uint32_t(360 - 296));
    ASSERT_EQ(SNDcrowdstart(100), 0);
    EXPECT_EQ(sndcrowd.state, SNDCROWD_RUNNING);
    EXPECT_EQ(sndcrowd.loopsstarted, 2);
    EXPECT_EQ(sndcrowd.handles[2], -1);
    EXPECT_EQ(loop(0).volcurrent, 0);
    EXPECT_EQ(loop(1).volcurrent, 0);
    EXPECT_EQ(busy(), 2);
    EXPECT_SNDFATAL(SNDcrowdstart(100), "SNDcrowdstart - CALLED OUT OF ORDER");
}

TEST_F(SndCrowdTest, TheLevelDriftsBetweenItsLowsAndHighs)
{
    SndCrowd c = crowdfile(0, 50, 250);
    c.risebase = 100;
    c.fallbase = 200;
    init(c);
    SNDcrowdstart(127);
    run(1);   // from level 0 a rise to 250 begins
    EXPECT_EQ(sndcrowd.phase, SNDCROWD_DRIFTUP);
    run(50);
    EXPECT_NEAR(level(), 125, 1);
    run(50);
    EXPECT_EQ(level(), 250);
    EXPECT_EQ(sndcrowd.phase, SNDCROWD_DRIFTDOWN);
    run(100);
    EXPECT_EQ(level(), 150);
    run(100);
    EXPECT_EQ(level(), 50);
    EXPECT_EQ(sndcrowd.phase, SNDCROWD_DRIFTUP);
    // The loops follow the level through their curves.
    EXPECT_EQ(sndcrowd.mixed, 50);
    EXPECT_EQ(loop(0).volcurrent >> 16, loopvol(50 / 4, 127));
    EXPECT_EQ(loop(1).volcurrent >> 16, loopvol(127 - 50 / 4, 127));
    EXPECT_EQ(loop(0).bend, 64 + 50 / 16);
}

TEST_F(SndCrowdTest, ControllerShareBlendsTheControllerIn)
{
    struct Case {
        int share;
        int mixed;   // with the level at 100 and the controller at 400
    };
    // Shares out of 512: 0, 153 (30 %), 512; outside 0..100 held there.
    const Case cases[] = {{0, 100}, {30, (100 * 359 + 153 * 400) >> 9}, {100, 400}, {120, 400}, {-20, 100}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.share);
        init(crowdfile(k.share));
        SNDcrowdstart(127);
        SNDcrowdcontrol(400);
        run(50);
        EXPECT_EQ(sndcrowd.smoothed, 200);   // 4 a tick
        run(60);
        EXPECT_EQ(sndcrowd.smoothed, 400);
        EXPECT_EQ(level(), 100);
        EXPECT_EQ(sndcrowd.mixed, k.mixed);
        EXPECT_EQ(loop(0).volcurrent >> 16, loopvol(k.mixed / 4, 127));
        SNDcrowdrestore();
    }
    EXPECT_SNDFATAL(SNDcrowdcontrol(512), "SNDcrowdcontrol - controllerlevel OF 512 OUT OF RANGE");
}

TEST_F(SndCrowdTest, AnEventRisesToItsTargetThenDecays)
{
    init(crowdfile());
    SNDcrowdstart(127);
    run(5);
    ASSERT_EQ(level(), 100);
    ASSERT_EQ(SNDcrowdevent(1), 0);
    EXPECT_EQ(sndcrowd.phase, SNDCROWD_EVENTRISE);
    int events = 0;   // its patch, played once
    for (int ch = 0; ch < SNDCHAN_count(); ++ch)
        events += chan(ch).patch == EVENTPATCH && chan(ch).state != SNDCHAN_FREE;
    EXPECT_EQ(events, 1);
    EXPECT_EQ(sndcrowd.target >> 16, 250);   // the jump, below the peak
    run(10);
    EXPECT_EQ(level(), 200);
    run(5);
    EXPECT_EQ(level(), 250);
    EXPECT_EQ(sndcrowd.phase, SNDCROWD_EVENTDECAY);
    // Decay: 150 levels over 5 x 33 ticks.
    run(83);
    EXPECT_NEAR(level(), 175, 1);
    run(83);
    EXPECT_EQ(level(), 100);
}

TEST_F(SndCrowdTest, AnEventWhosePeakIsBelowTheLevelOnlyPlaysItsPatch)
{
    init(crowdfile(30, 300, 300));
    SNDcrowdstart(90);
    run(3);
    ASSERT_EQ(level(), 300);
    int phase = sndcrowd.phase;
    int32_t target = sndcrowd.target;
    ASSERT_EQ(SNDcrowdevent(2), 0);
    EXPECT_EQ(sndcrowd.phase, phase);
    EXPECT_EQ(sndcrowd.target, target);
    int c = -1;
    for (int ch = 0; ch < SNDCHAN_count(); ++ch)
        if (chan(ch).patch == EVENTPATCH && chan(ch).state != SNDCHAN_FREE)
            c = ch;
    ASSERT_GE(c, 0);
    EXPECT_EQ(chan(c).volcurrent >> 16, 90);
    EXPECT_EQ(SNDcrowdevent(4), SND_ERR_INVALID);   // not enabled
    EXPECT_SNDFATAL(SNDcrowdevent(16), "SNDcrowdevent - CROWD EVENT 16 OUT OF RANGE");
    SNDcrowdstop();
    EXPECT_EQ(SNDcrowdevent(1), SND_ERR_CROWDSTATE);
    EXPECT_EQ(SNDcrowdstop(), SND_ERR_CROWDSTATE);
}

TEST_F(SndCrowdTest, PauseFadesOutAndStopsTheLoopsResumeRestartsThemAndFadesBackIn)
{
    init(crowdfile(0));
    SNDcrowdstart(100);
    run(5);
    int32_t first = sndcrowd.handles[0];
    ASSERT_EQ(loop(0).volcurrent >> 16, loopvol(25, 100));
    ASSERT_EQ(SNDcrowdpause(50), 0);
    EXPECT_EQ(sndcrowd.state, SNDCROWD_PAUSING);
    run(25);
    EXPECT_EQ(sndcrowd.volcurrent >> 16, 50);
    EXPECT_EQ(loop(0).volcurrent >> 16, loopvol(25, 50));
    run(25);
    EXPECT_EQ(sndcrowd.state, SNDCROWD_PAUSED);
    EXPECT_EQ(sndcrowd.handles[0], -1);
    EXPECT_EQ(SNDCHAN_find(first), -1);
    EXPECT_EQ(busy(), 0);
    run(20);   // paused: nothing moves
    EXPECT_EQ(busy(), 0);
    ASSERT_EQ(SNDcrowdresume(20), 0);
    EXPECT_EQ(sndcrowd.state, SNDCROWD_RUNNING);
    ASSERT_GE(sndcrowd.handles[0], 0);
    EXPECT_EQ(loop(0).volcurrent, 0);   // played again at volume 0
    run(10);
    EXPECT_EQ(loop(0).volcurrent >> 16, loopvol(25, 50));
    run(10);
    EXPECT_EQ(sndcrowd.volcurrent >> 16, 100);
    EXPECT_EQ(loop(0).volcurrent >> 16, loopvol(25, 100));
}

TEST_F(SndCrowdTest, ResumeWhilePausingReversesTheFadeWithoutRestarting)
{
    init(crowdfile(0));
    SNDcrowdstart(100);
    run(5);
    int32_t handle = sndcrowd.handles[0];
    SNDcrowdpause(50);
    run(20);
    EXPECT_EQ(sndcrowd.volcurrent >> 16, 60);
    ASSERT_EQ(SNDcrowdresume(10), 0);
    EXPECT_EQ(sndcrowd.handles[0], handle);
    run(4);
    EXPECT_EQ(sndcrowd.volcurrent >> 16, 100);
    EXPECT_EQ(sndcrowd.handles[0], handle);
    EXPECT_EQ(loop(0).volcurrent >> 16, loopvol(25, 100));
    EXPECT_SNDFATAL(SNDcrowdresume(10), "SNDcrowdresume - CALLED OUT OF ORDER");
    SNDcrowdstop();
    EXPECT_SNDFATAL(SNDcrowdpause(10), "SNDcrowdpause - CALLED OUT OF ORDER");
}

TEST_F(SndCrowdTest, ValuesAreSentOnlyWhenTheyChange)
{
    init(crowdfile(0));
    SNDcrowdstart(127);
    run(5);
    int32_t h = sndcrowd.handles[0];
    SNDvol(h, 3);
    SNDpitchbend(h, 10);
    run(5);   // the level holds: nothing is sent again
    EXPECT_EQ(loop(0).volcurrent >> 16, 3);
    EXPECT_EQ(loop(0).bend, 10);
    SNDcrowdcontrol(0);
    SNDcrowdvol(60);
    run(1);
    EXPECT_EQ(loop(0).volcurrent >> 16, loopvol(25, 60));
    EXPECT_EQ(loop(0).bend, 10);
}

TEST_F(SndCrowdTest, RestoreShutsTheCrowdDownWithTheSoundSystem)
{
    init(crowdfile());
    SNDcrowdstart(127);
    EXPECT_NE(sndsys.hooks.crowd, nullptr);
    int clients = sndsys.hz100count;
    ASSERT_EQ(SNDcrowdrestore(), 0);
    EXPECT_EQ(sndcrowd.state, SNDCROWD_OFF);
    EXPECT_EQ(sndsys.hz100count, clients - 1);
    EXPECT_EQ(busy(), 0);
    init(crowdfile());   // the same bank again, a second file
    SNDcrowdstart(127);
    SNDSYS_restore();
    EXPECT_EQ(sndcrowd.state, SNDCROWD_OFF);
    ASSERT_EQ(SNDinit(-1), 0);
}

TEST_F(SndCrowdTest, FilesOutsideTheirBytesAreRefusedAndForeignOnesAreFatal)
{
    Bytes good = crowdfile().build();
    struct Case {
        const char* name;
        Bytes file;
        int verdict;
    };
    Bytes shortheader(good.begin(), good.begin() + 300);
    Bytes shortcurve(good.begin(), good.end() - 1);
    Bytes farcurve = good;
    SNDIMG_putle32(farcurve.data() + 328 + 4, 0x7FFFFFF0);   // loop 1's pitch curve
    Bytes backcurve = good;
    SNDIMG_putle32(backcurve.data() + 296, uint32_t(-400));
    Bytes unused = good;
    unused[32 + 1] = 0xFF;                                   // loop 1 plays nothing...
    SNDIMG_putle32(unused.data() + 328 + 4, 0x7FFFFFF0);    // ...so its curves are never read
    Bytes badid = good;
    badid[0] = 'X';
    Bytes v3 = good;
    v3[4] = 3;
    Bytes event16 = good;
    event16[6] = 16;
    const Case cases[] = {
        {"good", good, SNDCHECK_OK},
        {"short header", shortheader, SNDCHECK_REFUSED},
        {"curve past the end", shortcurve, SNDCHECK_REFUSED},
        {"curve far away", farcurve, SNDCHECK_REFUSED},
        {"curve before the file", backcurve, SNDCHECK_REFUSED},
        {"unused loop's curves", unused, SNDCHECK_OK},
        {"id", badid, SNDCHECK_FATAL},
        {"version", v3, SNDCHECK_FATAL},
        {"starting event", event16, SNDCHECK_FATAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SNDCHECK check;
        EXPECT_EQ(SNDCHECK_crowd(c.file.data(), int32_t(c.file.size()), &check), c.verdict) << check.why;
        if (c.verdict == SNDCHECK_FATAL)
            continue;
        Bytes& f = keep(c.file);
        EXPECT_EQ(SNDcrowdinit(bank, f.data(), int32_t(f.size())), c.verdict == SNDCHECK_OK ? 0 : SND_ERR_INVALID);
        SNDcrowdrestore();
    }
    EXPECT_SNDFATAL(SNDcrowdinit(bank, badid.data(), int32_t(badid.size())), "SNDcrowdinit - CROWD FILE ID INCORRECT");
    EXPECT_SNDFATAL(SNDcrowdinit(bank, v3.data(), int32_t(v3.size())), "SNDcrowdinit - CROWD FILE VERSION INCORRECT");
    init(crowdfile());
    EXPECT_SNDFATAL(SNDcrowdinit(bank, good.data(), int32_t(good.size())), "SNDcrowdinit - CROWD ALREADY SET UP");
}
