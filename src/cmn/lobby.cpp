// The lobby service: requests, the message handlers of both sides, the
// pulse routine and the game-level operations.
#include "cmn/lobby.h"

#include "cmn/capture.h"
#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "cmn/netstats.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/debugout.h"
#include "win/abort.h"
#include "win/threads.h"
#include "win/wintimer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

// Handlers do not all run in the same locking state. "join", "leave" and "timeout" are raised with
// the service's lock held, "kicked" is raised after it is released, and "ended" comes either way:
// under the lock for a received 'bye' or 'out', without it for a server time-out. The player
// pointer is null for "ended"; for the departures it points to a temporary copy that lives only
// for the call.
std::atomic<LOBBYEVENTFN> lobbyevents{nullptr};

namespace {

// Numbering starts at 1 because 0 marks the settings a server sends in answer to a discovery
// query, which belong to no numbered request.
std::atomic<uint32_t> g_requestid{1};
std::atomic<uint32_t> g_counts[4];
enum { C_HANDLED, C_WRONGSIZE, C_FORGED, C_UNKNOWN };

// The running lobby services, for the pulse routine.
std::mutex g_listlock;
NETSERVICE* g_services[16];
int g_servicecount;

uint32_t tag(const char* three)
{
    return nettag(three);
}

void lobbytrace(const char* text, const NETADDR* from = nullptr)
{
    nettrace(4, text, nullptr, 0, from);
}

void event(NETSERVICE* svc, const char* what, const NetPlayerEntry* player)
{
    // The pointer is loaded once, so a handler being cleared between the test and the call cannot
    // lead to a call through null.
    if (LOBBYEVENTFN fn = lobbyevents.load())
        fn(svc, what, player);
}

int32_t rate()
{
    // Falls back to 100 ticks a second when no positive rate is set, so the waits computed from it
    // never shrink to zero.
    int32_t r = timerrate.load();
    return r > 0 ? r : 100;
}

int send(NETSERVICE* svc, const NETADDR* to, const char* t, const void* data, int32_t length)
{
    return svc->protocol->ops.send(svc->socket, to, tag(t), data, length);
}

int32_t sgetbe32(const uint8_t* p)
{
    // The cast brings back negative values sent as unsigned: bytes FF FF FF FF give -1, the index
    // of the server's own player, and join refusals travel the same way.
    return (int32_t)getbe(p, 4);
}

// A name field terminated inside itself.
template <size_t N> void terminate(char (&field)[N])
{
    field[N - 1] = 0;
}

// Server side ----------------------------------------------------------

NETSRVRSLOT* findplayer(NETSRVR* g, const NETADDR* a)
{
    // The mask is tested before the address because a cleared slot keeps an all-zero address,
    // which must not match anyone. Callers hold the service's lock.
    for (int i = 0; i < g->slots; i++)
        if ((g->mask >> i & 1) && netaddrsame(&g->slot[i].entry.address, a))
            return &g->slot[i];
    return nullptr;
}

void clearslot(NETSRVR* g, NETSRVRSLOT* s)
{
    // The slot's index is left alone: it is set once when the game is created, and the mask bit is
    // derived from it. The entry is wiped here, so callers that report the departure copy it
    // first.
    g->mask &= ~(1u << s->index);
    memset(&s->entry, 0, sizeof s->entry);
    s->timeout = 0;
}

void answerjoin(NETSERVICE* svc, const NETADDR* to, const LobbyJoinRequest& rq, int32_t result, int32_t index,
                const char* trace)
{
    LobbyJoinResult r{};
    memcpy(r.id, rq.id, 4);
    r.server = rq.server;
    putbe(r.result, (uint32_t)result, 4);
    putbe(r.index, (uint32_t)index, 4);
    lobbytrace(trace, to);
    if (!send(svc, to, "rsp", &r, sizeof r))
        lobbytrace("SrvFailRsp", to);
}

// Handles 'add'. The checks run in a fixed order: already listed, full, wrong password, then the
// accept callback. Each outcome is answered with 'rsp', except that a closed game or no game at
// all stays silent, and the asker then runs into its own time-out.
void serveradd(NETSERVICE* svc, const NETADDR* from, const uint8_t* data)
{
    NETSRVR* g = svc->hosted;
    if (!g || g->closed)
        return;
    LobbyJoinRequest rq;
    memcpy(&rq, data, sizeof rq);
    // The strings come straight off the wire, so they are terminated before the accept callback or
    // an event handler can read them.
    terminate(rq.player.name);
    terminate(rq.player.id);
    // The client repeats 'add' until it is answered, so a second one from a listed address is
    // normal. It gets its existing slot again, with no second slot, accept call or "join" event.
    if (NETSRVRSLOT* s = findplayer(g, from)) {
        answerjoin(svc, from, rq, LOBBY_JOINED, s->index, "OldPlayr->");
        return;
    }
    // The slot count is already one less than the player limit, since the server's own player has
    // no slot. A game for 8 has 7 slots and is full when 7 mask bits are set.
    if (std::popcount(g->mask) >= g->slots) {
        answerjoin(svc, from, rq, LOBBY_FULL, 0, "GameFull->");
        return;
    }
    // An empty password on the game admits everyone. The compare is bounded by the field size
    // because a 16-character password fills the field and leaves no terminator.
    if (g->password[0] && strncmp(g->password, rq.password, sizeof g->password) != 0) {
        answerjoin(svc, from, rq, LOBBY_BADPASSWORD, 0, "BadPsswd->");
        return;
    }
    NETSRVRSLOT* s = nullptr;
    for (int i = 0; i < g->slots && !s; i++)
        if (!(g->mask >> i & 1))
            s = &g->slot[i];
    if (!s) {
        plat::debugoutput("addnewplayer - FAILED TO FIND EMPTY PLAYER SLOT, SHOULD HAVE NEVER GOT THIS FAR.\n");
        return;
    }
    s->entry = rq.player;
    // The address the datagram came from replaces the one written in the request, since later
    // messages are matched to players by sender address.
    s->entry.address = *from;
    s->timeout = LOBBY_TIMEOUT;
    g->mask |= 1u << s->index;
    // The slot is filled and marked before the callback runs, so a refusal has to clear it again.
    // The callback gets the player number, which is the slot index plus one, because number 0 is
    // the server's own player. It runs under the service's lock.
    if (g->accept && !g->accept(svc, &s->entry, s->index + 1)) {
        clearslot(g, s);
        answerjoin(svc, from, rq, LOBBY_REFUSED, 0, "DenyJoin->");
        return;
    }
    answerjoin(svc, from, rq, LOBBY_JOINED, s->index, "AddPlayr->");
    event(svc, "join", &s->entry);
}

// Answers both 'req', echoing the request's id, and 'srv', with id 0. The caller must have checked
// that a game is hosted, as the pointer is used without a test.
void gameinfo(NETSERVICE* svc, const NETADDR* to, uint32_t id)
{
    NETSRVR* g = svc->hosted;
    LobbyGameInfoMsg m{};
    putbe(m.id, id, 4);
    m.server = svc->self.address;
    memcpy(m.gameid, svc->gameid, 16);
    memcpy(m.name, g->game.name, sizeof m.name);
    memcpy(m.bytes, g->game.bytes, 4);
    for (int i = 0; i < 2; i++) {
        putbe(m.words[i], g->game.words[i], 2);
        putbe(m.longs[i], g->game.longs[i], 4);
    }
    putbe(m.longs[2], g->game.maxplayers, 4);
    putbe(m.mask, g->mask, 4);
    lobbytrace("GameInfo->", to);
    if (!send(svc, to, "dec", &m, sizeof m))
        lobbytrace("SrvFailRsp", to);
}

void serverget(NETSERVICE* svc, const NETADDR* from, const uint8_t* data)
{
    NETSRVR* g = svc->hosted;
    LobbyPlayerRequest rq;
    memcpy(&rq, data, sizeof rq);
    int32_t index = sgetbe32(rq.index);
    const NetPlayerEntry* e = nullptr;
    if (index == -1)
        e = &svc->self;
    else if (index >= 0 && index < g->slots && (g->mask >> index & 1))
        e = &g->slot[index].entry;
    if (!e) {
        lobbytrace("BadPlyrReq", from);
        send(svc, from, "bad", &rq, sizeof rq);
        return;
    }
    LobbyPlayerMsg m{};
    memcpy(m.id, rq.id, 4);
    m.server = rq.server;
    memcpy(m.index, rq.index, 4);
    m.player = *e;
    lobbytrace("PlyrInfo->", from);
    if (!send(svc, from, "ply", &m, sizeof m))
        lobbytrace("SrvFailRsp", from);
}

// Client side ----------------------------------------------------------

void forgetgame(NETSERVICE* svc)
{
    svc->joined = 0;
    memset(&svc->server, 0, sizeof svc->server);
    svc->servertimeout = 0;
    svc->pulse = 0;
}

// The joined game's server, copied under the lock (a 'bye' may clear it).
bool joinedserver(NETSERVICE* svc, NETADDR* out)
{
    enterlock(svc->lock);
    bool joined = svc->joined.load() != 0;
    if (joined)
        *out = svc->server;
    leavelock(svc->lock);
    return joined;
}

// The pending request this answer is for, or null (traced).
LOBBYREQUEST* pendingfor(NETSERVICE* svc, const NETADDR* from, const uint8_t* id, const char* badaddr)
{
    LOBBYREQUEST* r = svc->pending;
    if (!r)
        return nullptr;
    if (!netaddrsame(&r->target, from)) {
        lobbytrace(badaddr, from);
        return nullptr;
    }
    if (getbe(id, 4) != r->id) {
        lobbytrace("BadSrvResp", from);
        return nullptr;
    }
    return r;
}

void answered(LOBBYREQUEST* r, int32_t result)
{
    // The result, and whatever else the handler stored in the request, must be written before the
    // flag, because the waiting thread reads them as soon as it sees the flag set. The event only
    // cuts its wait short.
    r->result = result;
    r->answered = 1;
    setevent(r->event);
}

void clientrsp(NETSERVICE* svc, const NETADDR* from, const uint8_t* data)
{
    LobbyJoinResult m;
    memcpy(&m, data, sizeof m);
    lobbytrace("->Response", from);
    LOBBYREQUEST* r = pendingfor(svc, from, m.id, "BadRspAddr");
    if (!r)
        return;
    int32_t result = sgetbe32(m.result);
    // Only a successful join changes the service's state; a refusal just passes its negative code
    // back. The state is set here, under the lock, so it is in place before the waiting caller
    // wakes.
    if (result == LOBBY_JOINED) {
        svc->server = *from;
        svc->joined = 1;
        svc->servertimeout = LOBBY_TIMEOUT;
        svc->pulse = LOBBY_PULSE;
    }
    answered(r, result);
}

void clientdec(NETSERVICE* svc, const NETADDR* from, const uint8_t* data)
{
    LobbyGameInfoMsg m;
    memcpy(&m, data, sizeof m);
    lobbytrace("->GameInfo", from);
    LOBBYREQUEST* r = svc->pending;
    if (!r)
        return;
    uint32_t id = getbe(m.id, 4);
    // A listing has no single target, so answers with id 0 are taken from any sender. Anything
    // else must match the pending request's address and id, and a listing then still ignores
    // numbered answers.
    if (!(r->listing && id == 0) && !pendingfor(svc, from, m.id, "BadSrvAddr"))
        return;
    if (r->listing && id != 0)
        return;
    LobbyGameInfo g{};
    memcpy(g.name, m.name, sizeof g.name);
    g.name[sizeof g.name - 1] = 0;
    memcpy(g.bytes, m.bytes, 4);
    for (int i = 0; i < 2; i++) {
        g.words[i] = (uint16_t)getbe(m.words[i], 2);
        g.longs[i] = getbe(m.longs[i], 4);
    }
    g.maxplayers = getbe(m.longs[2], 4);
    r->game = g;
    r->mask = getbe(m.mask, 4);
    if (r->listing) {
        // The player count passed on is the used slots plus one for the server itself: a mask of
        // binary 101 gives 3. Once the callback returns 0 the listing is marked ended and later
        // answers no longer reach it.
        if (r->gamecallback && !r->listingended &&
            !r->gamecallback(svc, &g, std::popcount(r->mask) + 1, from))
            r->listingended = 1;
        setevent(r->event);
        return;
    }
    answered(r, 1);
}

void clientply(NETSERVICE* svc, const NETADDR* from, const uint8_t* data, bool bad)
{
    lobbytrace("->PlyrInfo", from);
    // Both 'ply' and 'bad' begin with the id, so it can be checked before the two layouts are told
    // apart.
    LOBBYREQUEST* r = pendingfor(svc, from, data, "BadSrvAddr");
    if (!r)
        return;
    if (bad) {
        // Result 0 still counts as answered. It tells the player listing that this index is empty,
        // so it skips the index and goes on instead of resending until the time-out.
        answered(r, 0);
        return;
    }
    LobbyPlayerMsg m;
    memcpy(&m, data, sizeof m);
    r->player = m.player;
    terminate(r->player.name);
    terminate(r->player.id);
    answered(r, 1);
}

// Both sides -----------------------------------------------------------

struct Sizes {
    const char* tag;
    int32_t size;       // exact; -1: 'srv' (32 to 48)
};
const Sizes g_sizes[] = {
    {"add", (int32_t)sizeof(LobbyJoinRequest)}, {"rsp", (int32_t)sizeof(LobbyJoinResult)},
    {"req", LOBBY_REQSIZE},                     {"srv", -1},
    {"dec", (int32_t)sizeof(LobbyGameInfoMsg)}, {"get", (int32_t)sizeof(LobbyPlayerRequest)},
    {"ply", (int32_t)sizeof(LobbyPlayerMsg)},   {"bad", (int32_t)sizeof(LobbyPlayerRequest)},
    {"ola", 0},                                 {"bye", (int32_t)sizeof(LobbyLeave)},
    {"out", 0},                                 {"opn", 0},
    {"no!", 0},
};

// 1 when the tag is known and the length is right; counts the rest.
int sizeok(uint32_t t, int32_t length, const char** name)
{
    for (const Sizes& s : g_sizes) {
        if (tag(s.tag) != t)
            continue;
        *name = s.tag;
        // This check is what lets the handlers copy whole structures out of the data without
        // testing the length again. 'srv' alone may vary, and its lower limit covers the 32 bytes
        // that are compared.
        if (s.size == -1 ? (length >= LOBBY_SRVNAME && length <= 48) : length == s.size)
            return 1;
        g_counts[C_WRONGSIZE]++;
        netstats_drop(NETDROP_LOBBY);
        return 0;
    }
    *name = nullptr;
    // A null name tells the caller that the tag is unknown and still has to be counted; a wrong
    // size has been counted above.
    return 0;
}

void forged(const NETADDR* from)
{
    g_counts[C_FORGED]++;
    netstats_drop(NETDROP_LOBBY);
    lobbytrace("BadSrvAddr", from);
}

// 'ola', 'bye' and 'out': only from the joined server or a listed player.
void alivemessage(NETSERVICE* svc, const NETADDR* from, const char* name)
{
    // Two letters are needed, because 'out' begins with the same one as 'ola' and must be treated
    // as a departure.
    bool ola = name[0] == 'o' && name[1] == 'l';
    if (NETSRVR* g = svc->hosted) {
        NETSRVRSLOT* s = findplayer(g, from);
        if (!s) {
            forged(from);
            return;
        }
        if (ola) {
            s->timeout = LOBBY_TIMEOUT;
            lobbytrace("ClientAlive!", from);
        } else {
            lobbytrace("->Leave", from);
            NetPlayerEntry e = s->entry;
            clearslot(g, s);
            event(svc, "leave", &e);
        }
        return;
    }
    if (!svc->joined || !netaddrsame(&svc->server, from)) {
        forged(from);
        return;
    }
    if (ola) {
        svc->servertimeout = LOBBY_TIMEOUT;
        lobbytrace("ClientPulse!", from);
        send(svc, from, "ola", nullptr, 0);
    } else {
        lobbytrace("->Leave", from);
        forgetgame(svc);
        event(svc, "ended", nullptr);
    }
}

int handle(NETSERVICE* svc, const NETADDR* from, uint32_t t, const uint8_t* data, int32_t length)
{
    // Data packets take no part in the size checks or the counts and are handed back to the caller
    // as data. From a listed player they also renew the slot's time-out, so a player who is busy
    // sending needs no 'ola' to stay listed.
    if (t == tag("dat")) {
        if (NETSRVR* g = svc->hosted)
            if (NETSRVRSLOT* s = findplayer(g, from))
                s->timeout = LOBBY_TIMEOUT;
        return NETDG_DATA;
    }
    const char* name;
    if (!sizeok(t, length, &name)) {
        if (!name) {
            g_counts[C_UNKNOWN]++;
            netstats_drop(NETDROP_LOBBY);
            lobbytrace("BadMessage", from);
        }
        return 0;
    }
    // Counts every message with a known tag and a right size before its handler runs, so a message
    // later rejected for its sender adds to both the handled and the forged count.
    g_counts[C_HANDLED]++;
    NETSRVR* g = svc->hosted;
    // The three letters are packed into one integer so that a switch can choose the handler. They
    // come from the size table, not from the packet.
    switch (name[0] << 16 | name[1] << 8 | name[2]) {
    case 'a' << 16 | 'd' << 8 | 'd':
        serveradd(svc, from, data);
        break;
    case 'r' << 16 | 's' << 8 | 'p':
        clientrsp(svc, from, data);
        break;
    case 'r' << 16 | 'e' << 8 | 'q':
        if (g)
            gameinfo(svc, from, getbe(data, 4));
        break;
    case 's' << 16 | 'r' << 8 | 'v':
        // Only the first 32 characters of the name take part: the prefix, the first eight
        // identifier bytes and seven of the eight digits of the next four. Games whose identifiers
        // differ only after that point answer each other's queries.
        if (g && !g->closed && strncmp(reinterpret_cast<const char*>(data), g->name, LOBBY_SRVNAME) == 0)
            gameinfo(svc, from, 0);
        break;
    case 'd' << 16 | 'e' << 8 | 'c':
        clientdec(svc, from, data);
        break;
    case 'g' << 16 | 'e' << 8 | 't':
        if (g)
            serverget(svc, from, data);
        break;
    case 'p' << 16 | 'l' << 8 | 'y':
        clientply(svc, from, data, false);
        break;
    case 'b' << 16 | 'a' << 8 | 'd':
        clientply(svc, from, data, true);
        break;
    case 'o' << 16 | 'l' << 8 | 'a':
    case 'b' << 16 | 'y' << 8 | 'e':
    case 'o' << 16 | 'u' << 8 | 't':
        alivemessage(svc, from, name);
        break;
    case 'o' << 16 | 'p' << 8 | 'n':
        lobbytrace("CONNREQ", from);
        // Without a gate, or when the gate agrees, nothing is sent from here; only a refusal is
        // answered.
        if (svc->acceptgate && !svc->acceptgate(svc, from))
            send(svc, from, "no!", nullptr, 0);
        break;
    case 'n' << 16 | 'o' << 8 | '!':
        lobbytrace("PISSOFF", from);
        return NETDG_REFUSED;
    }
    return 0;
}

int lobbydatagram(NETSERVICE* svc, const NETADDR* from, uint32_t t, const void* data, int32_t length)
{
    lobbytrace("->DataRecv", from);
    enterlock(svc->lock);
    int r = handle(svc, from, t, static_cast<const uint8_t*>(data), length);
    leavelock(svc->lock);
    if (svc->connections.load() == 0 && svc->socket)
        svc->protocol->ops.flush(svc->socket, from, tag("dat"));
    return r;
}

// Requests -------------------------------------------------------------

void requestinit(LOBBYREQUEST* r, NETSERVICE* svc, const NETADDR* target)
{
    // The request lives on its caller's stack and owns an event from here on, which has to be
    // removed before the caller returns. A listing passes no target.
    r->id = g_requestid++;
    r->answered = 0;
    r->result = 0;
    r->service = svc;
    if (target)
        r->target = *target;
    r->event = createevent();
}

// Sends until answered, a wait breaks or the request time-out passes;
// each pass waits up to a tick for the answer.  Whether it was answered.
int request(NETSERVICE* svc, LOBBYREQUEST* r, const char* t, void* msg, int32_t length)
{
    // Every request layout starts with its id, so writing the first four bytes suits them all. The
    // same id is kept for each resend, and an answer to any of the copies will do.
    putbe(msg, r->id, 4);
    lobbytrace("SendSrvReq", &r->target);
    enterlock(svc->lock);
    svc->pending = r;
    leavelock(svc->lock);
    const int32_t timeout = 2 * rate();
    int32_t nextsend = 0;
    for (int32_t pass = 0; !r->answered.load() && pass < timeout; pass++) {
        // A successful send is repeated after the retry interval, a failed one on the next pass.
        // At 100 ticks a second the loop makes at most 200 passes, roughly two seconds.
        if (pass >= nextsend)
            nextsend = pass + (send(svc, &r->target, t, msg, length) ? NET_retryinterval() : 1);
        if (isthreadcurrent(nullptr) && runsystemtasks(0) < 0)
            break;
        waiteventticks(r->event, 1);
    }
    // The pointer is withdrawn under the lock before the event is removed. Handlers use the
    // pending request only under that lock, so none can touch the event or the caller's stack
    // afterwards.
    enterlock(svc->lock);
    svc->pending = nullptr;
    leavelock(svc->lock);
    removeevent(r->event);
    r->event = nullptr;
    return r->answered.load();
}

// Service operations ---------------------------------------------------

void addservice(NETSERVICE* svc)
{
    bool first;
    {
        std::lock_guard<std::mutex> l(g_listlock);
        // The first service is recognised under the lock but acted on after it, so the pulse
        // routine is put on the timer once however many services run.
        first = g_servicecount == 0;
        g_services[g_servicecount++] = svc;
    }
    // Outside the list's lock: a pulse takes it under the secondary timer's
    // lock, which adding the pulse takes.
    if (first) {
        enterlock(syslock.load());
        addwintimer(LOBBY_pulse);
        leavelock(syslock.load());
    }
}

void dropservice(NETSERVICE* svc)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> l(g_listlock);
        for (int i = 0; i < g_servicecount; i++) {
            if (g_services[i] == svc) {
                // The last entry fills the gap, as the order of the list does not matter.
                g_services[i] = g_services[--g_servicecount];
                last = g_servicecount == 0;
                break;
            }
        }
    }
    // Outside the list's lock, which a pulse in progress holds.
    if (last) {
        removewintimer(LOBBY_pulse);
        svc->protocol->ops.cleanup();
    }
}

