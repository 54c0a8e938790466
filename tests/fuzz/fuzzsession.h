// Shared driver of the game session's fuzz targets: sessions started once
// a process and linked afresh for every input, their peers' connections on
// a stand-in packet layer that takes (or refuses) what the session sends.
// No timer runs: the tick client is stepped by hand and every session wait
// is one library tick, so a run is the same every time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cmn/memstd.h"
#include "cmn/pktconn.h"
#include "cmn/ticks.h"
#include "netgame/comm.h"
#include "netgame/commstate.h"
#include "system/arena.h"
#include "win/wintimer.h"

namespace fuzzsession {

// The stand-in layer: a send is taken unless refusing is on (then every
// third one is refused, to be offered again), and kept when capturing; a
// close does nothing.
inline int g_refuse;
inline int g_sends;
inline std::vector<std::vector<uint8_t>>* g_capture;
inline int standinsend(PKTCONN*, const void* data, int32_t n)
{
    if (g_refuse && ++g_sends % 3 == 0)
        return 0;
    if (g_capture) {
        auto* p = static_cast<const uint8_t*>(data);
        g_capture->emplace_back(p, p + n);
    }
    return 1;
}
inline int standinclose(PKTCONN*)
{
    return 1;
}
inline const PacketLayer standinlayer{PKTLAYER_RELIABLE, nullptr, standinsend, nullptr, standinclose};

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

inline uint32_t bit(int machine)
{
    return 1u << machine;
}

// Links the calling thread's session as machine 'me' of the link kind with
// the machines of 'others' connected; 'lockstep' as command 20 sets it.
inline void link(CommSession* s, int linktype, int me, uint32_t others, int lockstep)
{
    COMM_use(s);
    COMM_command(COMM_SETLINK, nullptr, linktype);
    CommLock l(s);
    s->hostrole = me == 0;
    commtakenumber(s, me);
    const bool network = linktype == COMM_LINK_NETWORK;
    s->packetsize = network ? COMM_NETPACKET : COMM_SERIALPACKET;
    s->payloadsize = network ? COMM_NETPAYLOAD : COMM_SERIALPAYLOAD;
    for (int n = 0; n < COMM_MACHINES; n++) {
        if (n == me || !(others & bit(n)))
            continue;
        auto* m = static_cast<MACHINE*>(qfetchpriority(&s->freemachines, (uint32_t)n));
        if (!m)
            __builtin_trap();
        m->conn = PKTCONN{};
        m->conn.layer = &standinlayer;
        m->conn.work = commworkarea(s, m);
        m->conn.receivehook = commreceive;
        qinsert(&s->connected, m);
        s->connectedmask |= bit(n);
    }
    s->announcedmask = s->connectedmask | bit(me);
    s->hostmask = me == 0 ? s->announcedmask : 0;
    s->lockstep = network ? lockstep : 1;
    s->linked = 1;
    s->wasconnected = 1;
    s->abortcheck = commnetcheck;
}

// The connected machine numbered n (null: none).
inline MACHINE* machine(CommSession* s, int n)
{
    CommLock l(s);
    for (QLINK* q = s->connected.head; q; q = q->next)
        if (reinterpret_cast<MACHINE*>(q)->number == n)
            return reinterpret_cast<MACHINE*>(q);
    return nullptr;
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
