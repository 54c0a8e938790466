// The network side of the session: the service list, the game list and its
// merge, the lobby's players, the local player, the network service that
// the network link opens and closes, hosting at link start and the accept
// routine the lobby calls.
#include "netgame/commnetw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

#include "cmn/lobby.h"
#include "cmn/memstd.h"
#include "cmn/netstats.h"
#include "cmn/ticks.h"
#include "netgame/commlink.h"
#include "netgame/commstate.h"
#include "platform/registry.h"
#include "system/arena.h"
#include "system/regopts.h"
#include "win/ipx.h"

// Keeps a session's network state, a CommNet made on first use, and joins it to the lobby's NET_
// calls. COMMNETW_bind puts the start-up, service, connection and reopening functions into
// commlinks; start-up fills the service list and chains the game records as free, and the service
// can start only once a service is listed. Lobby callbacks get back to the CommNet through the
// NETSERVICE that leads it. Found games move from the free queue to the new one and then the
// current one, while accepted players wait under acceptlock until COMMNETW_takeaccepted hands them
// to the session.
static_assert(std::is_standard_layout_v<CommNet>, "the lobby hands the service back: it must lead the record");

namespace {

const char DEFAULTPASSWORD[] = "RARUVORO";
const char PASSWORDVALUE[] = "LobbyPassword";
const char DEFAULTGAME[] = "Kesto Linked Match";

std::mutex g_passlock;
char g_password[COMM_PASSWORD + 1];
bool g_passread;

// A four-character code, the first letter in the highest byte.
constexpr uint32_t fourcc(const char (&c)[5])
{
    // Each character passes through uint8_t so that one above 127 cannot spread its sign over the
    // higher bytes. "OUTS" gives 0x4F555453.
    return (uint32_t)(uint8_t)c[0] << 24 | (uint32_t)(uint8_t)c[1] << 16 | (uint32_t)(uint8_t)c[2] << 8 |
           (uint8_t)c[3];
}

CommNet* netofservice(NETSERVICE* svc)
{
    return reinterpret_cast<CommNet*>(svc);
}

// Expects a record zeroed by its creation and sets only what must differ from zero, so the service
// lists, the counts and owngame start empty.
void initnet(CommNet* n, CommSession* s)
{
    n->session = s;
    n->firsthosting = 1;
    snprintf(n->name, sizeof n->name, "DEFAULT_NAME");
    snprintf(n->id, sizeof n->id, "YKX_BC");
    commcopytext(n->lobbyname, sizeof n->lobbyname, n->name);
    commtickid(n);
    commcopytext(n->settings.name, sizeof n->settings.name, DEFAULTGAME);
    n->settings.words[0] = 6;
    n->settings.words[1] = 250;
    n->settings.longs[0] = fourcc("VZR ");
    n->settings.longs[1] = fourcc("OUTS");
    n->settings.maxplayers = 4;
    for (QUEUE* q : {&n->newgames, &n->currentgames, &n->freegames})
        qinit(q, nullptr, 0);
}

// The protocol's services, counted or stored (the listing's callback has
// no argument of its own).
thread_local CommNet* t_listing;
// In the first pass the number of services, in the second the index of the next entry to fill; it
// must be zeroed before each.
thread_local int32_t t_listed;

int countservice(const uint8_t*, const char*, int32_t, int32_t)
{
    t_listed++;
    return 1;
}

int storeservice(const uint8_t* id, const char* name, int32_t, int32_t)
{
    CommNet* n = t_listing;
    // The array holds just what the first pass counted, so a service that turns up only in the
    // second pass is left out instead of written past the end.
    if (t_listed >= n->servicecount)
        return 0;
    CommService& e = n->services[t_listed++];
    commcopytext(e.name, sizeof e.name, name ? name : "");
    memcpy(e.address, id, sizeof e.address);
    return 1;
}

int listedgame(NETSERVICE* svc, const LobbyGameInfo* game, int32_t players, const NETADDR* server)
{
    return COMMNETW_reportgame(netofservice(svc), game, players, server);
}

// Only the six node bytes decide; an address with other parts filled still counts as none.
int addressless(const NETADDR* a)
{
    static const uint8_t zero[6] = {};
    return memcmp(a->node, zero, sizeof zero) == 0;
}

// Takes the records off the queues without freeing them: they are entries of the one games array,
// which the caller frees afterwards.
void dropgames(CommNet* n)
{
    for (QUEUE* q : {&n->newgames, &n->currentgames, &n->freegames})
        while (qpop(q)) {
        }
}

} // namespace