int32_t lobbyinit(NETSERVICE* svc, const uint8_t* gameid, const uint8_t*, uint16_t port, const char* name,
                  const char* id)
{
    if (!syslock.load())
        initthreads();
    if (!svc->protocol->ops.startup())
        return 0;
    // The lock is made before the socket, because datagrams arriving through the socket are
    // handled under it. The service joins the pulse list last, when everything a pulse uses
    // exists.
    svc->lock = createlock();
    svc->socket = svc->protocol->ops.opensocket(port, svc, NET_receive);
    if (!svc->socket) {
        removelock(svc->lock);
        return 0;
    }
    svc->protocol->ops.ownaddress(svc->socket, &svc->self.address);
    if (gameid)
        memcpy(svc->gameid, gameid, 16);
    strncpy(svc->self.name, name ? name : "", sizeof svc->self.name - 1);
    strncpy(svc->self.id, id ? id : "", sizeof svc->self.id - 1);
    svc->running = 1;
    addservice(svc);
    return 250;
}

int lobbyendgame(NETSERVICE* svc);

int lobbykill(NETSERVICE* svc)
{
    if (!svc->socket)
        return 0;
    // The order of the shutdown matters. Leaving the game needs the open socket to send 'bye'.
    // Leaving the list waits for a pulse in progress, after which no pulse reaches this service.
    // Open connections then get up to ten seconds to finish before the socket and finally the lock
    // go.
    if (svc->hosted || svc->joined)
        lobbyendgame(svc);
    dropservice(svc);
    svc->running = 0;
    for (int i = 0; i < 10 * rate() && svc->connections.load() > 0; i++) {
        if (isthreadcurrent(nullptr))
            runsystemtasks(0);
        sleepticks(1);
    }
    svc->protocol->ops.closesocket(svc->socket);
    svc->socket = nullptr;
    removelock(svc->lock);
    svc->lock = nullptr;
    return 1;
}

