// A movie image played by the movie player on a headless 16-bit target
// without sound, on a clock the target moves, until it ends or a step
// limit (its first 600 ms, so that thousands of inputs run a minute):
// every chunk it takes lies inside the image, and bad frames, sizes and
// orders end or spoil the movie but never the memory around it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cmn/memstd.h"
#include "cmn/row.h"
#include "exactwindow.h"
#include "platform/clock.h"
#include "win/abort.h"
#include "win/cpu.h"
#include "win/initgrf.h"
#include "win/madplay.h"
#include "win/window.h"

namespace {

struct FuzzClock : plat::ManualClock {
    using ManualClock::ManualClock;
    void sleepms(uint32_t ms) override { advance(ms); }
};

int keepgoing(const char*)
{
    return 0;   // report and carry on: the player must stay sound
}

struct Setup {
    FuzzClock clock{1000};
    ExactWindow target{640, 480, 16};
    Setup()
    {
        initmem(16 << 20);
        rowspacesize = 14336;
        initrow();
        plat::setgameclock(&clock);
        displaywidth = 640;
        displayheight = 480;
        cpuspeed = 3000000000ull;
        MAD_init();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* s = new Setup;
    if (size < 1 || size > 1 << 16)
        return 0;
    aborthook = keepgoing;
    // First byte: the open flags (the loop flag runs into the step limit).
    const uint32_t flags = data[0] & (MADF_FIXEDLEVEL | MADF_ALWAYSREDRAW | MADF_LOOP | MADF_DRAWINUPDATE |
                                      MADF_QUIETDECODE | MADF_NOPREFILL);
    std::vector<uint8_t> image(data + 1, data + size);
    MAD_openmemory(&s->target.w, image.data(), (uint32_t)image.size(), (int8_t)(data[0] & 0xF0) * 8, 0, flags);
    for (int step = 0; step < 40 && !MAD_isfinished(); ++step) {
        MAD_update(0);
        // Five draws an input: every one converts the whole frame, and
        // steps 3, 11, .., 35 still give each x and y offset.
        if (step % 8 == 3)
            MAD_drawframe(step % 5 * 7 - 9, step % 3 * 11 - 7);
        s->clock.advance(15);
    }
    MAD_stop();
    unsetwindow();
    aborthook = nullptr;
    abortreset();
    return 0;
}
