/*
 * Binds the sound driver's entry points, gives the driver its callbacks and keeps it served while
 * sound runs. SNDDRV_open reads the capabilities, SNDDRV_create binds and starts, and
 * SNDDRV_destroy undoes it in reverse. Serving is done by a thread or, when stepped, by the caller
 * of SNDDRV_step; both hold the service lock around the driver's serve entry. The flags running
 * and alive link start, stop and the thread. The rest computes directions and converts sample data
 * for the driver and mixer.
 */
#include "mix/snddrv.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "mix/mixer.h"
#include "mix/sdecode.h"
#include "mix/sndplatform.h"
#include "mix/sndsample.h"
#include "platform/clock.h"
#include "platform/module.h"
#include "win/abort.h"
#include "win/exitfunc.h"
#include "win/threads.h"

const char* SNDDRV_libname = "vzrsnd.dll";
void* (*SNDDRV_builtin)(const char* name);
SNDDRVENTRIES snddrv;
void (*SNDDRV_fxpending)(int type);

namespace {

plat::Module* drvmodule;
bool bound;
// Not cleared by SNDDRV_unloaddll, so the capabilities are read once per run; SNDDRV_create binds
// again for itself.
bool capsread;
bool exitregistered;

// Filled by SNDDRV_loaddll and zeroed on unload. Caps, start, stop and serve are required; any
// other may be null and needs a test before use.
struct {
    VZRSND_caps caps;
    VZRSND_start start;
    VZRSND_void stop;
    VZRSND_int mixlatency;
    VZRSND_recordstart recordstart;
    VZRSND_recordpacket recordpacket;
    VZRSND_void recordstop;
    VZRSND_void serve;
    VZRSND_clock clock;
} entry;

// running asks the thread to go on, alive tells that it has not finished. A stop clears the first
// and waits for the second.
std::atomic<int> running, alive;
THREAD servicethread;
// Stepped service asked for, and in use (the driver took the game clock).
std::atomic<int> steppedwanted, stepping;
// Lets an exit that begins on the service thread skip the wait for that same thread to end.
thread_local bool onservicethread;

void* bind(const char* name)
{
    if (SNDDRV_builtin)
        return SNDDRV_builtin(plat::module_undecorate(name).c_str());
    return plat::module_symbol(drvmodule, name);
}

void voiceended(int32_t channel)
{
    if (sndsys.hooks.freechannel)
        sndsys.hooks.freechannel(channel);
}

void drvfatal(const char* format, ...)
{
    fflush(stdout);
    char text[128];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Passed as an argument, so a percent sign in the finished text is not taken as a format
    // again.
    SNDFATAL("%s", text);
}

void drvnotify() {}

void drvtick()
{
    if (sndsys.tickcallback)
        sndsys.tickcallback();
}

void drvdebug(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    fflush(stdout);
}

void restoreatexit()
{
    // A fatal stop tears the program down under the sound: the modules'
    // shutdowns (streams still reading ahead from files) would wait for
    // threads and files already gone.  Only the service stops, as after
    // the sound's own fatal stop (stopserviceatexit).
    if (abortinprogress())
        return;
    SNDSYS_restore();
}

uint64_t gameclockms()
{
    return plat::gameclock().nowms();
}

// An exit that skips the sound's restore (a missing file ends the process
// at once) must still stop the service thread before the driver library's
// static state is destroyed under it: registered once the library is
// loaded, so it runs before the library's destructors.
// Stepped service has no thread: once the lock is taken no step is
// serving, and none serves after.
void endstepping()
{
    SNDSYS_enterservice();
    stepping = 0;
    running = 0;
    alive = 0;
    SNDSYS_leaveservice();
}

void stopserviceatexit()
{
    // Stepped, 'alive' stays set with no thread to clear it.
    if (stepping)
        endstepping();
    running = 0;
    while (alive && !onservicethread)
        threadsleep(0);
}

void servicemain()
{
    onservicethread = true;
    while (running) {
        // The lock is held for the serve call but not for the sleep, which gives other threads
        // their turn.
        SNDSYS_enterservice();
        entry.serve();
        SNDSYS_leaveservice();
        threadsleep(8);
    }
    // The thread's last act: once this is seen, the stopping side may stop the driver and unload
    // its code.
    alive = 0;
}

} // namespace

