// The sound driver: mixes nothing itself.  Each serve call asks the sound
// library's mixer for what time has used up since the start (plus a little
// lead) and plays it to the platform's sound output (the sink KESTO_AUDIO
// names).  The time is the game's clock when the library hands it over
// (iSNDdirectclock), else the real clock.  It runs the library's 100 Hz
// tick in step with the frames it asks for.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "mix/snddrvabi.h"
#include "platform/audioout.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using clk = std::chrono::steady_clock;

struct Callbacks {
    SNDDRVMIX mix;
    SNDDRVVOICEENDED ended;
    SNDDRVPRINTF fatal;
    SNDDRVNOTIFY notify;
    SNDDRVTICK tick;
    SNDDRVPRINTF debug;
    SNDDRV3DVECTOR vec3d;
    SNDDRVCONVERT convert;
} cb;

// The clock serve reads, in milliseconds.
uint64_t realms()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(clk::now().time_since_epoch()).count());
}
SNDDRVCLOCK nowms = realms;

struct Driver {
    bool started = false;
    int channels = 2;
    int rate = 22050;
    // The library's stereo channel 0 sits on the right (its speaker angle
    // says so): the device wants the left sample first.
    bool swapstereo = false;
    uint64_t start = 0;         // ms of the clock at the start
    int64_t frames = 0;         // frames mixed so far
    int64_t tickdue = 0;        // frame of the next 100 Hz tick
    plat::AudioOut* out = nullptr;
    std::vector<int16_t> planes, mixed;
} drv;

constexpr int LEAD_MS = 40;
constexpr int CHUNK_MAX = 1024;

// Mixes n frames into drv.mixed as interleaved samples.
void mixframes(int n)
{
    drv.mixed.assign(size_t(n) * drv.channels, 0);
    if (drv.channels == 2) {
        int16_t* d = drv.mixed.data();
        cb.mix(&d, n);
        if (drv.swapstereo) {
            for (int i = 0; i < n; ++i)
                std::swap(d[i * 2], d[i * 2 + 1]);
        }
        return;
    }
    // One buffer a channel, each 256-frame block at the same stride.
    int blocks = (n + 255) / 256;
    drv.planes.assign(size_t(blocks) * 256 * drv.channels, 0);
    int16_t* d[4];
    for (int c = 0; c < drv.channels; ++c)
        d[c] = drv.planes.data() + size_t(c) * blocks * 256;
    cb.mix(d, n);
    for (int c = 0; c < drv.channels; ++c) {
        for (int i = 0; i < n; ++i)
            drv.mixed[size_t(i) * drv.channels + c] = d[c][i];
    }
}

} // namespace

EXPORT int32_t iSNDdllversion()
{
    return SNDDRV_VERSION;
}

EXPORT void iSNDdirectsetfunctions(SNDDRVMIX mix, SNDDRVVOICEENDED ended, SNDDRVPRINTF fatal, SNDDRVNOTIFY notify,
                                   SNDDRVTICK tick, SNDDRVPRINTF debug, SNDDRV3DVECTOR vec3d,
                                   SNDDRVCONVERT convert)
{
    cb = {mix, ended, fatal, notify, tick, debug, vec3d, convert};
}

// The game's clock to pace the output by; null: the real clock again.
EXPORT void iSNDdirectclock(SNDDRVCLOCK clock)
{
    nowms = clock ? clock : realms;
}

// No 3D hardware and no hardware mixing here.
EXPORT int32_t iSNDdirectcaps(void*, uint8_t* hw3d, uint8_t* hwflag, uint8_t* spare)
{
    *hw3d = 0;
    *hwflag = 0;
    *spare = 0;
    return 0;
}

EXPORT int32_t iSNDdirectstart(int32_t, int32_t, int32_t, int32_t channels, const uint16_t* speakers, int32_t rate,
                               void*)
{
    if (drv.started)
        return 0;
    if (channels < 1 || channels > 4 || rate < 4000 || rate > 48000)
        return -1;
    // Angles: 0 front, 0x4000 right.
    drv.swapstereo = channels == 2 && speakers &&
                     std::sin(speakers[0] * (2 * M_PI / 65536)) > std::sin(speakers[1] * (2 * M_PI / 65536));
    drv.channels = channels;
    drv.rate = rate;
    drv.out = plat::audio_open(channels, rate);
    if (!drv.out)
        return -1;
    drv.start = nowms();
    drv.frames = 0;
    drv.tickdue = 0;
    drv.started = true;
    return 0;
}

EXPORT void iSNDdirectstop()
{
    if (!drv.started)
        return;
    plat::audio_close(drv.out);
    drv.out = nullptr;
    drv.started = false;
}

EXPORT int32_t iSNDdirectmixlatency()
{
    return LEAD_MS;
}

EXPORT void iSNDdirectserve()
{
    if (!drv.started || !cb.mix)
        return;
    const int64_t ms = int64_t(nowms() - drv.start);
    int64_t want = (ms + LEAD_MS) * drv.rate / 1000;
    int64_t queued = plat::audio_queued(drv.out);
    if (queued >= 0) {
        // The device sets the pace: keep about the lead queued.
        want = drv.frames + (LEAD_MS * drv.rate / 1000 - queued);
    }
    int64_t tickframes = drv.rate / 100;
    while (drv.frames < want) {
        if (drv.frames >= drv.tickdue) {
            if (cb.tick)
                cb.tick();
            drv.tickdue += tickframes;
        }
        // Whole ticks: what is rendered never depends on when it was served.
        int64_t n = drv.tickdue - drv.frames;
        if (n > CHUNK_MAX)
            n = CHUNK_MAX;
        mixframes(int(n));
        plat::audio_write(drv.out, drv.mixed.data(), int(n));
        drv.frames += n;
    }
}

EXPORT void iSNDdirectfxinit(int32_t, const void*, int32_t) {}
EXPORT int32_t iSNDdirectrecordstart(int32_t, int32_t, int32_t) { return -1; }
EXPORT int32_t iSNDdirectrecordpacket(void*) { return -1; }
EXPORT void iSNDdirectrecordstop() {}
// No 3D buffers: the library's mixer plays every voice.
EXPORT intptr_t iSNDdirectcreate3dbuf(int32_t, int32_t, int32_t, int32_t, int32_t, const void*) { return 0; }
EXPORT void iSNDdirectremovebuf(intptr_t) {}
EXPORT int32_t iSNDdirectplay3d(intptr_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
EXPORT void iSNDdirectpos3d(int32_t, int32_t, int32_t) {}
EXPORT void iSNDdirectvol(int32_t, int32_t) {}
EXPORT void iSNDdirectfxlevel(int32_t, int32_t) {}
EXPORT void iSNDdirectrate(int32_t, int32_t) {}
EXPORT void iSNDdirectstopbuf(int32_t) {}
