#include "audio/audbank.h"

#include <cstdio>

#include "audio/aevcomm.h"
#include "audio/aud.h"
#include "cmn/ticks.h"
#include "match/rnd.h"
#include "mix/playopts.h"
#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/sndcheck.h"
#include "mix/sndpatch.h"
#include "mix/sndsys.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "win/abort.h"

AudioBanks audbanks = {nullptr, -1, 0, nullptr, -1, 0, 0, 0};

namespace {

int audloglevel = 1;
constexpr int kPlayerShouts = 17;
constexpr uint32_t kUiGap = 20;   // library ticks between interface sounds

// Loads a bank whole and adds it to the sound library; the bank stays off
// (with a line naming it) when the file is missing or refused.  The game
// bank lives at the arena's high end, since it outlives every match and
// front-end run.
bool loadbank(const char* file, bool high, void** image, int32_t* handle)
{
    char path[FILE_PATHMAX];
    snprintf(path, sizeof path, "DATA\\AUDIO\\SFXS\\%s", file);
    uint32_t size = 0;
    void* p = FILE_LoadSized(path, high ? FILE_HIGH : 0, &size);
    if (!p) {
        logprintf(&audloglevel, 1, "%s: cannot load; its sounds stay off\n", path);
        return false;
    }
    // The library's own checks first: an image it would stop the program
    // on (when added or when one of its patches plays) is turned away
    // here, like one it refuses.
    SNDCHECK check{};
    int verdict = size > 0x7FFFFFFF ? SNDCHECK_REFUSED
                                    : SNDCHECK_bank(static_cast<const uint8_t*>(p), (int32_t)size, &check);
    int bank = -1;
    int r = verdict == SNDCHECK_OK && !check.playstops ? SNDbankadd(&bank, p, (int32_t)size) : SND_ERR_INVALID;
    if (r < 0) {
        logprintf(&audloglevel, 1, "%s: refused by the sound library (%s); its sounds stay off\n", path,
                  check.why[0] ? check.why : "not a bank");
        ARENA_purgememadr(p);
        return false;
    }
    *image = p;
    *handle = bank;
    return true;
}

void freebank(void** image, int32_t* handle, uint32_t* loaded)
{
    if (*loaded)
        SNDbankremove(*handle);
    if (*image)
        ARENA_purgememadr(*image);
    *image = nullptr;
    *handle = -1;
    *loaded = 0;
}

// pan -1: the default play options' pan.
void play(int bank, int patch, int pan, int64_t volume)
{
    PLAYOPTS o;
    SNDplaysetdef(&o);
    o.patch = patch;
    o.bank = (int8_t)bank;
    if (pan >= 0)
        o.pan = (uint8_t)pan;
    o.vol = (uint8_t)AUD_libvolume(volume);
    AEV_logcall("sfx bank=%d id=%d vol=%d snd=%u", bank, patch, int(o.vol), sndsys.ticks.load());
    SNDplay(&o);
}

} // namespace

void AUD_gamebankload()
{
    if (!audsetup.enabled || audbanks.gameLoaded || (AUD_soundoff() & SOUNDOFF_FX))
        return;
    if (loadbank("game00.bnk", true, &audbanks.gameImage, &audbanks.gameHandle))
        audbanks.gameLoaded = 1;
}

void AUD_playerbankload()
{
    if (!audsetup.enabled || audbanks.playerLoaded)
        return;
    if (loadbank("plrs00.bnk", false, &audbanks.playerImage, &audbanks.playerHandle))
        audbanks.playerLoaded = 1;
}

void AUD_gamebankfree()
{
    freebank(&audbanks.gameImage, &audbanks.gameHandle, &audbanks.gameLoaded);
}

void AUD_playerbankfree()
{
    freebank(&audbanks.playerImage, &audbanks.playerHandle, &audbanks.playerLoaded);
}

void AUD_setuivolume(int percent)
{
    audbanks.uiVolume = percent < 0 ? 0 : (uint32_t)percent;
}

void AUD_playuisound(int patch)
{
    if (!audsetup.enabled || !audbanks.gameLoaded)
        return;
    uint32_t now = getticks();
    if ((int32_t)(now - audbanks.nextUiTick) < 0)
        return;
    audbanks.nextUiTick = now + kUiGap;
    uint32_t percent = audbanks.uiVolume > 100 ? 100 : audbanks.uiVolume;
    play(audbanks.gameHandle, patch, -1, (int64_t)percent * 127 / 100);
}

void AUD_playsfx(int id, int volume)
{
    if (!audsetup.enabled || !audbanks.gameLoaded)
        return;
    int v = AUD_scalevolume(AUDCAT_EFFECTS, volume);
    if (v >= 1)
        play(audbanks.gameHandle, id, 63, v);
}

void AUD_playpatch(int bank, int id, int pan, int volume)
{
    if (!audsetup.enabled || !audbanks.gameLoaded)
        return;
    int v = AUD_scalevolume(AUDCAT_EFFECTS, volume);
    if (v < 1)
        return;
    int64_t panbyte = ((int64_t)pan + 100) * 127 / 200;
    if (panbyte < 0)
        return;
    if (panbyte > 127)
        panbyte = 127;
    if (bank == 0) {
        play(audbanks.gameHandle, id, (int)panbyte, v);
    } else if (audbanks.playerLoaded) {
        play(audbanks.playerHandle, rnd_show() % kPlayerShouts, (int)panbyte, v);
    }
}

void AUD_banksclear()
{
    audbanks = AudioBanks{nullptr, -1, 0, nullptr, -1, 0, 0, 0};
}