void commcopytext(char* out, size_t size, const char* text)
{
    // Without this, size - 1 would wrap round to a huge length, and there is no room even for the
    // terminator.
    if (size == 0)
        return;
    // A null text copies as an empty one. With size 4, "abcdef" becomes "abc".
    const size_t n = text ? strnlen(text, size - 1) : 0;
    if (n)
        memmove(out, text, n);
    out[n] = 0;
}

void commtickid(CommNet* n)
{
    // Four digits are a minimum, not a limit: tick 37 gives "0037", tick 123456 keeps its six
    // digits.
    snprintf(n->lobbyid, sizeof n->lobbyid, "%04d", (int)getticks());
}

CommNet* commnetof(CommSession* s)
{
    if (!s->net) {
        s->net = new CommNet{};
        initnet(s->net, s);
    }
    return s->net;
}

CommNet* commnet()
{
    return commnetof(commsession());
}

void commnetfree(CommSession* s)
{
    if (!s->net)
        return;
    for (QUEUE* q : {&s->net->newgames, &s->net->currentgames, &s->net->freegames})
        qfree(q);
    delete s->net;
    // Cleared so that a later commnetof makes a fresh state instead of using the deleted one.
    s->net = nullptr;
}

const char* COMM_lobbypassword()
{
    std::lock_guard<std::mutex> l(g_passlock);
    // The registry is read once for the process; after that the stored copy answers, also for a
    // password set by COMM_setlobbypassword. An empty value counts as unset.
    if (!g_passread) {
        std::string v;
        if (!plat::reg_getstring(SETUP_REGKEY, PASSWORDVALUE, v) || v.empty())
            v = DEFAULTPASSWORD;
        commcopytext(g_password, sizeof g_password, v.c_str());
        g_passread = true;
    }
    return g_password;
}

void COMM_setlobbypassword(const char* password)
{
    std::lock_guard<std::mutex> l(g_passlock);
    commcopytext(g_password, sizeof g_password, password && *password ? password : DEFAULTPASSWORD);
    g_passread = true;
    // The key marks an installation: the setting never creates it.
    if (plat::reg_keyexists(SETUP_REGKEY))
        plat::reg_setstring(SETUP_REGKEY, PASSWORDVALUE, g_password);
}

void COMMNETW_startup()
{
    CommNet* n = commnet();
    // A game list already reserved marks start-up as done, so a second call reserves nothing more.
    if (n->games || !ipxregister())
        return;
    n->games = static_cast<CommGame*>(
        ARENA_reservememadrz("GAMELIST", (int32_t)sizeof(CommGame) * COMM_GAMELIST, 0));
    if (n->games)
        for (int i = 0; i < COMM_GAMELIST; i++)
            qbottom(&n->freegames, &n->games[i]);
    t_listed = 0;
    // The services are listed twice: once to learn how large the array must be, once to fill it.
    NET_getservices(countservice, 9600, 0, 0);
    if (t_listed == 0)
        return;
    n->services = static_cast<CommService*>(
        ARENA_reservememadrz("SERVICELIST", (int32_t)sizeof(CommService) * t_listed, 0));
    if (!n->services)
        return;
    n->servicecount = t_listed;
    t_listing = n;
    t_listed = 0;
    NET_getservices(storeservice, 9600, 0, 0);
    // Cut to the entries really stored, in case the second pass found fewer than the first.
    n->servicecount = t_listed;
    t_listing = nullptr;
}

void COMMNETW_shutdown()
{
    CommSession* s = commsession();
    // Looks at the pointer itself, since commnet() would create a state just to shut it down.
    if (!s->net)
        return;
    CommNet* n = s->net;
    COMMNETW_closeservice();
    // The queues must be emptied while the records they link still exist, so this comes before the
    // frees.
    dropgames(n);
    ARENA_free(n->games);
    ARENA_free(n->services);
    n->games = nullptr;
    n->services = nullptr;
    n->servicecount = 0;
}

