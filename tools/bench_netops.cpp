// bench_netops: the front end's network operations on loopback, in real
// pace (the 100 Hz library timer; make bench-link).
//   - COMM_listgames finding 32 games, each advertised by a lobbypeer
//     process of its own on 127.x.y.2 .. 33: the wall time and games found
//     by each listing, and the merge's own cost for 32 reported games;
//   - the name exchange of four machines in this process (a host and three
//     guests, each on its own 127.x.y address): from the host's game to
//     every table holding four names, and one refresh of the names alone.
//
//   bench_netops [--peer PATH]      (default: lobbypeer beside this program)
//
// Figures only: nothing is checked.
#include "cmn/lobby.h"
#include "cmn/memstd.h"
#include "loopback.h"
#include "netgame/comm.h"
#include "netgame/commlink.h"
#include "netgame/commnetw.h"
#include "netgame/commops.h"
#include "system/arena.h"
#include "win/ipx.h"
#include "win/threads.h"
#include "win/timer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <libgen.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int HOSTS = 32;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The calling thread acts as machine n (1-based) with session s.
void as(CommSession* s, int n)
{
    COMM_use(s);
    setenv("KESTO_IPX_ADDR", loopbackmachine(n).c_str(), 1);
}

std::vector<pid_t> starthosts(const std::string& peer)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < HOSTS; i++) {
        const std::string name = "Game " + std::to_string(i + 1);
        const std::string addr = loopbackmachine(i + 2);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("KESTO_IPX_ADDR", addr.c_str(), 1);
            execl(peer.c_str(), peer.c_str(), "--host", name.c_str(), "--seconds", "20", (char*)nullptr);
            _exit(127);
        }
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

void stophosts(const std::vector<pid_t>& pids)
{
    for (pid_t p : pids)
        kill(p, SIGTERM);
    for (pid_t p : pids)
        waitpid(p, nullptr, 0);
}

void listing(CommSession* lister, const std::string& peer)
{
    const std::vector<pid_t> hosts = starthosts(peer);
    threadsleep(1000);      // their first advertisements
    as(lister, 1);
    if (COMM_startlink(COMM_START_NETWORK) != COMM_LINK_READY) {
        printf("listing: the link did not start\n");
        stophosts(hosts);
        return;
    }
    for (int round = 1; round <= 4; round++) {
        CommGameEntry table[COMM_LISTED];
        const auto t = Clock::now();
        const int games = COMM_listgames(table);
        printf("COMM_listgames %d: %d of %d advertised games in %.3f s\n", round, games, HOSTS, seconds(t));
    }
    stophosts(hosts);
    COMM_endsession();
    // The merge alone: 32 reported games into a list that holds them.
    CommNet* n = commnet();
    LobbyGameInfo g{};
    g.maxplayers = 4;
    const int rounds = 20000;
    const auto t = Clock::now();
    for (int r = 0; r < rounds; r++) {
        for (int i = 0; i < HOSTS; i++) {
            NETADDR a{};
            const uint8_t ip[4] = {127, 1, 1, (uint8_t)(i + 1)};
            ipxaddrfromip(&a, ip, 4000);
            snprintf(g.name, sizeof g.name, "Game %d", i % 3);
            COMMNETW_reportgame(n, &g, 2, &a);
        }
        COMMNETW_mergegames(n);
        CommGameEntry table[COMM_LISTED];
        COMM_gametable(table);
    }
    printf("merge of %d reported games into the list and the table: %.2f us\n", HOSTS, seconds(t) * 1e6 / rounds);
}

void exchange(CommSession* s[4])
{
    const char* names[4] = {"Host", "Guest", "Guest", "Other"};
    for (int i = 0; i < 4; i++) {
        as(s[i], 40 + i);
        COMM_setplayername(names[i]);
        if (COMM_startlink(COMM_START_NETWORK) != COMM_LINK_READY) {
            printf("exchange: machine %d's link did not start\n", i);
            return;
        }
    }
    as(s[0], 40);
    COMM_setgamename("Bench");
    const auto t0 = Clock::now();
    COMM_hostlobbygame();
    CommNameEntry hosttable[4];
    int hostcount = 0;
    std::atomic<int> done{0};
    std::thread host([&] {
        COMM_use(s[0]);
        while (!done.load()) {
            COMM_exchangenames(hosttable, &hostcount);
            threadsleep(1);
        }
    });
    int joined = 0;
    for (int g = 1; g < 4; g++) {
        as(s[g], 40 + g);
        CommGameEntry table[COMM_LISTED];
        for (int tries = 0; tries < 5 && !COMM_listgames(table); tries++) {
        }
        joined += COMM_joinlobbygame(0) == 1;
    }
    int filled = 0;
    for (int g = 1; g < 4; g++) {
        as(s[g], 40 + g);
        CommNameEntry table[4];
        int count = 0;
        for (int k = 0; k < 3000 && count < 4; k++)
            if (!COMM_exchangenames(table, &count))
                threadsleep(1);
        filled += count == 4;
        if (count != 4)
            printf("guest %d: %d names\n", g, count);
    }
    printf("four machines: game hosted, three joined (%d), every table of four names (%d of 3) in %.3f s\n", joined,
           filled, seconds(t0));
    // One refresh of the names alone: the host sends, the guests take.
    commnetof(s[0])->listchanged = 1;
    const auto t1 = Clock::now();
    int refreshed = 0;
    for (int g = 1; g < 4; g++) {
        as(s[g], 40 + g);
        CommNameEntry table[4];
        int count = 0;
        for (int k = 0; k < 3000 && !COMM_exchangenames(table, &count); k++)
            threadsleep(1);
        refreshed += count == 4;
    }
    printf("name exchange of four machines on loopback: %d of 3 guests refreshed in %.3f s\n", refreshed,
           seconds(t1));
    done = 1;
    host.join();
    for (int i = 3; i >= 0; i--) {
        as(s[i], 40 + i);
        COMM_endsession();
    }
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string peer = std::string(dirname(strdup(argv[0]))) + "/lobbypeer";
    for (int i = 1; i + 1 < argc; i++)
        if (!strcmp(argv[i], "--peer"))
            peer = argv[++i];
    initmemdefault();
    if (!ARENA_reserve(1 << 23))
        return 1;
    setenv("KESTO_REGISTRY", "/nonexistent/kesto-bench/registry.txt", 1);
    setenv("KESTO_IPX_BROADCAST", (loopbackmachine(1) + "-" + std::to_string(HOSTS + 1)).c_str(), 1);
    setenv("KESTO_IPX_ADDR", loopbackmachine(1).c_str(), 1);
    if (!ipxregister()) {
        fprintf(stderr, "bench_netops: no network\n");
        return 1;
    }
    COMMNETW_bind();
    inittimer(100);
    CommSession* s[4];
    for (int i = 0; i < 4; i++) {
        s[i] = COMM_newsession();
        COMM_use(s[i]);
        COMM_command(COMM_INIT, nullptr, 0);
    }
    listing(s[0], peer);
    setenv("KESTO_IPX_BROADCAST", (loopbackmachine(40) + "-43").c_str(), 1);
    exchange(s);
    for (int i = 3; i >= 0; i--) {
        COMM_use(s[i]);
        COMM_command(COMM_SHUTDOWN, nullptr, 0);
    }
    COMM_use(nullptr);
    return 0;
}
