// The game's sound set-up over the sound library on the built-in test
// driver, in a temporary data folder, with recording stand-ins for the
// audio parts still to come.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/aev.h"
#include "audio/aud.h"
#include "audio/audbank.h"
#include "audio/audparts.h"
#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "mix/sndchan.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "platform/hostfs.h"
#include "sndbuild.h"
#include "system/cmdfile.h"
#include "system/matchset.h"
#include "match/match.h"
#include "match/team.h"
#include "testutil.h"

inline std::vector<std::string> partlog;

class AudTest : public ::testing::Test {
protected:
    testutil::TempDir dir;
    std::string oldcwd;

    void SetUp() override
    {
        initmemdefault();
        sndtestdrv::install();
        SNDrandreset();
        audsetup = AudioSetup{0, {100, 100, 100, 100, 100}, 0, 100, 100, 100, 100 << 16, 0, 100, 0, 1, 0, 0};
        audsoundoff = 0;
        AUD_banksclear();
        audparts = AudioParts{};
        AEV_resethooks();
        AEV_clear();
        matchsettings = MatchSettings{};
        partlog.clear();
        resetticks();
        oldcwd = plat::host_curdir();
        ASSERT_TRUE(plat::host_setcurdir(dir.path));
    }
    void TearDown() override
    {
        AEV_free();
        AUD_matchfree();
        AUD_shutdown();
        audsetup.enabled = 0;
        AEV_resethooks();
        audparts = AudioParts{};
        sndtestdrv::release();
        plat::host_setcurdir(oldcwd);
        restoremem();
    }

    void writebank(const std::string& name, const Bytes& image)
    {
        testutil::writefile(dir / ("data/audio/sfxs/" + name), std::string(image.begin(), image.end()));
    }
    // The channels now playing a patch of a bank.
    static std::vector<const SNDCHANNEL*> playing(int bank)
    {
        std::vector<const SNDCHANNEL*> v;
        for (int c = 0; c < SNDCHAN_count(); ++c) {
            const SNDCHANNEL& ch = SNDCHAN_table()[c];
            if (ch.state == SNDCHAN_BUSY && ch.bank == bank && ch.handle >= 0)
                v.push_back(&ch);
        }
        return v;
    }
    static int volumeof(const SNDCHANNEL* ch) { return ch->volcurrent >> 16; }
};

// A small bank: every patch a quiet looped tone, so what was played keeps
// its channel while the test looks.
inline Bytes loopbank(int patches)
{
    SndBank bank;
    Bytes tone;
    for (int i = 0; i < 2000; ++i) {
        int16_t v = int16_t(i % 40 < 20 ? 1000 : -1000);
        tone.push_back(uint8_t(v));
        tone.push_back(uint8_t(uint16_t(v) >> 8));
    }
    int blob = bank.blob(tone);
    for (int p = 0; p < patches; ++p) {
        SndTimbre t;
        t.sample.data = {blob};
        t.sample.frames = 2000;
        t.sample.loopstart = 0;
        t.sample.loopend = 1999;
        bank.patch(p, SndPatch{{t}});
    }
    return bank.build();
}