// Returns whether discovery could be started, not how many games were found; the games reach the
// callback from the datagram handler, under the service's lock.
int lobbygetgames(NETSERVICE* svc, NETGAMEFN callback, int32_t ticks, void*)
{
    LOBBYREQUEST r{};
    requestinit(&r, svc, nullptr);
    r.listing = true;
    r.gamecallback = callback;
    char name[48];
    lobbygamename(svc->gameid, name);
    enterlock(svc->lock);
    svc->pending = &r;
    leavelock(svc->lock);
    int ran = svc->protocol->ops.discoverystart(svc->socket, name);
    // The listening time is in ticks: every answer sets the event, so
    // counting passes would end a busy listing early and leave its late
    // answers to the next one.  The passes stay bounded where no tick runs.
    const uint32_t until = getticks() + (uint32_t)std::max<int32_t>(ticks, 0);
    const int32_t passes = std::max<int32_t>(ticks, 0) + 4096;
    // The signed difference keeps the test right when the tick counter wraps. Starting at
    // 0xFFFFFFF0 with 32 ticks, the end is 0x10 and the first difference is -32, so the loop still
    // runs.
    for (int32_t pass = 0; ran && pass < passes && (int32_t)(getticks() - until) < 0 && !r.listingended.load();
         pass++) {
        if (isthreadcurrent(nullptr) && runsystemtasks(0) < 0)
            break;
        waiteventticks(r.event, 1);
    }
    svc->protocol->ops.discoverystop(svc->socket);
    enterlock(svc->lock);
    svc->pending = nullptr;
    leavelock(svc->lock);
    removeevent(r.event);
    return ran;
}

