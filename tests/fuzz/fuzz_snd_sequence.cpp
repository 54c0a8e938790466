// A sequence image of any bytes played on the demonstration instruments
// (drums too) for 2000 ticks of the sequencer, channels and mixer; images
// the library would stop the program on are skipped by its checks first.
#include "mix/sndbank.h"
#include "mix/sndcheck.h"
#include "mix/sndseq.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "mkaudio.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Frames mixed a tick: enough to run every codec and filter, and to end
// the instruments' one-shots and wrap their loops within the 2000 ticks,
// fewer than real time's 220 so more inputs go through.
constexpr int FRAMES = 4;

// The demonstration instruments, built once before the first input so
// their time never counts against an input's time limit.
namespace {
std::vector<uint8_t> instruments;
int bank = -1;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    instruments = mkaudio_instruments();
    sndtestdrv::install();
    if (SNDinit(-1) == 0 && SNDbankadd(&bank, instruments.data(), int32_t(instruments.size())) >= 0)
        SNDmidiinit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    if (bank < 0)
        return 0;
    std::vector<uint8_t> image(data, data + size);
    SNDCHECK c;
    if (SNDCHECK_sequence(image.data(), int32_t(size), &c) == SNDCHECK_FATAL || c.playstops)
        return 0;
    SNDrandreset();
    int seq = SNDseqadd(bank, size & 1 ? bank : -1, image.data(), int32_t(size));
    int32_t h = SNDseqplayPVB(seq, int(size % 128), 127, 64);
    for (int t = 0; t < 2000; t += 10) {
        sndtestdrv::step(10, FRAMES);
        if (h >= 0 && SNDseqstatus(h) < 0)
            break;
    }
    if (h >= 0)
        SNDseqstop(h);
    SNDseqremove(seq);
    sndtestdrv::step(1, FRAMES);
    return 0;
}
