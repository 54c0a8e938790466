// An effect header of any bytes given as the caller's (bus type 1): built,
// a voice with a send played through it and the reverb run, then the bus
// turned off.  Headers the library stops on (another id or version) and
// ones whose delay lines would not fit the sound heap are skipped.
#include "mix/sndbank.h"
#include "mix/sndfx.h"
#include "mix/sndpatch.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "sndbuild.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int FRAMES = 64;

// Bytes the header's delay lines take at the mixing rate.
int64_t linebytes(const uint8_t* h)
{
    int64_t bytes = 0;
    int n = h[4] + h[5] + h[6];
    for (int i = 0; i < n; ++i) {
        const uint8_t* f = h + SNDFX_HEADER + SNDFX_FILTERBYTES * i;
        bytes += (int64_t(sndsys.opts.rate) * (f[0] << 8 | f[1]) / 1000 + 64) * 4;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < SNDFX_HEADER || size > 4096)
        return 0;
    static std::vector<uint8_t> image;
    static int bank = [] {
        sndtestdrv::install();
        if (SNDinit(-1) != 0)
            return -1;
        SndBank b;
        std::vector<uint8_t> click(400, 0);
        click[0] = 0x40;
        click[1] = 0x40;
        SndTimbre t;
        t.set(19, 127);
        t.sample.data = {b.blob(click)};
        t.sample.frames = 200;
        b.patch(0, SndPatch{{t}});
        image = b.build();
        int h = -1;
        return SNDbankadd(&h, image.data(), int32_t(image.size())) < 0 ? -1 : h;
    }();
    if (bank < 0)
        return 0;
    std::vector<uint8_t> header(data, data + size);
    if (header[0] != 'F' || header[1] != 'X' || header[2] != 0 || SNDFX_headersize(header.data()) > int32_t(size))
        return 0;
    if (header[4] + header[5] + header[6] > 48 || linebytes(header.data()) > 100000)
        return 0;
    SNDfxinitbus(0, data[3] & 127, SNDFX_CALLER, header.data(), 0);
    PLAYOPTS o;
    SNDplaysetdef(&o);
    o.bank = int8_t(bank);
    o.patch = 0;
    o.fxlevel0 = data[7] & 127;
    SNDplay(&o);
    sndtestdrv::run(20, FRAMES);
    SNDfxmasterlevel(0, 127);
    sndtestdrv::run(10, FRAMES);
    SNDfxinitbus(0, 0, SNDFX_OFF, nullptr, 0);
    return 0;
}
