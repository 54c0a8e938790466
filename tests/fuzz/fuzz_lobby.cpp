// Lobby messages of any tag, length and sender into the lobby's datagram
// handler, as a server hosting a game (with or without a password, with a
// host that may refuse) and as a client joined to a server with a request
// pending.  Replies go nowhere: the transport's send only counts.  After
// every message the hosted game's slots stay within its size, names stay
// terminated, and a client stays joined only to its own server.
#include "cmn/lobby.h"
#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "win/ipx.h"
#include "win/threads.h"

#include <bit>
#include <cstring>

namespace {

int g_sent;

int countsend(NETSOCKET*, const NETADDR*, uint32_t, const void*, int32_t length)
{
    if (length < 0 || length > IPX_MAXDATA)
        __builtin_trap();
    g_sent++;
    return 1;
}
int advertise(NETSOCKET*, const char*)
{
    return 1;
}
void quiet(NETSOCKET*) {}

NETPROTOCOL g_protocol;
NETSERVICE g_svc;
uint8_t g_refuse;

NETADDR sender(uint8_t b)
{
    uint8_t ip[4] = {127, 9, 9, (uint8_t)(b & 3)};
    NETADDR a;
    ipxaddrfromip(&a, ip, (uint16_t)(1000 + (b >> 2 & 3)));
    return a;
}

int accept(NETSERVICE*, const NetPlayerEntry* p, int32_t)
{
    if (!memchr(p->name, 0, sizeof p->name))
        __builtin_trap();
    return !(g_refuse & 1) || (p->address.node[3] & 1);
}

const char* const kTags[] = {"add", "rsp", "req", "srv", "dec", "get", "ply", "bad",
                             "ola", "bye", "out", "opn", "no!", "dat"};

void check(NETSERVICE* svc)
{
    if (NETSRVR* g = svc->hosted) {
        if (g->slots < 1 || g->slots > 31 || (g->slots < 32 && (g->mask >> g->slots) != 0))
            __builtin_trap();
        for (int i = 0; i < g->slots; i++)
            if ((g->mask >> i & 1) && (!memchr(g->slot[i].entry.name, 0, 52) || !memchr(g->slot[i].entry.id, 0, 20)))
                __builtin_trap();
    } else if (svc->joined.load()) {
        NETADDR server = sender(0);
        if (!netaddrsame(&svc->server, &server))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static EVENT event;
    if (!ready) {
        initmem(16 << 20);
        initthreads();
        g_protocol = ipxprotocol;
        g_protocol.ops.send = countsend;
        g_protocol.ops.advertisestart = advertise;
        g_protocol.ops.advertisestop = quiet;
        g_svc.protocol = &g_protocol;
        g_svc.ops = &lobbyserviceops;
        g_svc.lock = createlock();
        g_svc.running = 1;
        g_svc.self.address = sender(0);
        strcpy(g_svc.self.name, "self");
        event = createevent();
        ready = true;
    }
    if (size < 2 || size > 4096)
        return 0;
    NETSERVICE* svc = &g_svc;
    uint8_t mode = data[0];
    g_refuse = data[1];
    LOBBYREQUEST request{};
    if (mode & 1) {
        LobbyGameInfo game{};
        strcpy(game.name, "fuzz");
        game.maxplayers = (uint32_t)(2 + (mode >> 3) % 31);
        if (!lobbyserviceops.newgame(svc, &game, (mode & 2) ? "pw" : nullptr, (mode & 4) ? accept : nullptr))
            __builtin_trap();
    } else {
        svc->joined = 1;
        svc->server = sender(0);
        svc->servertimeout = LOBBY_TIMEOUT;
        request.id = data[1];
        request.target = sender(0);
        request.event = event;
        request.listing = mode & 2;
        svc->pending = &request;
    }
    for (size_t at = 2; at + 3 <= size;) {
        NETADDR from = sender(data[at]);
        uint8_t which = data[at + 1];
        size_t n = std::min((size_t)data[at + 2], size - at - 3);
        const uint8_t* payload = data + at + 3;
        at += 3 + n;
        uint32_t tag = which < 14 * 16 ? nettag(kTags[which % 14]) : n >= 4 ? getbe(payload, 4) : 0xB5000000u | which;
        lobbyserviceops.datagram(svc, &from, tag, payload, (int32_t)n);
        check(svc);
    }
    svc->pending = nullptr;
    lobbyserviceops.endgame(svc);
    if (svc->hosted || svc->joined.load())
        __builtin_trap();
    return 0;
}
