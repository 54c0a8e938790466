// A sound driver built into the program in place of the library, for
// tests, fuzz targets and benchmarks: its service does nothing, and the
// caller runs the sound by hand, whole 100 Hz ticks at a time (the tick,
// then that tick's frames mixed).  It can make 3D buffers, and it logs
// the 3D calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mix/mixer.h"
#include "mix/snddrv.h"
#include "mix/sndsys.h"

namespace sndtestdrv {

struct Call {
    std::string name;
    std::vector<int64_t> args;
};

struct State {
    SNDDRVMIX mix = nullptr;
    SNDDRVVOICEENDED ended = nullptr;
    SNDDRVTICK tick = nullptr;
    bool make3d = false;          // create3dbuf makes buffers
    int32_t play3dresult = 0;     // what play3d answers
    intptr_t nextbuffer = 0x100;
    std::vector<Call> calls;
};
inline State state;

inline void log(const char* name, std::vector<int64_t> args)
{
    state.calls.push_back(Call{name, std::move(args)});
}

inline int32_t version() { return SNDDRV_VERSION; }
inline void setfunctions(SNDDRVMIX mix, SNDDRVVOICEENDED ended, SNDDRVPRINTF, SNDDRVNOTIFY, SNDDRVTICK tick,
                         SNDDRVPRINTF, SNDDRV3DVECTOR, SNDDRVCONVERT)
{
    state.mix = mix;
    state.ended = ended;
    state.tick = tick;
}
inline int32_t caps(void*, uint8_t* hw3d, uint8_t* hwflag, uint8_t* spare)
{
    *hw3d = *hwflag = *spare = 0;
    return 0;
}
inline int32_t start(int32_t, int32_t, int32_t, int32_t, const uint16_t*, int32_t, void*) { return 0; }
inline void nothing() {}
inline int32_t zero() { return 0; }
inline void fxinit(int32_t type, const void* header, int32_t extra)
{
    log("fxinit", {type, int64_t(reinterpret_cast<intptr_t>(header)), extra});
}
inline int32_t recordstart(int32_t, int32_t, int32_t) { return -1; }
inline int32_t recordpacket(void*) { return -1; }
inline intptr_t create3dbuf(int32_t rep, int32_t rate, int32_t frames, int32_t ls, int32_t le, const void*)
{
    log("create3dbuf", {rep, rate, frames, ls, le});
    return state.make3d ? state.nextbuffer++ : 0;
}
inline void removebuf(intptr_t b) { log("removebuf", {int64_t(b)}); }
inline int32_t play3d(intptr_t b, int32_t ch, int32_t looped, int32_t hz, int32_t vol, int32_t send, int32_t dir,
                      int32_t elev)
{
    log("play3d", {int64_t(b), ch, looped, hz, vol, send, dir, elev});
    return state.play3dresult;
}
inline void pos3d(int32_t ch, int32_t dir, int32_t elev) { log("pos3d", {ch, dir, elev}); }
inline void vol(int32_t ch, int32_t v) { log("vol", {ch, v}); }
inline void fxlevel(int32_t ch, int32_t v) { log("fxlevel", {ch, v}); }
inline void rate(int32_t ch, int32_t v) { log("rate", {ch, v}); }
inline void stopbuf(int32_t ch) { log("stopbuf", {ch}); }

inline void* lookup(const char* name)
{
    static const struct {
        const char* name;
        void* fn;
    } table[] = {
        {"iSNDdllversion", reinterpret_cast<void*>(version)},
        {"iSNDdirectsetfunctions", reinterpret_cast<void*>(setfunctions)},
        {"iSNDdirectcaps", reinterpret_cast<void*>(caps)},
        {"iSNDdirectstart", reinterpret_cast<void*>(start)},
        {"iSNDdirectstop", reinterpret_cast<void*>(nothing)},
        {"iSNDdirectmixlatency", reinterpret_cast<void*>(zero)},
        {"iSNDdirectfxinit", reinterpret_cast<void*>(fxinit)},
        {"iSNDdirectrecordstart", reinterpret_cast<void*>(recordstart)},
        {"iSNDdirectrecordpacket", reinterpret_cast<void*>(recordpacket)},
        {"iSNDdirectrecordstop", reinterpret_cast<void*>(nothing)},
        {"iSNDdirectserve", reinterpret_cast<void*>(nothing)},
        {"iSNDdirectcreate3dbuf", reinterpret_cast<void*>(create3dbuf)},
        {"iSNDdirectremovebuf", reinterpret_cast<void*>(removebuf)},
        {"iSNDdirectplay3d", reinterpret_cast<void*>(play3d)},
        {"iSNDdirectpos3d", reinterpret_cast<void*>(pos3d)},
        {"iSNDdirectvol", reinterpret_cast<void*>(vol)},
        {"iSNDdirectfxlevel", reinterpret_cast<void*>(fxlevel)},
        {"iSNDdirectrate", reinterpret_cast<void*>(rate)},
        {"iSNDdirectstopbuf", reinterpret_cast<void*>(stopbuf)},
    };
    for (const auto& e : table) {
        if (strcmp(e.name, name) == 0)
            return e.fn;
    }
    return nullptr;
}

// Binds this driver for the next SNDinit; undone by release().
inline void install()
{
    state = State{};
    SNDDRV_builtin = lookup;
}

inline void release()
{
    SNDDRV_builtin = nullptr;
}

// Frames mixed a tick: a tick's worth at most, all of it when 0 or less.
inline int tickframes(int frames)
{
    return frames <= 0 || frames > sndsys.opts.rate / 100 ? sndsys.opts.rate / 100 : frames;
}

// Runs n ticks, each the 100 Hz service then its frames mixed, as the
// service thread would; the interleaved output stays in the buffer it
// returns, valid until the next call.  Fuzz targets mix fewer frames a
// tick ('frames' above 0) to go faster, and need no copy of the output.
inline const std::vector<int16_t>& step(int ticks, int frames = 0)
{
    frames = tickframes(frames);
    int channels = sndsys.opts.channels;
    // Mixed into buffers kept from call to call: growing and zeroing fresh
    // ones a tick was most of a fuzz target's time.
    thread_local std::vector<int16_t> all, planes;
    const size_t count = size_t(ticks) * size_t(frames) * size_t(channels);
    if (all.size() < count)
        all.resize(count);
    if (channels != 2 && planes.empty())
        planes.resize(size_t(MIX_BLOCK) * 4 * 4);
    for (int t = 0; t < ticks; ++t) {
        SNDSYS_enterservice();
        if (state.tick)
            state.tick();
        size_t at = size_t(t) * size_t(frames) * size_t(channels);
        // Silence where the mixer writes nothing (before it is set up).
        memset(all.data() + at, 0, size_t(frames) * size_t(channels) * sizeof(int16_t));
        if (channels != 2)
            memset(planes.data(), 0, planes.size() * sizeof(int16_t));
        if (channels == 2) {
            int16_t* d = all.data() + at;
            state.mix(&d, frames);
        } else {
            int16_t* d[4];
            for (int c = 0; c < channels; ++c)
                d[c] = planes.data() + size_t(c) * MIX_BLOCK * 4;
            state.mix(d, frames);
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c)
                    all[at + size_t(i) * size_t(channels) + size_t(c)] = d[c][i];
        }
        SNDSYS_leaveservice();
    }
    return all;
}

// step()'s output of those ticks, copied out.
inline std::vector<int16_t> run(int ticks, int frames = 0)
{
    const size_t count = size_t(ticks) * size_t(tickframes(frames)) * size_t(sndsys.opts.channels);
    const std::vector<int16_t>& all = step(ticks, frames);
    return std::vector<int16_t>(all.begin(), all.begin() + std::ptrdiff_t(count));
}

} // namespace sndtestdrv
