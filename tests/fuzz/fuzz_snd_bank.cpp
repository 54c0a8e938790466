// A bank image (or, without the "BNKl" id, one patch) of any bytes: the
// checks first, as the library runs them, skipping what it would stop
// the program on; then added, each patch played at a few keys (in 2D and
// in 3D), the sound run for a while through the channel service and the
// mixer, and everything removed again.
#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/sndcheck.h"
#include "mix/sndpatch.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Frames mixed a tick: enough to run every codec and filter, fewer than
// real time's 220 so more inputs go through.
constexpr int FRAMES = 40;

void playall(int bank, int patches, bool threed)
{
    static const uint8_t keys[3] = {0, 60, 127};
    for (int p = 0; p < patches && p < 48; ++p) {
        for (uint8_t key : keys) {
            PLAYOPTS o;
            SNDplaysetdef(&o);
            o.bank = int8_t(bank);
            o.patch = p;
            o.keynum = key;
            o.velocity = uint8_t(key | 1);
            o.pan = uint8_t(127 - key);
            o.cutoff = key == 60 ? 4000 : 0xFFFF;
            o.is3d = threed && key == 127;
            o.direction = 0x3000;
            int32_t h = SNDplay(&o);
            if (h >= 0 && key == 60) {
                SNDpitchbend(h, 100);
                SNDautovol(h, 20, 64);
            }
        }
        sndtestdrv::run(1, FRAMES);
    }
    sndtestdrv::run(8, FRAMES);
    for (int c = 0; c < SNDCHAN_count(); ++c)
        if (SNDCHAN_table()[c].state && SNDCHAN_table()[c].handle >= 0)
            iSNDreleasechan(SNDCHAN_table()[c].handle);
    sndtestdrv::run(4, FRAMES);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 20)
        return 0;
    static bool started = [] {
        sndtestdrv::install();
        return SNDinit(-1) == 0;
    }();
    if (!started)
        return 0;
    // The library reads and writes the image in place: a copy of exactly
    // its size, so a stray access is caught.
    std::vector<uint8_t> image(data, data + size);
    SNDrandreset();
    sndtestdrv::state.make3d = size & 1;
    sndtestdrv::state.play3dresult = size & 2 ? -1 : 0;
    SNDCHECK c;
    bool isbank = size >= 4 && memcmp(data, "BNKl", 4) == 0;
    int verdict = isbank ? SNDCHECK_bank(image.data(), int32_t(size), &c)
                         : SNDCHECK_patch(image.data(), int32_t(size), SNDBANK_SPLITS, &c);
    if (verdict == SNDCHECK_FATAL)
        return 0;
    int bank = -1;
    if (isbank) {
        int r = SNDbankadd(&bank, image.data(), int32_t(size));
        if (verdict == SNDCHECK_REFUSED) {
            if (r != SND_ERR_INVALID)
                __builtin_trap();
            return 0;
        }
        if (!c.playstops)
            playall(bank, image[6] | image[7] << 8, size & 4);
    } else {
        static uint8_t mem[24];
        bank = SNDbankcreate(1, mem);
        int32_t index;
        int r = SNDbankaddpat(bank, &index, image.data(), int32_t(size));
        if (verdict == SNDCHECK_REFUSED && r != SND_ERR_INVALID)
            __builtin_trap();
        if (r >= 0 && !c.playstops)
            playall(bank, 1, size & 4);
    }
    SNDbankremove(bank);
    sndtestdrv::run(1, FRAMES);
    return 0;
}
