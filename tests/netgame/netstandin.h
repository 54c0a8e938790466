// A session linked without links: its peers' connections sit on a
// stand-in packet layer that takes (or refuses) what the session sends, and
// what they deliver is handed to the receive routine by the caller.  The
// fuzz targets and the tests of one machine's view use it.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "cmn/pktconn.h"
#include "netgame/comm.h"
#include "netgame/commlink.h"
#include "netgame/commstate.h"

namespace netstandin {

// The stand-in layer: a send is taken unless refusing is on (then every
// third one is refused, to be offered again; all of them past 1) or sends
// are still to be refused, and kept when capturing; a close does nothing.
inline int g_refuse;
inline int g_refusenext;        // sends refused before the rest are taken
inline std::atomic<int> g_sends;
inline std::vector<std::vector<uint8_t>>* g_capture;
inline int standinsend(PKTCONN*, const void* data, int32_t n)
{
    const int k = ++g_sends;
    if (g_refusenext > 0) {
        g_refusenext--;
        return 0;
    }
    if (g_refuse > 1 || (g_refuse && k % 3 == 0))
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

} // namespace netstandin