int SNDDRV_loaddll()
{
    if (bound)
        return 0;
    if (!SNDDRV_builtin)
        drvmodule = plat::module_load(SNDDRV_libname);
    if (!drvmodule && !SNDDRV_builtin)
        SNDFATAL("SNDDRV_loaddll - COULDN'T LOAD/FIND VZRSND.DLL. THIS SHOULD BE IN THE SAME DIRECTORY AS THE GAME.\n");
    static std::once_flag atexitonce;
    // Once per process, because the library can be unloaded and loaded again.
    std::call_once(atexitonce, [] { std::atexit(stopserviceatexit); });
    auto version = reinterpret_cast<VZRSND_dllversion>(bind("_iSNDdllversion@0"));
    if (!version)
        SNDFATAL("SNDDRV_loaddll - COULDN'T FIND iSNDdllversion.\n");
    // Major number in the high 16 bits, minor in the low: 0x00020005 is shown as 2.5. The match
    // must be exact.
    int32_t v = version();
    if (v != SNDDRV_VERSION)
        SNDFATAL("SNDDRV_loaddll - VZRSND.DLL VERSION MISMATCH. REQUIRED %i.%i, FOUND %i.%i.\n",
                 SNDDRV_VERSION >> 16, SNDDRV_VERSION & 0xFFFF, int(uint32_t(v) >> 16), v & 0xFFFF);
    auto setfunctions = reinterpret_cast<VZRSND_setfunctions>(bind("_iSNDdirectsetfunctions@32"));
    // Only the version entry is vouched for; a missing one would crash on
    // call, so it is fatal too.
    if (!setfunctions)
        SNDFATAL("SNDDRV_loaddll - COULDN'T FIND iSNDdirectsetfunctions.\n");
    // The driver gets its callbacks before any other entry is called, so it has them by the time
    // it starts.
    setfunctions(SNDDRV_mix, voiceended, drvfatal, drvnotify, drvtick, drvdebug, SNDDRV_vector3d,
                 SNDDRV_convertsample);
    // The number after @ is the size of the arguments in bytes: 16 for the four that SNDDRV_open
    // passes.
    entry.caps = reinterpret_cast<VZRSND_caps>(bind("_iSNDdirectcaps@16"));
    entry.start = reinterpret_cast<VZRSND_start>(bind("_iSNDdirectstart@28"));
    entry.stop = reinterpret_cast<VZRSND_void>(bind("_iSNDdirectstop@0"));
    entry.mixlatency = reinterpret_cast<VZRSND_int>(bind("_iSNDdirectmixlatency@0"));
    entry.recordstart = reinterpret_cast<VZRSND_recordstart>(bind("_iSNDdirectrecordstart@12"));
    entry.recordpacket = reinterpret_cast<VZRSND_recordpacket>(bind("_iSNDdirectrecordpacket@4"));
    entry.recordstop = reinterpret_cast<VZRSND_void>(bind("_iSNDdirectrecordstop@0"));
    entry.serve = reinterpret_cast<VZRSND_void>(bind("_iSNDdirectserve@0"));
    entry.clock = reinterpret_cast<VZRSND_clock>(bind("_iSNDdirectclock@4"));
    // A driver without this entry is still usable, but SNDDRV_start then uses the thread even if
    // stepped service was asked for.
    if (entry.clock)
        entry.clock(gameclockms);
    snddrv.fxinit = reinterpret_cast<VZRSND_fxinit>(bind("_iSNDdirectfxinit@12"));
    snddrv.create3dbuf = reinterpret_cast<VZRSND_create3dbuf>(bind("_iSNDdirectcreate3dbuf@24"));
    snddrv.removebuf = reinterpret_cast<VZRSND_removebuf>(bind("_iSNDdirectremovebuf@4"));
    snddrv.play3d = reinterpret_cast<VZRSND_play3d>(bind("_iSNDdirectplay3d@32"));
    snddrv.pos3d = reinterpret_cast<VZRSND_pos3d>(bind("_iSNDdirectpos3d@12"));
    snddrv.vol = reinterpret_cast<VZRSND_chanint>(bind("_iSNDdirectvol@8"));
    snddrv.fxlevel = reinterpret_cast<VZRSND_chanint>(bind("_iSNDdirectfxlevel@8"));
    snddrv.rate = reinterpret_cast<VZRSND_chanint>(bind("_iSNDdirectrate@8"));
    snddrv.stopbuf = reinterpret_cast<VZRSND_stopbuf>(bind("_iSNDdirectstopbuf@4"));
    if (!entry.caps || !entry.start || !entry.stop || !entry.serve)
        SNDFATAL("SNDDRV_loaddll - VZRSND.DLL LACKS AN ENTRY POINT.\n");
    bound = true;
    return 0;
}

