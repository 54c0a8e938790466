// Shared driver of the game session's fuzz targets: sessions started once
// a process and linked afresh for every input, their peers' connections on
// a stand-in packet layer that takes (or refuses) what the session sends.
// No timer runs: the tick client is stepped by hand and every session wait
// is one library tick, so a run is the same every time.
#pragma once
#include <cstdint>

#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "netgame/netstandin.h"
#include "system/arena.h"
#include "win/wintimer.h"

namespace fuzzsession {

using namespace netstandin;

inline void quiet(const char*) {}
inline void waitstep()
{
    advanceticks();
}

// The sessions a target uses, started at its first input.
template <int N>
CommSession** sessions()
{
    static CommSession* s[N];
    if (!s[0]) {
        initmem(16 << 20);
        if (!ARENA_reserve(1 << 22))
            __builtin_trap();
        commloghook = quiet;
        COMM_setwaitstep(waitstep);
        for (CommSession*& x : s) {
            x = COMM_newsession();
            COMM_use(x);
            if (!COMM_command(COMM_INIT, nullptr, 0))
                __builtin_trap();
        }
        // The tick client runs only when a target steps it.
        removewintimer(COMM_tickclient);
        COMM_use(nullptr);
    }
    return s;
}

// Closes the link and checks that the session is whole again: every
// element free, the machines numbered 0..3 with the local one 0, no block
// left under reception, none filed.
inline void unlink(CommSession* s)
{
    COMM_command(COMM_CLOSE, nullptr, 0);
    CommLock l(s);
    while (auto* b = static_cast<INFO*>(qpop(&s->blocks)))
        commfreeblock(b);
    uint32_t numbers = 0;
    for (int i = 0; i < COMM_MACHINES; i++) {
        numbers |= bit(s->machines[i].number & 3);
        if (s->machines[i].block[0] || s->machines[i].block[1] || s->machines[i].input.head)
            __builtin_trap();
    }
    if (qlength(&s->freeelems) != COMM_ELEMENTS || numbers != 0xF || commnumber(s) != 0 ||
        qlength(&s->freemachines) != COMM_MACHINES - 1 || s->linked || s->connectedmask)
        __builtin_trap();
    s->errors = 0;
    s->abortrequested = 0;
    COMM_use(nullptr);
}

} // namespace fuzzsession
