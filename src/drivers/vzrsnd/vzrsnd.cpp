// The sound driver: mixes nothing itself.  Each serve call asks the sound
// library's mixer for what real time has used up since the start (plus a
// little lead) and plays it to the sink KESTO_AUDIO names: "null",
// "wav:FILE" or "sdl" (unset: "sdl" where SDL is built in and a display
// exists, else "null").  It runs the library's 100 Hz tick in step with
// the frames it asks for.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "mix/snddrvabi.h"

#if KESTO_HAVE_SDL
#include <SDL.h>
#endif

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

enum Sink { SINK_NULL, SINK_WAV, SINK_SDL };

struct Driver {
    bool started = false;
    Sink sink = SINK_NULL;
    int channels = 2;
    int rate = 22050;
    // The library's stereo channel 0 sits on the right (its speaker angle
    // says so): the device wants the left sample first.
    bool swapstereo = false;
    clk::time_point start;
    int64_t frames = 0;         // frames mixed so far
    int64_t tickdue = 0;        // frame of the next 100 Hz tick
    FILE* wav = nullptr;
    std::string wavpath, wavtemp;
    int64_t wavbytes = 0;
    std::vector<int16_t> planes, out;
#if KESTO_HAVE_SDL
    SDL_AudioDeviceID dev = 0;
#endif
} drv;

constexpr int LEAD_MS = 40;
constexpr int CHUNK_MAX = 1024;

void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v & 0xFFFF); put16(p + 2, v >> 16); }

void wavheader(FILE* f, int channels, int rate, uint32_t databytes)
{
    uint8_t h[44];
    memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + databytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, uint32_t(channels));
    put32(h + 24, uint32_t(rate));
    put32(h + 28, uint32_t(rate * channels * 2));
    put16(h + 32, uint32_t(channels * 2));
    put16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    put32(h + 40, databytes);
    fwrite(h, 1, sizeof h, f);
}

bool opensink()
{
    const char* chosen = getenv("KESTO_AUDIO");
    std::string s = chosen ? chosen : "null";
#if KESTO_HAVE_SDL
    // Unset: real sound where SDL is built in and there is a display.
    if (!chosen && (getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")))
        s = "sdl";
#endif
    drv.sink = SINK_NULL;
    if (s.rfind("wav:", 0) == 0 && s.size() > 4) {
        drv.wavpath = s.substr(4);
        // Written beside its final name and renamed at the stop, so a
        // crash never leaves a half-written file under that name.
        drv.wavtemp = drv.wavpath + ".tmp";
        drv.wav = fopen(drv.wavtemp.c_str(), "wb");
        if (!drv.wav)
            return false;
        wavheader(drv.wav, drv.channels, drv.rate, 0);
        drv.wavbytes = 0;
        drv.sink = SINK_WAV;
    }
#if KESTO_HAVE_SDL
    else if (s == "sdl") {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{}, have{};
            want.freq = drv.rate;
            want.format = AUDIO_S16SYS;
            want.channels = uint8_t(drv.channels);
            want.samples = 512;
            drv.dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (drv.dev) {
                SDL_PauseAudioDevice(drv.dev, 0);
                drv.sink = SINK_SDL;
            } else {
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
#endif
    return true;
}

void closesink()
{
    if (drv.wav) {
        fseek(drv.wav, 0, SEEK_SET);
        wavheader(drv.wav, drv.channels, drv.rate, uint32_t(drv.wavbytes));
        bool ok = fflush(drv.wav) == 0;
        ok = fclose(drv.wav) == 0 && ok;
        drv.wav = nullptr;
        if (ok)
            rename(drv.wavtemp.c_str(), drv.wavpath.c_str());
        else
            remove(drv.wavtemp.c_str());
    }
#if KESTO_HAVE_SDL
    if (drv.dev) {
        SDL_CloseAudioDevice(drv.dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        drv.dev = 0;
    }
#endif
    drv.sink = SINK_NULL;
}

// Mixes n frames into drv.out as interleaved samples.
void mixframes(int n)
{
    drv.out.assign(size_t(n) * drv.channels, 0);
    if (drv.channels == 2) {
        int16_t* d = drv.out.data();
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
            drv.out[size_t(i) * drv.channels + c] = d[c][i];
    }
}

void play(int n)
{
    size_t bytes = size_t(n) * drv.channels * 2;
    if (drv.sink == SINK_WAV) {
        fwrite(drv.out.data(), 1, bytes, drv.wav);
        drv.wavbytes += int64_t(bytes);
    }
#if KESTO_HAVE_SDL
    if (drv.sink == SINK_SDL)
        SDL_QueueAudio(drv.dev, drv.out.data(), uint32_t(bytes));
#endif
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
    if (!opensink())
        return -1;
    drv.start = clk::now();
    drv.frames = 0;
    drv.tickdue = 0;
    drv.started = true;
    return 0;
}

EXPORT void iSNDdirectstop()
{
    if (!drv.started)
        return;
    closesink();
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
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clk::now() - drv.start).count();
    int64_t want = (ms + LEAD_MS) * drv.rate / 1000;
#if KESTO_HAVE_SDL
    if (drv.sink == SINK_SDL) {
        // The device sets the pace: keep about the lead queued.
        int64_t queued = SDL_GetQueuedAudioSize(drv.dev) / (drv.channels * 2);
        want = drv.frames + (LEAD_MS * drv.rate / 1000 - queued);
    }
#endif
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
        play(int(n));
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
