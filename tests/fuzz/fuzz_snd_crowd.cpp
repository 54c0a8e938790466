// A crowd file of any bytes on the demonstration crowd's bank: set up,
// started, pushed by events, steered by the controller, paused and resumed
// over 500 ticks of its service, channels and mixer.  Files the library
// would stop the program on are skipped by its checks first; a file they
// refuse must be refused.
#include "mix/sndbank.h"
#include "mix/sndcheck.h"
#include "mix/sndcrowd.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "mkaudio.h"
#include "win/abort.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Frames mixed a tick: two, as each is every voice decoded and mixed
// again; the crowd's events and fades go by ticks, and its beds and calls
// (over a second each) outlast 500 ticks of eight frames or fewer, so two
// reach all that eight did.
constexpr int FRAMES = 2;

std::vector<uint8_t> crowdbank;
int bank = -1;

} // namespace

// Set up before the first input, so that the set-up's time never counts
// against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    crowdbank = mkcrowd_bank();
    sndtestdrv::install();
    logoutput = 0;
    if (SNDinit(-1) != 0 || SNDbankadd(&bank, crowdbank.data(), int32_t(crowdbank.size())) < 0)
        bank = -1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    if (bank < 0)
        return 0;
    std::vector<uint8_t> file(data, data + size);
    SNDCHECK c;
    int verdict = SNDCHECK_crowd(file.data(), int32_t(size), &c);
    if (verdict == SNDCHECK_FATAL)
        return 0;
    SNDrandreset();
    int r = SNDcrowdinit(bank, file.data(), int32_t(size));
    if ((verdict == SNDCHECK_REFUSED) != (r == SND_ERR_INVALID))
        __builtin_trap();
    if (r < 0)
        return 0;
    SNDcrowdstart(int(size % 128));
    for (int t = 0; t < 500; ++t) {
        // The file's own bytes choose the calls.
        uint8_t b = data[size_t(t) % size];
        if (t % 25 == 0)
            SNDcrowdevent(b & 15);
        if (t % 40 == 7)
            SNDcrowdcontrol((b * 2 + t) & 511);
        if (t == 200)
            SNDcrowdpause(b % 60);
        if (t == 260 || (t == 230 && (b & 1)))
            if (sndcrowd.state == SNDCROWD_PAUSED || sndcrowd.state == SNDCROWD_PAUSING)
                SNDcrowdresume(b % 40);
        if (t == 300)
            SNDcrowdvol(b & 127);
        sndtestdrv::step(1, FRAMES);
    }
    SNDcrowdrestore();
    sndtestdrv::step(1, FRAMES);
    return 0;
}
