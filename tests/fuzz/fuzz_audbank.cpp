// An effect bank of any bytes through the game's bank loading: the sound
// library's checks, then added, its first patches played as an effect, an
// interface sound and a player's shout, the sound run for a while, and the
// bank freed.  A bank the library would stop the program on must be turned
// away, never reach it.  Inputs are bounded (64 KB, 32 patches) so that
// thousands of them run a minute.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/aud.h"
#include "audio/audbank.h"
#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "fuzztemp.h"
#include "mix/sndchan.h"
#include "mix/sndtestdrv.h"
#include "platform/hostfs.h"

namespace {

constexpr int FRAMES = 40;

bool start()
{
    const std::string folder = fuzztempdir("kesto-fuzz-audbank");
    if (folder.empty() || !plat::host_setcurdir(folder))
        return false;
    plat::host_makefolder("data");
    plat::host_makefolder("data/audio");
    plat::host_makefolder("data/audio/sfxs");
    initmemdefault();
    sndtestdrv::install();
    return AUD_init() == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static bool ready = start();
    if (!ready)
        return 0;
    bool player = size & 1;
    if (!fuzzrewrite(player ? "data/audio/sfxs/plrs00.bnk" : "data/audio/sfxs/game00.bnk", data, size))
        return 0;
    SNDrandreset();
    if (player) {
        AUD_playerbankload();
        for (int i = 0; i < 20; i++)
            AUD_playpatch(1, 0, i * 10 - 100, 100);
    } else {
        AUD_gamebankload();
        AUD_setuivolume(int(size % 130));
        int patches = size >= 8 ? data[6] | data[7] << 8 : 0;
        for (int p = 0; p < patches && p < 32; p++) {
            AUD_playsfx(p, 100);
            AUD_playpatch(0, p, p - 50, 70);
            advanceticks();
            AUD_playuisound(p);
            sndtestdrv::run(1, FRAMES);
        }
    }
    sndtestdrv::run(6, FRAMES);
    for (int c = 0; c < SNDCHAN_count(); ++c)
        if (SNDCHAN_table()[c].state && SNDCHAN_table()[c].handle >= 0)
            SNDstop(SNDCHAN_table()[c].handle);
    AUD_gamebankfree();
    AUD_playerbankfree();
    sndtestdrv::run(1, FRAMES);
    return 0;
}