// Call after SNDDRV_stop: the service thread calls through the entry table, which is emptied here
// along with snddrv so that no pointer into the freed library remains.
void SNDDRV_unloaddll()
{
    if (!bound)
        return;
    bound = false;
    if (drvmodule)
        plat::module_free(drvmodule);
    drvmodule = nullptr;
    memset(&entry, 0, sizeof entry);
    memset(&snddrv, 0, sizeof snddrv);
}

int SNDDRV_open(SNDOPTS* opts)
{
    if (capsread)
        return 0;
    if (SNDDRV_loaddll() < 0)
        return -1;
    uint8_t hw3d = 0, hwflag = 0, spare = 0;
    int r = entry.caps(nullptr, &hw3d, &hwflag, &spare);
    // capsread is still false here, so a later call asks the driver again.
    if (r < 0)
        return r;
    opts->hw3dvoices = hw3d;
    opts->hwflag = hwflag;
    opts->hwspare = spare;
    SNDSYS_setdefaults(opts);
    capsread = true;
    return 0;
}

void SNDDRV_clamp(SNDOPTS* o)
{
    // The upper limit is applied after the lower one and wins if the two conflict.
    if (o->channels < o->minchannels)
        o->channels = o->minchannels;
    if (o->channels > o->maxchannels)
        o->channels = o->maxchannels;
    if (!o->fourspeaker && o->channels > 2)
        o->channels = 2;
    if (o->rate < o->minrate)
        o->rate = o->minrate;
    if (o->rate > o->maxrate)
        o->rate = o->maxrate;
    if (o->voices > o->maxvoices)
        o->voices = o->maxvoices;
    if (o->hw3dvoices == 0) {
        o->use3d = 0;
        o->fourspeaker = 0;
    }
    if (o->hwflag == 0)
        o->hwoption = 0;
}

int SNDDRV_create()
{
    // Made from the voice count in sndsys.opts, so the options must be settled before this call.
    SNDPLATFORM_create(sndsys.opts.voices);
    if (SNDDRV_loaddll() < 0)
        return -1;
    return SNDDRV_start();
}

int SNDDRV_start()
{
    // Start can follow a stop several times in one run; the exit function is added once.
    if (!exitregistered) {
        exitregistered = true;
        addexitfunc(restoreatexit);
    }
    const SNDOPTS& o = sndsys.opts;
    MIXSETTINGS m{};
    m.rate = o.rate;
    m.voices = o.voices;
    m.channels = o.channels;
    m.interleaved = o.channels == 2 && !o.fourspeaker;
    m.voiceended = voiceended;
    // Before the driver starts, since from then on it may call SNDDRV_mix.
    MIX_init(&m);
    if (SNDDRV_fxpending)
        SNDDRV_fxpending(-1);
    // The speakers table is indexed from one channel: stereo takes speakers[1], so channels must
    // be at least 1.
    int r = entry.start(o.use3d, o.hwoption, o.fourspeaker, o.channels, o.speakers[o.channels - 1], o.rate,
                        nullptr);
    if (r >= 0 && steppedwanted && entry.clock) {
        // Set under the lock, so a step sees the three flags change together.
        SNDSYS_enterservice();
        stepping = 1;
        running = 1;
        alive = 1;
        SNDSYS_leaveservice();
    } else if (r >= 0) {
        // Set before the thread exists; servicemain would otherwise find running at 0 and end at
        // once.
        running = 1;
        alive = 1;
        if (!createthread(servicemain, 0, 3, &servicethread)) {
            // No thread will ever clear alive, so it is cleared here; SNDDRV_stop would wait on it
            // forever.
            running = 0;
            alive = 0;
        }
    }
    return r;
}