// Returns 1 when joined, a negative code when the server refuses, and 0 when no answer came.
// Asking for the server already joined succeeds without a message; any other game is left first.
int lobbysetgame(NETSERVICE* svc, const NETADDR* server, const char* password)
{
    NETADDR joined;
    if (joinedserver(svc, &joined) && netaddrsame(&joined, server))
        return 1;
    if (svc->joined || svc->hosted)
        lobbyendgame(svc);
    LobbyJoinRequest m{};
    m.server = *server;
    if (password)
        memcpy(m.password, password, strnlen(password, sizeof m.password)); // a full field has no terminator
    m.player = svc->self;
    LOBBYREQUEST r{};
    requestinit(&r, svc, server);
    if (!request(svc, &r, "add", &m, sizeof m))
        return 0;
    return r.result;
}

// Settings and player mask of a server (the joined one when none given).
int readgame(NETSERVICE* svc, const NETADDR* server, LobbyGameInfo* out, uint32_t* mask)
{
    NETADDR joined;
    if (!server) {
        if (!joinedserver(svc, &joined))
            return 0;
        server = &joined;
    }
    uint8_t m[LOBBY_REQSIZE] = {};
    LOBBYREQUEST r{};
    // The settings come from the network each time. The mask covers slots only, so the server's
    // own player is not in it.
    requestinit(&r, svc, server);
    if (!request(svc, &r, "req", m, sizeof m))
        return 0;
    if (out)
        *out = r.game;
    if (mask)
        *mask = r.mask;
    return 1;
}