int32_t COMMNETW_startservice()
{
    CommNet* n = commnet();
    if (!ipxregister())
        return 0;
    if (n->servicecount == 0) {
        n->running = 0;
        return 0;
    }
    if (n->running)
        return n->running;
    // Set before the service starts, because the lobby may ask COMMNETW_accepting as soon as it
    // runs.
    n->accepting = 1;
    // The count is at least 1 here, so the range is valid. With 3 services a selection of 5 uses
    // entry 2.
    const int sel = std::clamp(n->serviceselected, 0, n->servicecount - 1);
    n->running = NET_initservice(&n->service, COMMNETW_accepting, lobbygameid, n->services[sel].address, 0,
                                 n->lobbyname, n->lobbyid);
    return n->running;
}

void COMMNETW_closeservice()
{
    CommNet* n = commnet();
    if (!n->running)
        return;
    commlog("COMMNETW_closeservice\n");
    NET_endgame(&n->service);
    NET_killservice(&n->service);
    n->running = 0;
    n->players.count = 0;
    // Players accepted but not yet taken are forgotten with the service. The lock is needed
    // because the accept routine fills the list on another thread.
    std::lock_guard<std::mutex> l(n->acceptlock);
    n->acceptedcount = 0;
}

int COMMNETW_opengame()
{
    CommSession* s = commsession();
    CommNet* n = commnetof(s);
    if (!s->hostrole || !n->running)
        return 0;
    NET_opengame(&n->service);
    return 1;
}

// Opens the link, announces a game and closes the link again, so the caller must open it anew. On
// 2 the first-hosting flag stays set and a later start tries again.
int COMMNETW_hostgame()
{
    CommSession* s = commsession();
    CommNet* n = commnetof(s);
    if (!n->firsthosting)
        return 1;
    COMM_command(COMM_SETLINK, nullptr, COMM_LINK_NETWORK);
    if (!ipxregister())
        return 2;
    COMM_command(COMM_CLOSE, nullptr, 0);
    if (n->servicecount)
        n->serviceselected = 0;
    COMM_command(COMM_OPEN, nullptr, 0);
    // The game goes under the own game name; the lobby game's settings and
    // the player's name stay as the front end set them.
    LobbyGameInfo own = n->settings;
    commcopytext(own.name, sizeof own.name, n->owngame);
    commtickid(n);
    s->hostrole = 1;
    // Memory class 1 is the default only while NET_newgame runs; the previous one is put back
    // straight after.
    const int keep = defaultmemclass.exchange(1);
    if (n->running)
        NET_newgame(&n->service, &own, COMM_lobbypassword(), COMMNETW_accept);
    defaultmemclass = keep;
    n->listchanged = 1;
    COMM_command(COMM_CLOSE, nullptr, 0);
    n->firsthosting = 0;
    return 1;
}

int COMMNETW_accept(NETSERVICE* svc, const NetPlayerEntry* player, int32_t)
{
    CommNet* n = netofservice(svc);
    if (!n->accepting || !player)
        return 0;
    n->playerjoined = 1;
    // A machine record must be free for the player (the free queue has a
    // lock of its own, taken last everywhere).
    std::lock_guard<std::mutex> l(n->acceptlock);
    const int records = n->session->initialised ? qlength(&n->session->freemachines) : 0;
    // Players already waiting have a claim on the free records. With 3 free and 2 waiting one more
    // is taken, the next is refused. The 4 is the size of the accepted array.
    if (records - n->acceptedcount <= 0 || n->acceptedcount == 4)
        return 0;
    n->accepted[n->acceptedcount++] = *player;
    return 1;
}

int COMMNETW_takeaccepted(CommSession* s)
{
    if (!s->net)
        return 0;
    CommNet* n = s->net;
    NetPlayerEntry taken[4];
    int count;
    {
        // The list is copied and emptied in one hold, so no player is taken twice, and the lock is
        // released before commaddpending is called.
        std::lock_guard<std::mutex> l(n->acceptlock);
        count = n->acceptedcount;
        for (int i = 0; i < count; i++)
            taken[i] = n->accepted[i];
        n->acceptedcount = 0;
    }
    int added = 0;
    for (int i = 0; i < count; i++)
        added += commaddpending(s, &taken[i]);
    return added;
}