void SNDDRV_stop()
{
    // Clears running as well, so the wait below is skipped when there is no thread.
    if (stepping)
        endstepping();
    if (running) {
        running = 0;
        // The thread may need the service lock to finish its pass, so the caller must not hold it
        // here.
        while (alive)
            threadsleep(0);
    }
    if (entry.stop)
        entry.stop();
}

void SNDDRV_destroy()
{
    // The order matters: the effect set-up is told while the driver is still bound, the driver
    // stops before the mixer it calls goes away, and its code is unloaded after that.
    if (SNDDRV_fxpending)
        SNDDRV_fxpending(0);
    SNDDRV_stop();
    MIX_shutdown();
    SNDDRV_unloaddll();
    SNDPLATFORM_destroy();
}

int SNDDRV_serviceactive()
{
    return alive;
}

// Read in SNDDRV_start alone, so a change while sound runs waits for the next start.
void SNDDRV_setstepped(int on)
{
    steppedwanted = on;
}

void SNDDRV_step()
{
    if (!stepping)
        return;
    SNDSYS_enterservice();
    // Tested again because endstepping may have cleared it while this call waited for the lock.
    if (stepping)
        entry.serve();
    SNDSYS_leaveservice();
}

void SNDDRV_mix(int16_t** dest, int32_t frames)
{
    MIX_mix(dest, frames);
}

// Quarter-wave sine, 65535 at a quarter turn.
static const uint16_t* quartersine()
{
    // 257 entries, so that the mirrored quarters can read index 256, the peak itself.
    static uint16_t table[257];
    static bool made = [] {
        for (int i = 0; i <= 256; ++i)
            table[i] = uint16_t(std::lround(65535.0 * std::sin(i * M_PI / 512.0)));
        return true;
    }();
    (void)made;
    return table;
}

// Sine of a 1024-step angle, -65535..65535.
static int32_t sine1024(int32_t a)
{
    const uint16_t* t = quartersine();
    // The low 8 bits are the place in the quarter, the next two the quarter. Angle 300 is quarter
    // 1, place 44, and reads entry 212. Angles past 1023 wrap round.
    int i = a & 255;
    switch ((a >> 8) & 3) {
    case 0: return t[i];
    case 1: return t[256 - i];
    case 2: return -t[i];
    default: return -t[256 - i];
    }
}

void SNDDRV_vector3d(int32_t direction, int32_t elevation, float* out3)
{
    // A full turn is 65536, cut to 1024 steps. The cosine is the sine a quarter turn (256 steps)
    // ahead. Direction 0x4000 at elevation 0 gives (65536, 0, 0).
    int32_t d = (direction & 0xFFFF) >> 6, e = (elevation & 0xFFFF) >> 6;
    double sd = sine1024(d) / 65535.0, cd = sine1024(d + 256) / 65535.0;
    double se = sine1024(e) / 65535.0, ce = sine1024(e + 256) / 65535.0;
    out3[0] = float(sd * ce * 65536.0);
    out3[1] = float(se * 65536.0);
    out3[2] = float(cd * ce * 65536.0);
}

