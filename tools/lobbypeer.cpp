// lobbypeer: either side of the game's network lobby, over the real
// service layer and lobby, in real pace.  Its own address comes from
// KESTO_IPX_ADDR (or --addr), its broadcasts go to KESTO_IPX_BROADCAST.
//
//   lobbypeer --host NAME [--max N] [--password P] [--seconds S]
//       hosts a game and prints every join, leave and time-out;
//   lobbypeer --list [--listen TICKS]
//       prints the games it finds;
//   lobbypeer --join N|NAME [--password P] [--players] [--stay S] [--leave]
//       joins the N-th game found (or the one of that name), lists its
//       players, stays S seconds and leaves when asked.
//
// Every line it prints starts with a word a script can match: "hosting",
// "join", "leave", "timeout", "game", "joined", "refused", "player",
// "left", "ended", "none".
#include "cmn/lobby.h"
#include "cmn/memstd.h"
#include "cmn/net.h"
#include "cmn/ticks.h"
#include "win/ipx.h"
#include "win/threads.h"
#include "win/timer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Found {
    LobbyGameInfo game;
    int32_t players;
    NETADDR server;
};
std::vector<Found> g_found;

void usage()
{
    fprintf(stderr, "usage: lobbypeer [--addr A] --host NAME [--max N] [--password P] [--seconds S]\n"
                    "       lobbypeer [--addr A] --list [--listen TICKS]\n"
                    "       lobbypeer [--addr A] --join N|NAME [--password P] [--players] [--stay S] [--leave]\n");
    exit(2);
}

void printevent(NETSERVICE*, const char* what, const NetPlayerEntry* p)
{
    char where[32] = "";
    if (p)
        netaddrtext(&p->address, where, sizeof where);
    printf("%s %s %s\n", what, p ? p->name : "", where);
    fflush(stdout);
}

int onegame(NETSERVICE*, const LobbyGameInfo* g, int32_t players, const NETADDR* server)
{
    for (const Found& f : g_found)
        if (netaddrsame(&f.server, server))
            return 1;
    g_found.push_back({*g, players, *server});
    return 1;
}

int oneplayer(NETSERVICE*, const NetPlayerEntry* p, int32_t number, int32_t isserver)
{
    char where[32];
    printf("player %d %s %s%s\n", number, p->name, netaddrtext(&p->address, where, sizeof where),
           isserver ? " server" : "");
    return 1;
}

void sleepseconds(double s)
{
    for (int i = 0; i < (int)(s * 10); i++)
        threadsleep(100);
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string host, join, password, name;
    int max = 4, listen = 200;
    double seconds = -1, stay = 0;
    bool list = false, players = false, leave = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--host")
            host = value();
        else if (a == "--max")
            max = atoi(value());
        else if (a == "--password")
            password = value();
        else if (a == "--seconds")
            seconds = atof(value());
        else if (a == "--list")
            list = true;
        else if (a == "--listen")
            listen = atoi(value());
        else if (a == "--join")
            join = value();
        else if (a == "--players")
            players = true;
        else if (a == "--stay")
            stay = atof(value());
        else if (a == "--leave")
            leave = true;
        else if (a == "--name")
            name = value();
        else if (a == "--addr")
            setenv("KESTO_IPX_ADDR", value(), 1);
        else
            usage();
    }
    if (host.empty() && !list && join.empty())
        usage();
    initmemdefault();
    inittimer(100);
    if (!ipxregister()) {
        fprintf(stderr, "lobbypeer: no network\n");
        return 1;
    }
    lobbyevents = printevent;
    static NETSERVICE svc;
    if (name.empty())
        name = host.empty() ? "player" : "host";
    if (NET_initservice(&svc, nullptr, lobbygameid, ipxprotocol.id, 0, name.c_str(), "lobbypeer") == 0) {
        fprintf(stderr, "lobbypeer: the service did not start\n");
        return 1;
    }
    char where[32];
    if (!host.empty()) {
        LobbyGameInfo g{};
        strncpy(g.name, host.c_str(), sizeof g.name - 1);
        g.maxplayers = (uint32_t)max;
        if (!NET_newgame(&svc, &g, password.empty() ? nullptr : password.c_str(), nullptr)) {
            fprintf(stderr, "lobbypeer: cannot host\n");
            return 1;
        }
        printf("hosting %s at %s\n", host.c_str(), netaddrtext(&svc.self.address, where, sizeof where));
        for (double t = 0; seconds < 0 || t < seconds; t += 0.1)
            threadsleep(100);
        NET_endgame(&svc);
        NET_killservice(&svc);
        return 0;
    }
    // A listing that found nothing is tried again: its one query may be lost.
    for (int tries = 0; tries < 3 && g_found.empty(); tries++)
        NET_getgames(&svc, onegame, listen, nullptr);
    if (g_found.empty())
        printf("none\n");
    for (size_t i = 0; i < g_found.size(); i++)
        printf("game %zu %s players %d at %s\n", i + 1, g_found[i].game.name, g_found[i].players,
               netaddrtext(&g_found[i].server, where, sizeof where));
    int status = 0;
    if (!join.empty()) {
        const Found* f = nullptr;
        for (size_t i = 0; i < g_found.size(); i++)
            if (join == g_found[i].game.name || atoi(join.c_str()) == (int)i + 1)
                f = &g_found[i];
        if (!f) {
            printf("none %s\n", join.c_str());
            NET_killservice(&svc);
            return 1;
        }
        int r = NET_setgame(&svc, &f->server, password.c_str());
        if (r == LOBBY_JOINED) {
            printf("joined %s\n", f->game.name);
        } else {
            printf("refused %d\n", r);
            status = 1;
        }
        if (r == LOBBY_JOINED && players)
            NET_getplayers(&svc, nullptr, oneplayer);
        sleepseconds(stay);
        if (r == LOBBY_JOINED && leave) {
            NET_endgame(&svc);
            printf("left\n");
        }
    }
    NET_killservice(&svc);
    return status;
}
