// Speech index and name table images of any bytes through the speech
// player's loaders, then requests of every sentence kind in every queue
// mode and a few services.  A bad image must leave speech (or that set of
// names) off; nothing may read outside what was loaded.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/aev.h"
#include "audio/aud.h"
#include "audio/audspeech.h"
#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "database/matchside.h"
#include "fuzztemp.h"
#include "mix/sndtestdrv.h"
#include "mkspeech.h"
#include "platform/hostfs.h"
#include "system/gamefile.h"
#include "win/file.h"

namespace {

TeamView views[2];
TeamSheet sheets[2];
PlayerView players[4];

void put(const char* name, const uint8_t* data, size_t size)
{
    fuzzrewrite(std::string("data/audio/speech/") + name, data, size);
}

void put(const char* name, const Bytes& b)
{
    put(name, b.data(), b.size());
}

Bytes clip(int which)
{
    std::vector<int16_t> pcm(600);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(4000 * std::sin(double(i) * (0.1 + 0.02 * which)));
    return mkspeech_clip(pcm, 11025);
}

bool start()
{
    const std::string folder = fuzztempdir("kesto-fuzz-speech");
    if (folder.empty() || !plat::host_setcurdir(folder))
        return false;
    plat::host_makefolder("data");
    plat::host_makefolder("data/audio");
    plat::host_makefolder("data/audio/speech");
    initmemdefault();
    FILE_init(0, 0, 0);
    sndtestdrv::install();
    installflags.speech = 1;
    // Clip streams that stay; the index and the tables come from the input.
    std::vector<Bytes> clips;
    for (int c = 0; c < 12; ++c)
        clips.push_back(clip(c));
    MkSpeechStream s = mkspeech_stream(clips);
    for (const char* name : {"Newspeech.str", "FriendlyTeams.str", "teams.str", "players.str", "stitched.str"})
        put(name, s.str);
    for (int t = 0; t < 2; ++t) {
        views[t].nameSpeech = uint16_t(1 + t);
        matchteamsetup[t].view = &views[t];
        matchteamsetup[t].sheet = &sheets[t];
    }
    for (int p = 0; p < 4; ++p) {
        players[p].id = uint16_t(10 + p);
        players[p].nameSpeech = uint16_t(1 + p);
        matchteamsetup[p / 2].squad[p % 2] = &players[p];
        sheets[p / 2].sheets[0].places[p % 2].used = 1;
        sheets[p / 2].sheets[0].places[p % 2].playerId = players[p].id;
    }
    return AUD_init() == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    static bool ready = start();
    if (!ready)
        return 0;
    // The first two bytes split the rest: the index, then a name table
    // whose kind the split's top bits choose.
    size_t split = size_t(data[0] | data[1] << 8) & 0x3FFF;
    const uint8_t* body = data + 2;
    size_t n = size - 2;
    if (split > n)
        split = n;
    static const char* const tables[] = {"FriendlyTeams.off", "players.off", "stitched.off", "teams.off"};
    const char* table = tables[data[1] >> 6];
    put("Newspeech.inf", body, split);
    put(table, body + split, n - split);
    AUD_speechinit();
    AUD_loadteamnames();
    AUD_loadplayernames();
    AUD_setspeechducking(30, 40, 20, 90);
    for (int mode = 0; mode < 4; ++mode)
        for (int event = 0; event < 40; ++event) {
            int variants = AUD_eventsamples(event);
            for (int v = -1; v <= variants && v < 4; ++v) {
                AUD_playeventfor(1 + v % 4, event & 1, event, v, mode);
                AUD_playevent(event, v, mode);
            }
            AUD_saynamealone(event % 5, mode);
            if (event % 8 == 0) {
                AUD_speechservice();
                advanceticks();
                sndtestdrv::run(1, 40);
            }
        }
    AUD_speechidle();
    AUD_speechstop();
    AUD_speechservice();
    AUD_speechfree();
    // Leave the tables good for the next input.
    put(table, nullptr, 0);
    return 0;
}