int lobbyreadgame(NETSERVICE* svc, const NETADDR* server, LobbyGameInfo* out)
{
    return readgame(svc, server, out, nullptr);
}

int lobbynewgame(NETSERVICE* svc, const LobbyGameInfo* game, const char* password, NETACCEPTFN accept)
{
    // A limit of 0 stands for the maximum of 32 players.
    int32_t max = game->maxplayers ? (int32_t)game->maxplayers : LOBBY_MAXPLAYERS;
    // A game joined or hosted before is left (a hosted one would leak).
    if (svc->joined || svc->hosted)
        lobbyendgame(svc);
    if (max < 2) {
        ABORTPOS();
        fatalabort("NET_newgame - MAXPLAYERS CANNOT BE LESS THAN 2.\n");
        return 0;
    }
    if (max > LOBBY_MAXPLAYERS) {
        ABORTPOS();
        fatalabort("NET_newgame - MAXPLAYERS CANNOT EXCEED %d.\n", LOBBY_MAXPLAYERS);
        return 0;
    }
    // The structure declares one slot and the block is sized for the real number: a limit of 8
    // reserves 7 slots. With at most 31 slots, every slot has a bit in the 32-bit mask.
    int32_t size = (int32_t)(offsetof(NETSRVR, slot) + sizeof(NETSRVRSLOT) * (size_t)(max - 1));
    ABORTPOS();
    auto* g = static_cast<NETSRVR*>(reservememadr("NETSRVR", size, (uint32_t)defaultmemclass.load()));
    if (!g)
        return 0;
    memset(g, 0, (size_t)size);
    g->service = svc;
    g->game = *game;
    g->game.maxplayers = (uint32_t)max;
    g->accept = accept;
    g->slots = max - 1;
    for (int i = 0; i < g->slots; i++)
        g->slot[i].index = i;
    if (password)
        memcpy(g->password, password, strnlen(password, sizeof g->password));
    lobbygamename(svc->gameid, g->name);
    enterlock(svc->lock);
    // The game is put in place before advertising starts, so a query arriving at once finds it. If
    // advertising fails, the pointer is withdrawn under the lock before the block is freed.
    svc->hosted = g;
    svc->servertimeout = LOBBY_TIMEOUT;
    svc->pulse = LOBBY_PULSE;
    svc->server = svc->self.address;
    leavelock(svc->lock);
    if (!svc->protocol->ops.advertisestart(svc->socket, g->name)) {
        enterlock(svc->lock);
        svc->hosted = nullptr;
        leavelock(svc->lock);
        purgememadr(g);
        return 0;
    }
    return 1;
}

