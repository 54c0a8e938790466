// A stretch of match played through the shell's and the match's service
// tables as the game binds them: kicks, bounces, tackles and the referee's
// whistles reach the engine and are heard, and the match itself is the
// same match with the sound on as with "DISABLE_AUDIO".
#include "match/ballfixture.h"

#include <cmath>
#include <cstdlib>

#include "audio/aev.h"
#include "audio/aevsfx.h"
#include "audio/aud.h"
#include "audio/audbank.h"
#include "audio/audparts.h"
#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "match/rnd.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "mkgamesfx.h"
#include "platform/hostfs.h"
#include "system/bind/bindsvc.h"
#include "system/cmdfile.h"
#include "system/settings.h"
#include "system/shellsvc.h"
#include "testutil.h"

namespace {

class AudPlay : public BallTest {
protected:
    testutil::TempDir dir;
    std::string oldcwd;

    void SetUp() override
    {
        BallTest::SetUp();
        initmemdefault();
        sndtestdrv::install();
        SNDrandreset();
        resetticks();
        oldcwd = plat::host_curdir();
        ASSERT_TRUE(plat::host_setcurdir(dir.path));
        auto write = [&](const std::string& name, const Bytes& b) {
            testutil::writefile(dir / name, std::string(b.begin(), b.end()));
        };
        write("data/audio/sfxs/game00.bnk", mkgamesfx_gamebank());
        std::vector<std::vector<int16_t>> shouts;
        for (int i = 0; i < mkgamesfx::SHOUTS; ++i)
            shouts.push_back(mkgamesfx_synthvoice(mkgamesfx::SHOUTTEXTS[i], uint32_t(i) + 1));
        write("data/audio/sfxs/plrs00.bnk", mkgamesfx_playerbank(shouts));
        write("data/cmn/audsfx.w", mkgamesfx_params());
    }
    void TearDown() override
    {
        clean();
        shellservices = ShellServices{};
        cmdfilehooks = CmdFileHooks{};
        matchservices = MatchServices{};
        sndtestdrv::release();
        plat::host_setcurdir(oldcwd);
        restoremem();
    }
    static void clean()
    {
        AEV_free();
        AUD_matchfree();
        AUD_shutdown();
        AEV_resethooks();
        AEV_clear();
        AUD_banksclear();
        audsoundoff = 0;
        gamesettings.soundoff = 0;
        audsetup = AudioSetup{0, {100, 100, 100, 100, 100}, 0, 100, 100, 100, 100 << 16, 0, 100, 0, 1, 0, 0};
        audparts = AudioParts{};
    }

    struct Played {
        uint64_t hash;
        double loudest;   // of the sound mixed
    };

    // Two minutes of play: a long kick from a player every three seconds,
    // the ball bouncing where it falls, a tackle now and then, and the
    // referee's whistle at each restart, a shout in a scene; the sound served
    // each step.
    Played play(uint32_t soundoff)
    {
        BallTest::SetUp();
        clean();
        SETUP_bindservices();
        for (uint32_t bit = 1; bit <= SOUNDOFF_CHANTS; bit <<= 1)
            if (soundoff & bit)
                cmdfilehooks.soundoff(bit);
        rnd_seed(9);
        bool up = shellservices.AUD_init() == 1;
        matchclock.periodLength = 45 * 60 * 60;
        shellservices.AUD_matchsetup();
        shellservices.AUD_setoption(0, 80);
        msv_AEV_matchstart();
        msv_AEV_periodstart();
        double loudest = 0;
        for (int step = 0; step < 60 * 60; ++step) {
            if (step % 180 == 0) {
                PlayerRecord* kicker = player(step / 180 % 2, 2 + step / 360 % 8);
                kicker->action.kickClass = 1;
                kicker->action.power = 1200 + step % 900;
                launch(-300 + step % 600, 9, -1500 + step % 3000, 1.5, 4.0 + step % 5, step % 360 < 180 ? 8.0 : -8.0,
                       kicker);
                msv_AEV_kicksfx(kicker);
            }
            if (step % 720 == 90) {
                msv_AEV_playcrowdsample(AEVSFX_WHISTLE);
                msv_AEV_playcrowdsamplelater(AEVSFX_LONGWHISTLE);
            }
            if (step % 300 == 150)
                msv_AEV_tacklesfx(&matchball.position);
            if (step % 600 == 300)
                AEV_scenecue14();   // a player's shout in a scene: the sound picks one

            tick(2);
            msv_AEV_tick();
            shellservices.AUD_update();
            if (up)
                for (int16_t s : sndtestdrv::run(1))
                    loudest = std::max(loudest, std::fabs(double(s)));
        }
        uint64_t hash = match_statehash();
        shellservices.AEV_free();
        shellservices.AUD_matchfree();
        shellservices.AUD_shutdown();
        return {hash, loudest};
    }
};

TEST_F(AudPlay, TheMatchIsTheSameMatchWithTheSoundOnOrOff)
{
    Played on = play(0);
    EXPECT_GT(on.loudest, 2000.0) << "kicks, bounces and whistles are heard";
    Played off = play(SOUNDOFF_AUDIO);
    EXPECT_EQ(off.loudest, 0.0);
    EXPECT_EQ(sndsys.initialised, 0) << "no sound-library call";
    EXPECT_EQ(off.hash, on.hash);
    Played noeffects = play(SOUNDOFF_FX);
    EXPECT_EQ(noeffects.loudest, 0.0) << "no game bank, no effect";
    EXPECT_EQ(noeffects.hash, on.hash);
}

} // namespace
