// The crowd and the chants heard: the generated crowd and chant files
// through the game's sound set-up, the event engine and the sound library,
// a stretch of match played as the game binds its services, the crowd
// started through its slot as the pre-match commentary starts it.
#include "match/matchfixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/aev.h"
#include "audio/aud.h"
#include "audio/audbank.h"
#include "audio/audchant.h"
#include "audio/audcrowd.h"
#include "audio/audparts.h"
#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "match/msv.h"
#include "match/rnd.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "mkaudio.h"
#include "platform/hostfs.h"
#include "system/bind/bindsvc.h"
#include "system/shellsvc.h"
#include "testutil.h"
#include "win/file.h"

namespace {

class CrowdPlay : public MatchTest {
protected:
    testutil::TempDir dir;
    std::string oldcwd;
    TeamView views[2] = {};
    int carry = 0;

    void SetUp() override
    {
        MatchTest::SetUp();
        initmemdefault();
        sndtestdrv::install();
        SNDrandreset();
        resetticks();
        oldcwd = plat::host_curdir();
        ASSERT_TRUE(plat::host_setcurdir(dir.path));
        std::vector<MkAudioFile> files = mkcrowd_set(), chants = mkchant_set();
        files.insert(files.end(), chants.begin(), chants.end());
        for (const MkAudioFile& f : files)
            testutil::writefile(dir / f.path, std::string(f.data.begin(), f.data.end()));
        FILE_init(0, 0, 0);
    }
    void TearDown() override
    {
        AEV_free();
        AUD_matchfree();
        AUD_shutdown();
        AEV_resethooks();
        AEV_clear();
        audparts = AudioParts{};
        shellservices = ShellServices{};
        matchservices = MatchServices{};
        FILE_restore();
        sndtestdrv::release();
        plat::host_setcurdir(oldcwd);
        restoremem();
    }
    // One match step (2 ticks, 1/30 s) and the library ticks that fall in
    // it; the sound mixed.
    std::vector<int16_t> step()
    {
        matchclock.stepTicks = 2;
        matchclock.totalTicks += 2;
        msv_AEV_tick();
        shellservices.AUD_update();
        carry += 10;
        int n = carry / 3;
        carry %= 3;
        std::vector<int16_t> out;
        for (int i = 0; i < n; ++i) {
            advanceticks();
            std::vector<int16_t> s = sndtestdrv::run(1);
            out.insert(out.end(), s.begin(), s.end());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));   // the chant loads
        return out;
    }
    // RMS of the sound of 'seconds' of play.
    double play(double seconds)
    {
        double sum = 0;
        size_t n = 0;
        for (int i = 0; i < int(seconds * 30); ++i)
            for (int16_t s : step()) {
                sum += double(s) * s;
                ++n;
            }
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }
};

TEST_F(CrowdPlay, TheBedIsHeardAtOnceItSwellsNearAGoalAndAChantComesInTheFirstMinute)
{
    SETUP_bindservices();
    audparts = AUD_builtparts();
    views[0].id = 1;
    views[1].id = 2;
    matchteamsetup[0].view = &views[0];
    matchteamsetup[1].view = &views[1];
    rnd_seed(5);
    ASSERT_EQ(shellservices.AUD_init(), 1);
    matchclock.periodLength = 45 * 60;
    shellservices.AUD_matchsetup();
    ASSERT_EQ(audcrowd.setUp, 1u);
    ASSERT_EQ(audcrowd.samplesLoaded, 1u);
    ASSERT_EQ(audchant.setUp, 1u);
    EXPECT_EQ(audchant.entryCount, 8u) << "4 generic, the 2 rows, the 2 clubs playing";
    msv_AEV_matchstart();
    matchclock.periodIndex = 0;
    msv_AEV_periodstart();
    aevhost.crowdstart(aevparams.crowdStartLevel);   // the pre-match commentary's call
    matchstate.phase = PHASE_OPENING;
    EXPECT_GT(play(1.0), 300.0) << "the bed from the first second";
    play(2.0);
    matchstate.phase = PHASE_OPENPLAY;
    matchball.position = PitchPoint{0, 0, 0};
    bool chanted = false;
    for (int i = 0; i < 60 * 30 && !chanted; ++i) {
        step();
        for (QLINK* l = audchant.playing.head; l; l = l->next)
            chanted |= reinterpret_cast<ChantPlayer*>(l)->state == CHANT_PLAYING;
    }
    EXPECT_TRUE(chanted) << "a chant within the first minute of play";
    // The crowd alone from here: the centre of the pitch, then near a goal.
    shellservices.AUD_setoption(AUDCAT_CHANTS, 0);
    play(6.0);
    double centre = play(4.0);
    matchball.position = PitchPoint{0, 0, pitchgeom.halfLength - pitchgeom.boxDepth - 200};
    play(6.0);
    double goal = play(4.0);
    EXPECT_GT(goal, centre * 1.3) << "centre " << centre << ", near the goal " << goal;
}

} // namespace