int lobbyupdategame(NETSERVICE* svc, const LobbyGameInfo* game)
{
    enterlock(svc->lock);
    NETSRVR* g = svc->hosted;
    if (g) {
        // The player limit is kept whatever the caller passes, because the block was sized for it
        // and cannot grow.
        uint32_t max = g->game.maxplayers;
        g->game = *game;
        g->game.maxplayers = max;
    }
    leavelock(svc->lock);
    return g ? 1 : 0;
}

// Without 'freeit' the game stays in memory with its players but ignores joins and discovery
// queries, and its pulses and slot countdowns stand still until it is reopened. With it the block
// is detached under the lock, then freed. Players are sent no 'bye' in either case.
int lobbyshutgame(NETSERVICE* svc, int freeit)
{
    NETSRVR* g = svc->hosted;
    if (!g)
        return 0;
    if (!g->closed)
        svc->protocol->ops.advertisestop(svc->socket);
    enterlock(svc->lock);
    g->closed = 1;
    if (freeit)
        svc->hosted = nullptr;
    leavelock(svc->lock);
    if (freeit)
        purgememadr(g);
    return 1;
}

int lobbyopengame(NETSERVICE* svc)
{
    NETSRVR* g = svc->hosted;
    if (!g || !g->closed)
        return 0;
    if (!svc->protocol->ops.advertisestart(svc->socket, g->name))
        return 0;
    enterlock(svc->lock);
    g->closed = 0;
    // A value of 1 makes the next tick send a pulse if there are players, since the counter fires
    // once it drops below 2. The slots get full time-outs because their countdowns were halted
    // while the game was closed.
    svc->pulse = 1;
    for (int i = 0; i < g->slots; i++)
        g->slot[i].timeout = LOBBY_TIMEOUT;
    leavelock(svc->lock);
    return 1;
}