int COMMNETW_accepting(NETSERVICE* svc, const NETADDR*)
{
    return netofservice(svc)->accepting;
}

// Answers 1 on every path, also for a game it drops, so one bad report looks to the lobby like a
// good one.
int COMMNETW_reportgame(CommNet* n, const LobbyGameInfo* game, int32_t players, const NETADDR* server)
{
    if (!game || !server || addressless(server) || players < 1 || players > LOBBY_MAXPLAYERS + 1 ||
        game->maxplayers > LOBBY_MAXPLAYERS) {
        n->counts.forgedgames++;
        netstats_drop(NETDROP_TABLES);
        return 1;
    }
    char name[sizeof game->name];
    memcpy(name, game->name, sizeof name);
    // The name comes from the network and may lack its terminator, so it is ended in a copy before
    // any comparison; the same copy is stored below.
    name[sizeof name - 1] = 0;
    // With owngame empty this leaves nameless games out of the list.
    if (strcmp(name, n->owngame) == 0)
        return 1;
    for (QLINK* q = n->newgames.head; q; q = q->next)
        if (netaddrsame(&reinterpret_cast<CommGame*>(q)->server, server))
            return 1;
    // A game listed already takes the news in its place (the list holds
    // 32 games in all, so a listing cannot copy every one of them anew).
    CommGame* g = nullptr;
    for (QLINK* q = n->currentgames.head; q && !g; q = q->next)
        if (netaddrsame(&reinterpret_cast<CommGame*>(q)->server, server))
            g = reinterpret_cast<CommGame*>(q);
    // The first report of a server in a listing wins; later ones change nothing.
    if (g && g->seen)
        return 1;
    const bool listed = g != nullptr;
    if (!g && !(g = static_cast<CommGame*>(qpop(&n->freegames))))
        return 1;
    g->game = *game;
    memcpy(g->game.name, name, sizeof name);
    g->server = *server;
    g->value = players;
    g->seen = 1;
    // Only a newly found game is linked here; a listed one is still in the current queue and must
    // not be linked twice.
    if (!listed)
        qbottom(&n->newgames, g);
    return 1;
}

// With A and B current and a listing that reported B and C, the result is B, C, and A's record is
// free again.
void COMMNETW_mergegames(CommNet* n)
{
    // Games reported again keep their place (they took the news when
    // reported); the rest go; the newly found follow at the end.
    CommGame* keep[COMM_GAMELIST];
    int kept = 0;
    while (auto* c = static_cast<CommGame*>(qpop(&n->currentgames))) {
        if (c->seen)
            keep[kept++] = c;
        else
            qbottom(&n->freegames, c);
    }
    for (int i = 0; i < kept; i++)
        qbottom(&n->currentgames, keep[i]);
    while (void* g = qpop(&n->newgames))
        qbottom(&n->currentgames, g);
    // Cleared for the next listing, in which a game not reported again drops out.
    for (QLINK* q = n->currentgames.head; q; q = q->next)
        reinterpret_cast<CommGame*>(q)->seen = 0;
}

void COMMNETW_listen(CommNet* n)
{
    NET_getgames(&n->service, listedgame, COMM_LISTTICKS, const_cast<char*>(COMM_lobbypassword()));
}

namespace {

int32_t opennet(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    NETADDR peer;
    memcpy(&peer, conn->net.peer, sizeof peer);
    return NET_openconnection(&commnet()->service, conn, &peer, payload, windowbits);
}

void reopengame()
{
    // The changed mark makes the host's next COMM_exchangenames send the names again.
    if (COMMNETW_opengame())
        commnet()->listchanged = 1;
}

} // namespace

// Fills only the network entries; the serial and modem ones stay as they are.
void COMMNETW_bind()
{
    commlinks.netstartup = COMMNETW_startup;
    commlinks.netshutdown = COMMNETW_shutdown;
    commlinks.startservice = COMMNETW_startservice;
    commlinks.closeservice = COMMNETW_closeservice;
    commlinks.opennet = opennet;
    commlinks.reopengame = reopengame;
}
