// bench_netlink: the network link's loopback figures (run by hand on a
// release build, make bench-link).  Two lobby services on this process's
// own 127.x.y.1 and .2 over UDP:
//   - a reliable connection between them: 250-byte payloads' throughput
//     and one payload's round trip, the ticks stepped as fast as they go;
//   - the pulse routine's cost a tick for a hosted game of 31 players;
//   - a join without faults, in ticks of the real 100 Hz library timer.
//
//   bench_netlink [--check]
//
// --check exits 1 when the pulse routine takes 20 us a tick or more, or a
// join takes more than three retry intervals.
#include "cmn/lobby.h"
#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "cmn/net.h"
#include "cmn/pktrel.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "loopback.h"
#include "testlink.h"
#include "win/ipx.h"
#include "win/threads.h"
#include "win/timer.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string machine(int n)
{
    return loopbackmachine(n);
}

std::atomic<int64_t> g_delivered{0};
std::atomic<int> g_payloads{0};

int receive(PKTCONN*, const void*, int32_t n)
{
    g_delivered += n;
    g_payloads++;
    return 1;
}

int yieldtask(int32_t, int32_t)
{
    usleep(50);     // the receive threads run
    return 0;
}

NETSERVICE g_a, g_b;
PKTCONN g_ca, g_cb;
int g_opened = -1;

int openother(PKTCONN*)
{
    if (g_opened < 0)
        g_opened = NET_openconnection(&g_b, &g_cb, &g_a.self.address, 250, 6) ? 1 : 0;
    return !g_opened;
}

bool start(NETSERVICE* svc, int n)
{
    setenv("KESTO_IPX_ADDR", machine(n).c_str(), 1);
    return NET_initservice(svc, [](NETSERVICE*, const NETADDR*) { return 1; }, lobbygameid, ipxprotocol.id, 0,
                           "bench", "id") == 250;
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    bool check = argc > 1 && !strcmp(argv[1], "--check");
    initmemdefault();
    setenv("KESTO_IPX_BROADCAST", (machine(1) + "-2").c_str(), 1);
    if (!ipxregister() || !start(&g_a, 1) || !start(&g_b, 2)) {
        fprintf(stderr, "bench_netlink: no network\n");
        return 1;
    }
    testlink_stepper(1);
    addsystemtask(yieldtask, 0, 0);
    g_cb.receivehook = receive;
    g_ca.waithook = openother;
    if (!NET_openconnection(&g_a, &g_ca, &g_b.self.address, 250, 6) || g_opened != 1) {
        fprintf(stderr, "bench_netlink: the connection did not open\n");
        return 1;
    }
    // Throughput: 4000 payloads of 250 bytes.
    char payload[250];
    memset(payload, 0x5A, sizeof payload);
    const int count = 4000;
    auto t0 = Clock::now();
    int sent = 0;
    uint32_t ticks0 = getticks();
    while (g_payloads.load() < count && getticks() - ticks0 < 200000) {
        while (sent < count && sendconnection(&g_ca, payload, sizeof payload))
            sent++;
        runsystemtasks(0);
    }
    double s = seconds(t0);
    printf("reliable over UDP loopback: %d payloads of 250 bytes in %.3f s, %.2f MB/s, %u ticks\n",
           g_payloads.load(), s, (double)g_delivered.load() / s / 1e6, getticks() - ticks0);
    // Round trip: one payload sent and delivered at the other end.
    double best = 1e9, total = 0;
    for (int i = 0; i < 50; i++) {
        int before = g_payloads.load();
        auto t = Clock::now();
        sendconnection(&g_ca, payload, 32);
        for (int k = 0; k < 100000 && g_payloads.load() == before; k++)
            runsystemtasks(0);
        double us = seconds(t) * 1e6;
        best = std::min(best, us);
        total += us;
    }
    printf("one payload's delivery: best %.0f us, mean %.0f us (stepped ticks)\n", best, total / 50);
    closeconnection(&g_ca);
    closeconnection(&g_cb);
    removesystemtask(yieldtask);
    testlink_stepper(0);
    // The pulse routine with 31 players.
    LobbyGameInfo game{};
    strcpy(game.name, "bench");
    game.maxplayers = 32;
    NET_newgame(&g_a, &game, nullptr, nullptr);
    for (int i = 0; i < 31; i++) {
        LobbyJoinRequest rq{};
        NETADDR from;
        uint8_t ip[4] = {127, 9, 9, (uint8_t)(10 + i)};
        ipxaddrfromip(&from, ip, 9);
        snprintf(rq.player.name, sizeof rq.player.name, "p%d", i);
        lobbyserviceops.datagram(&g_a, &from, nettag("add"), &rq, sizeof rq);
    }
    int players = lobbyplayercount(&g_a);
    const int pulses = 400;   // ola goes out every 100 ticks: four pulsing ticks
    auto tp = Clock::now();
    for (int i = 0; i < pulses; i++)
        LOBBY_pulse();
    double pulseus = seconds(tp) * 1e6 / pulses;
    printf("pulse routine, hosted game of %d players: %.2f us a tick\n", players, pulseus);
    NET_endgame(&g_a);
    // A join in real ticks.
    inittimer(100);
    NET_newgame(&g_a, &game, "pw", nullptr);
    uint32_t j0 = getticks();
    int joined = NET_setgame(&g_b, &g_a.self.address, "pw");
    uint32_t jticks = getticks() - j0;
    printf("join on loopback: result %d in %u ticks (retry interval %d)\n", joined, jticks, NET_retryinterval());
    NET_killservice(&g_b);
    NET_killservice(&g_a);
    bool ok = players == 31 && pulseus < 20.0 && joined == 1 && (int32_t)jticks <= 3 * NET_retryinterval();
    if (check && !ok) {
        printf("bench_netlink: a target was missed\n");
        return 1;
    }
    return 0;
}