int lobbyendgame(NETSERVICE* svc)
{
    LobbyLeave m{};
    if (NETSRVR* g = svc->hosted) {
        if (!g->closed)
            svc->protocol->ops.advertisestop(svc->socket);
        enterlock(svc->lock);
        // Players are told only if the game is open; a closed one is dropped without a 'bye'.
        if (!g->closed) {
            lobbytrace("SrvLeave->");
            for (int i = 0; i < g->slots; i++) {
                if (g->mask >> i & 1) {
                    m.address = g->slot[i].entry.address;
                    send(svc, &g->slot[i].entry.address, "bye", &m, sizeof m);
                }
            }
        }
        svc->hosted = nullptr;
        forgetgame(svc);
        leavelock(svc->lock);
        purgememadr(g);
        return 1;
    }
    // Also succeeds when no game is joined; it then only resets the fields.
    enterlock(svc->lock);
    if (svc->joined) {
        lobbytrace("CliLeave->", &svc->server);
        putbe(m.id, g_requestid++, 4);
        m.address = svc->self.address;
        send(svc, &svc->server, "bye", &m, sizeof m);
    }
    forgetgame(svc);
    leavelock(svc->lock);
    return 1;
}

// Lists the hosted game from memory, or asks a remote server first for its mask and then for each
// player in turn. Returns how many players were reported, counting the one at which the callback
// asked to stop.
int lobbygetplayers(NETSERVICE* svc, const NETADDR* server, NETPLAYERFN callback)
{
    enterlock(svc->lock);
    NETSRVR* g = svc->hosted;
    if (g && (!server || netaddrsame(server, &svc->self.address))) {
        // Copied out: the callback runs without the lock.
        NETSRVRSLOT slots[LOBBY_MAXPLAYERS];
        uint32_t mask = g->mask;
        int n = g->slots;
        memcpy(slots, g->slot, sizeof(NETSRVRSLOT) * (size_t)n);
        NetPlayerEntry self = svc->self;
        leavelock(svc->lock);
        int reported = 1;
        if (!callback(svc, &self, 0, 1))
            return reported;
        for (int i = 0; i < n; i++) {
            if (!(mask >> i & 1))
                continue;
            reported++;
            if (!callback(svc, &slots[i].entry, i + 1, 0))
                break;
        }
        return reported;
    }
    leavelock(svc->lock);
    NETADDR target;
    if (server)
        target = *server;
    else if (!joinedserver(svc, &target))
        return 0;
    uint32_t mask = 0;
    if (!readgame(svc, &target, nullptr, &mask))
        return 0;
    int reported = 0;
    // Index -1 asks for the server's own player, reported as number 0; slot 0 becomes number 1. A
    // player who left after the mask was read is skipped, while an unanswered request ends the
    // list.
    for (int32_t index = -1; index < LOBBY_MAXPLAYERS; index++) {
        if (index >= 0 && !(mask >> index & 1))
            continue;
        LobbyPlayerRequest m{};
        m.server = target;
        putbe(m.index, (uint32_t)index, 4);
        LOBBYREQUEST r{};
        requestinit(&r, svc, &target);
        if (!request(svc, &r, "get", &m, sizeof m))
            break;
        if (r.result != 1)
            continue;
        reported++;
        if (!callback(svc, &r.player, index + 1, index == -1))
            break;
    }
    return reported;
}