int32_t SNDDRV_convertsample(const void* src, int32_t srcrep, int32_t first, int32_t last, int32_t frames,
                             void* dst, int32_t dstrep)
{
    if (frames < 0)
        frames = 0;
    // The spare floats take what the last ADPCM block decodes beyond the frames asked for.
    std::vector<float> work(size_t(frames) + 28);
    const auto* bytes = static_cast<const uint8_t*>(src);
    switch (srcrep) {
    case 0: case 8: {
        const auto* s = static_cast<const int16_t*>(src);
        for (int32_t i = 0; i < frames; ++i)
            work[i] = s[i];
        break;
    }
    case 2: case 9:
        for (int32_t i = 0; i < frames; ++i)
            work[i] = float(int8_t(bytes[i]) * 256);
        break;
    case 3: case 10: {
        // One state is carried from block to block, so decoding begins at the first block even
        // when a later range is wanted; the range is cut out afterwards.
        ADPCMSTATE st{};
        for (int32_t i = 0; i < frames; i += ADPCM_FRAMES)
            ADPCM_decodeblock(bytes + (i / ADPCM_FRAMES) * ADPCM_BLOCK, &work[i], &st);
        break;
    }
    default:
        SNDFATAL("SNDDRV_convertsample - CAN'T HANDLE srcsamplerep %i\n", int(srcrep));
    }
    int32_t from = 0, count = frames;
    // 'last' is inclusive, and 0 or less means the whole sample. First 10 and last 19 of 15 frames
    // copy frames 10 to 14; a range past the end copies nothing.
    if (last > 0) {
        from = first < 0 ? 0 : first;
        int32_t to = last < frames ? last : frames - 1;
        count = to >= from ? to - from + 1 : 0;
    }
    if (dstrep != 8)
        SNDFATAL("SNDDRV_convertsample - CAN'T HANDLE dstsamplerep %i\n", int(dstrep));
    auto* out = static_cast<int16_t*>(dst);
    for (int32_t i = 0; i < count; ++i) {
        float v = work[from + i];
        // Limited while still a float, since converting a value outside the 16-bit range is
        // undefined.
        v = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
        out[i] = int16_t(v);
    }
    return 0;
}

void SNDDRV_deinterleave(void* data, int32_t rep, int32_t frames)
{
    auto* d = static_cast<uint8_t*>(data);
    // Tested before the frame count, so a wrong format is fatal even for empty data.
    if (rep != SNDREP_PCM16 && rep != SNDREP_PCM8 && rep != SNDREP_ADPCM)
        SNDFATAL("SNDDRV_deinterleave - UNSUPPORTED SAMPLE FORMAT.\n");
    if (frames <= 0)
        return;
    switch (rep) {
    case SNDREP_PCM16: {
        // Even 16-bit words are the left channel, odd ones the right.
        std::vector<uint8_t> right(size_t(frames) * 2);
        for (int32_t i = 0; i < frames; ++i) {
            // The right sample is saved before the left one moves down. Writing word i touches
            // nothing unread, as words up to 2i + 1 have been taken by then.
            memcpy(&right[size_t(i) * 2], d + (size_t(i) * 2 + 1) * 2, 2);
            memmove(d + size_t(i) * 2, d + size_t(i) * 4, 2);
        }
        memcpy(d + size_t(frames) * 2, right.data(), right.size());
        break;
    }
    case SNDREP_PCM8: {
        std::vector<uint8_t> right(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            right[size_t(i)] = d[size_t(i) * 2 + 1];
            d[i] = d[size_t(i) * 2];
        }
        memcpy(d + frames, right.data(), right.size());
        break;
    }
    case SNDREP_ADPCM: {
        // Each interleaved byte holds a nibble of each channel (left low,
        // right high); a channel's bytes fill high nibble first.
        size_t bytes = size_t((frames + 27) / 28) * 15;
        std::vector<uint8_t> right(bytes);
        // A full pass for the right channel comes first, because the left pass overwrites the
        // data. The pair 0xA1 0xB2 gives 0xAB for the right and 0x12 for the left.
        for (size_t j = 0; j < bytes; ++j)
            right[j] = uint8_t((d[2 * j] & 0xF0) | d[2 * j + 1] >> 4);
        for (size_t j = 0; j < bytes; ++j)
            d[j] = uint8_t((d[2 * j] & 0x0F) << 4 | (d[2 * j + 1] & 0x0F));
        memcpy(d + bytes, right.data(), bytes);
        break;
    }
    default:
        break;
    }
}