// Returns 0 on every path, so the result does not tell whether a player was removed; the "kicked"
// event does.
int lobbykillplayer(NETSERVICE* svc, const NETADDR* player)
{
    NETSRVR* g = svc->hosted;
    if (!g) {
        ABORTPOS();
        fatalabort("NET_killplayer - ONLY THE GAME SERVER MAY CALL killnetplayer.\n");
        return 0;
    }
    if (netaddrsame(player, &svc->self.address)) {
        ABORTPOS();
        fatalabort("NET_killplayer - CANNOT KILL SERVER'S PLAYER.\n");
        return 0;
    }
    enterlock(svc->lock);
    if (NETSRVRSLOT* s = findplayer(g, player)) {
        send(svc, player, "out", nullptr, 0);
        NetPlayerEntry e = s->entry;
        clearslot(g, s);
        leavelock(svc->lock);
        event(svc, "kicked", &e);
        return 0;
    }
    leavelock(svc->lock);
    return 0;
}

int32_t lobbyopenconnection(NETSERVICE*, PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    return openlinkconnection(conn, &netlinkops, LINK_NETWORK, payload, windowbits);
}

// One service's tick.
void pulseservice(NETSERVICE* svc)
{
    enterlock(svc->lock);
    // The client's countdown runs only while no connection is open; with one open, it stands still
    // and silence from the lobby does not end the game.
    if (svc->joined && !svc->hosted && svc->connections.load() == 0) {
        if (--svc->servertimeout <= 0) {
            lobbytrace("ServerTimeout", &svc->server);
            forgetgame(svc);
            leavelock(svc->lock);
            event(svc, "ended", nullptr);
            return;
        }
    }
    NETSRVR* g = svc->hosted;
    if (g && !g->closed && g->mask) {
        // The counter goes from 100 to 1 in 99 ticks and then fires. Against a time-out of 450
        // ticks, about four pulses in a row can go unanswered before a player is dropped.
        bool pulsing = --svc->pulse < 2;
        if (pulsing) {
            svc->pulse = LOBBY_PULSE;
            lobbytrace("ServerPulse!");
        }
        for (int i = 0; i < g->slots; i++) {
            NETSRVRSLOT* s = &g->slot[i];
            if (!(g->mask >> i & 1))
                continue;
            if (--s->timeout <= 0) {
                lobbytrace("PlayerTimeout", &s->entry.address);
                NetPlayerEntry e = s->entry;
                clearslot(g, s);
                event(svc, "timeout", &e);
            } else if (pulsing) {
                send(svc, &s->entry.address, "ola", nullptr, 0);
            }
        }
    }
    leavelock(svc->lock);
}

} // namespace

// The entries are matched by position, so they must follow the order of the members in
// NETSERVICEOPS.
const NETSERVICEOPS lobbyserviceops = {
    nullptr,          nullptr,         lobbyinit,       lobbykill,          lobbygetgames,   lobbysetgame,
    lobbyreadgame,    lobbynewgame,    lobbyupdategame, lobbyshutgame,      lobbyopengame,   lobbyendgame,
    lobbygetplayers,  lobbykillplayer, lobbyopenconnection, nullptr,        lobbydatagram,
};

const uint8_t lobbygameid[16] = {0x4B, 0x65, 0x73, 0x74, 0x6F, 0x47, 0x61, 0x6D,
                                 0x65, 0x20, 0x31, 0x39, 0x39, 0x38, 0x00, 0x01};

void lobbygamename(const uint8_t* id, char* out)
{
    // The text is always 42 characters plus the terminator, which fits the 48 bytes callers
    // provide.
    snprintf(out, 48, "VZGAME.%08x.%04x%04x.%02x%02x%02x%02x.%02x%02x%02x%02x", getbe(id, 4), getbe(id + 4, 2),
             getbe(id + 6, 2), id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]);
}

void LOBBY_pulse()
{
    // The list stays locked for the whole round, so a service cannot be taken off it while being
    // pulsed. For the same reason an event handler called from here must not start or kill a lobby
    // service: that would take this non-recursive mutex again on the same thread.
    std::lock_guard<std::mutex> l(g_listlock);
    for (int i = 0; i < g_servicecount; i++)
        pulseservice(g_services[i]);
}

LOBBYCOUNTS lobbycounts()
{
    return {g_counts[C_HANDLED].load(), g_counts[C_WRONGSIZE].load(), g_counts[C_FORGED].load(),
            g_counts[C_UNKNOWN].load()};
}

// Counts the used slots, so the server's own player is not included, and gives 0 when no game is
// hosted.
int lobbyplayercount(NETSERVICE* svc)
{
    enterlock(svc->lock);
    int n = svc->hosted ? std::popcount(svc->hosted->mask) : 0;
    leavelock(svc->lock);
    return n;
}
