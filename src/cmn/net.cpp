// The network service layer: protocols, services, the NET_ entry points
// and packet connections over a service.
#include "cmn/net.h"

#include "cmn/capture.h"
#include "cmn/memcopy.h"
#include "cmn/netstats.h"
#include "win/exitfunc.h"
#include "win/threads.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Keeps a table of installed protocols and a queue of running services, and forwards the NET_
// calls to the operations of a service that is still queued. NET_initservice tries the protocols
// in turn and queues the service once one accepts it. A connection stores its service and peer,
// and netopen enters it in g_table. NET_receive then either notifies the connection that matches
// the sender or reads the datagrams itself, while netread and netwrite move connection data
// through the protocol's socket. g_protolock guards the protocols and g_tablelock the connections.
constexpr int MAXPROTOCOLS = 8;
constexpr int MAXCONNECTIONS = 128;

struct Installed {
    const NETPROTOCOL* protocol;
    const NETSERVICEOPS* ops;
};
std::mutex g_protolock;
Installed g_protocols[MAXPROTOCOLS];
int g_protocount;

QUEUE g_services;
std::once_flag g_firstuse;
std::atomic<int32_t> g_retry{10};

struct ConnEntry {
    PKTCONN* conn;
    NETSERVICE* service;
    NETADDR peer;
};
LOCK g_tablelock;
ConnEntry g_table[MAXCONNECTIONS];

// Runs at exit. The loop ends because NET_killservice takes each service off the queue.
void killall()
{
    while (auto* svc = static_cast<NETSERVICE*>(qfind(&g_services, nullptr, nullptr)))
        NET_killservice(svc);
}

void firstuse()
{
    std::call_once(g_firstuse, [] {
        qinit(&g_services, nullptr, 0);
        g_tablelock = createlock();
        int32_t rate = timerrate.load();
        // A tenth of timerrate, rounded up: 100 gives 10 and 18 gives 2. A rate that is not
        // positive counts as 100.
        g_retry = ((rate > 0 ? rate : 100) + 9) / 10;
        addexitfunc(killall);
    });
}

// Also runs firstuse, so the queue and the table lock exist for every caller that checks a service
// here.
bool listed(NETSERVICE* svc)
{
    firstuse();
    return qposition(&g_services, svc) >= 0;
}

NETSERVICE* serviceof(PKTCONN* conn)
{
    return static_cast<NETSERVICE*>(conn->net.service);
}

// 0 means closed, a negative value means opened but no data received yet, and 1 means data has
// arrived. Values from -1 down to -5 also count the writes made so far. The field is a plain
// integer, so each access goes through atomic_ref.
int32_t handshake(PKTCONN* conn)
{
    return std::atomic_ref<int32_t>(conn->net.handshake).load();
}

void sethandshake(PKTCONN* conn, int32_t v)
{
    std::atomic_ref<int32_t>(conn->net.handshake).store(v);
}

const NETADDR* peerof(PKTCONN* conn)
{
    return reinterpret_cast<const NETADDR*>(conn->net.peer);
}

// Network link operations.
int netopen(PKTCONN* conn, LINKNOTIFY notify)
{
    NETSERVICE* svc = serviceof(conn);
    // Stored before the table entry appears, because NET_receive reads it as soon as it finds the
    // entry.
    conn->linkword[0] = reinterpret_cast<intptr_t>(notify);
    if (svc && svc->socket) {
        svc->protocol->ops.flush(svc->socket, peerof(conn), nettag("dat"));
        enterlock(g_tablelock);
        for (ConnEntry& e : g_table) {
            if (!e.conn) {
                e = {conn, svc, *peerof(conn)};
                break;
            }
        }
        leavelock(g_tablelock);
        svc->connections++;
    }
    sethandshake(conn, -1);
    return -1;
}

int netclose(PKTCONN* conn)
{
    NETSERVICE* svc = serviceof(conn);
    bool found = false;
    // NET_receive calls the notify function while holding this lock, so once the entry is removed
    // here no such call can still be running for it.
    enterlock(g_tablelock);
    for (ConnEntry& e : g_table) {
        if (e.conn == conn) {
            e = {};
            found = true;
        }
    }
    leavelock(g_tablelock);
    // The count drops only if an entry was removed, so closing twice does not lower it twice.
    if (svc && found) {
        svc->connections--;
        if (svc->socket)
            svc->protocol->ops.flush(svc->socket, peerof(conn), nettag("dat"));
    }
    sethandshake(conn, 0);
    return 1;
}

int netpoll(PKTCONN* conn)
{
    NETSERVICE* svc = serviceof(conn);
    // A connection still opening counts as up; only a closed one or a stopped service ends it.
    return handshake(conn) != 0 && svc && svc->running.load();
}

int32_t nettxspace(PKTCONN* conn)
{
    NETSERVICE* svc = serviceof(conn);
    // Either a whole packet of 258 bytes or nothing; 258 is also the size given in netlinkops.
    return svc && svc->socket && svc->protocol->ops.ready(svc->socket) ? 258 : 0;
}

int32_t netrxcount(PKTCONN* conn)
{
    NETSERVICE* svc = serviceof(conn);
    return svc && svc->socket ? svc->protocol->ops.datawaiting(svc->socket) : 0;
}

int32_t netread(PKTCONN* conn, void* buffer, int32_t n)
{
    NETSERVICE* svc = serviceof(conn);
    if (!svc || !svc->socket)
        return 0;
    const uint32_t dat = nettag("dat");
    // The limit keeps a stream of datagrams that are not connection data from holding the reader
    // here for ever.
    for (int guard = 0; guard < 1024; guard++) {
        uint8_t data[300];
        // Set again on each pass, because recv overwrites the tag with what it found, and 0 when
        // there was nothing.
        uint32_t tag = dat;
        NETADDR sender;
        int32_t length = svc->protocol->ops.recv(svc->socket, peerof(conn), &tag, data, sizeof data, &sender);
        if (!tag)
            return 0;
        // The service sees each datagram first and decides whether it is connection data. Without
        // a datagram operation the result is 0 and the datagram is discarded.
        int r = svc->ops->datagram ? svc->ops->datagram(svc, &sender, tag, data, length) : 0;
        // The sender is checked because a refusal counts only when it comes from this connection's
        // own peer.
        if ((r & NETDG_REFUSED) && netaddrsame(&sender, peerof(conn)))
            setconnectioncountdown(conn, 0);
        if (!(r & NETDG_DATA))
            continue;
        // The first data from the service ends the opening phase, and netwrite then stops sending
        // "opn".
        if (handshake(conn) < 0)
            sethandshake(conn, 1);
        if (length > n)
            continue;   // longer than the reader's area: dropped whole
        memcpy(buffer, data, (size_t)length);
        return length;
    }
    return 0;
}

int32_t netwrite(PKTCONN* conn, const void* buffer, int32_t n)
{
    NETSERVICE* svc = serviceof(conn);
    if (!svc || !svc->socket)
        return 0;
    const NETTRANSPORT& t = svc->protocol->ops;
    int32_t h = handshake(conn);
    if (h < 0) {
        // From -1, four writes count down to -5, and the fifth sends "opn" again and starts over
        // at -1. If that send fails, the value stays at -5 and the next write tries again. The
        // data itself is sent in every state.
        if (h < -4) {
            if (t.send(svc->socket, peerof(conn), nettag("opn"), nullptr, 0))
                sethandshake(conn, -1);
        } else {
            sethandshake(conn, h - 1);
        }
    }
    return t.send(svc->socket, peerof(conn), nettag("dat"), buffer, n) ? n : 0;
}

} // namespace

const LinkOps netlinkops = {netopen, netclose, netpoll, nettxspace, netrxcount, netread, netwrite, 258, 176, 1};

uint32_t nettag(const char* three)
{
    // nettag("dat") is 0xB5646174. The fixed top byte means a tag is never 0, which leaves 0 free
    // to mean that no datagram was found. The casts stop characters above 127 from spreading into
    // the higher bytes.
    return 0xB5000000u | (uint32_t)(uint8_t)three[0] << 16 | (uint32_t)(uint8_t)three[1] << 8 |
           (uint32_t)(uint8_t)three[2];
}

int netaddrsame(const NETADDR* a, const NETADDR* b)
{
    return memcmp(a->node, b->node, 6) == 0 && memcmp(a->socket, b->socket, 2) == 0;
}

const char* netaddrtext(const NETADDR* a, char* out, int size)
{
    snprintf(out, (size_t)size, "%u.%u.%u.%u:%u", a->node[0], a->node[1], a->node[2], a->node[3],
             (unsigned)getbe(a->socket, 2));
    return out;
}

void nettrace(int level, const char* text, const void* data, int32_t length, const NETADDR* from)
{
    tracecapture(nettracelevel, level, text, from ? from->node : nullptr, data, length, 0, 0);
}

int NET_addprotocol(const NETPROTOCOL* protocol, const NETSERVICEOPS* ops)
{
    std::lock_guard<std::mutex> l(g_protolock);
    // Adding a protocol again succeeds and keeps its first operations. Only the pointers are
    // stored, so both records must stay valid.
    for (int i = 0; i < g_protocount; i++)
        if (g_protocols[i].protocol == protocol)
            return 1;
    if (g_protocount == MAXPROTOCOLS)
        return 0;
    g_protocols[g_protocount++] = {protocol, ops};
    return 1;
}

int NET_protocolcount()
{
    std::lock_guard<std::mutex> l(g_protolock);
    return g_protocount;
}

const NETPROTOCOL* NET_protocol(int index)
{
    std::lock_guard<std::mutex> l(g_protolock);
    return index >= 0 && index < g_protocount ? g_protocols[index].protocol : nullptr;
}

int32_t NET_retryinterval()
{
    return g_retry.load();
}

int NET_getservices(NETLISTFN callback, intptr_t value, intptr_t, intptr_t)
{
    nettrace(3, "NET_getservices");
    int answer = 0;
    for (int i = 0; i < NET_protocolcount(); i++) {
        Installed p;
        {
            // The entry is copied and the lock released before any callback, so a callback may
            // itself call functions that take g_protolock. The index stays valid because protocols
            // are never removed.
            std::lock_guard<std::mutex> l(g_protolock);
            p = g_protocols[i];
        }
        if (p.ops->listservices)
            answer = p.ops->listservices(callback, value);
        else
            answer = callback(p.protocol->id, p.protocol->name, 250, 0);
        if (!answer)
            break;
    }
    return answer;
}

int32_t NET_initservice(NETSERVICE* svc, NETGATEFN gate, const uint8_t* gameid, const uint8_t* protocolid, int,
                        const char* name, const char* id)
{
    nettrace(3, "NET_initservice");
    // A service still running is shut down first; the memset below would wipe a record that is in
    // the queue.
    if (listed(svc))
        NET_killservice(svc);
    memset(static_cast<void*>(svc), 0, sizeof *svc);
    for (int i = 0; i < NET_protocolcount(); i++) {
        Installed p;
        {
            std::lock_guard<std::mutex> l(g_protolock);
            p = g_protocols[i];
        }
        // A protocol without its own service list is tried only when its id matches. One with a
        // list is always tried and decides for itself.
        if (!p.ops->listservices && (!protocolid || memcmp(p.protocol->id, protocolid, 16) != 0))
            continue;
        // Set before the call, since initservice receives the record. The next protocol tried
        // overwrites them after a failure, and the service is queued only on success.
        svc->protocol = p.protocol;
        svc->ops = p.ops;
        svc->acceptgate = gate;
        int32_t r = p.ops->initservice(svc, gameid, protocolid, 0, name, id);
        if (r) {
            qbottom(&g_services, svc);
            return r;
        }
    }
    return 0;
}

int NET_killservice(NETSERVICE* svc)
{
    nettrace(3, "NET_killservice");
    if (!listed(svc))
        return 0;
    // Unlinked before the operation runs, so NET_ calls made meanwhile already find the service
    // gone.
    qremove(&g_services, svc);
    return svc->ops->killservice ? svc->ops->killservice(svc) : 0;
}

// The dispatchers: the operation of the same name, 'none' when the service
// is not running or has no such operation.
#define NET_DISPATCH(fn, op, none, ...)                                     \
    nettrace(3, #fn);                                                       \
    if (!listed(svc) || !svc->ops->op)                                      \
        return none;                                                        \
    return svc->ops->op(svc, ##__VA_ARGS__)

int NET_getgames(NETSERVICE* svc, NETGAMEFN callback, int32_t ticks, void* filter)
{
    NET_DISPATCH(NET_getgames, getgames, 0, callback, ticks, filter);
}
int NET_setgame(NETSERVICE* svc, const NETADDR* server, const char* password)
{
    NET_DISPATCH(NET_setgame, setgame, 0, server, password);
}
int NET_readgame(NETSERVICE* svc, const NETADDR* server, LobbyGameInfo* out)
{
    NET_DISPATCH(NET_readgame, readgame, 0, server, out);
}
int NET_newgame(NETSERVICE* svc, const LobbyGameInfo* game, const char* password, NETACCEPTFN accept)
{
    NET_DISPATCH(NET_newgame, newgame, 0, game, password, accept);
}
int NET_updategame(NETSERVICE* svc, const LobbyGameInfo* game)
{
    NET_DISPATCH(NET_updategame, updategame, 0, game);
}
int NET_shutgame(NETSERVICE* svc, int freeit)
{
    NET_DISPATCH(NET_shutgame, shutgame, 0, freeit);
}
int NET_opengame(NETSERVICE* svc)
{
    NET_DISPATCH(NET_opengame, opengame, 0);
}
int NET_endgame(NETSERVICE* svc)
{
    // Answers 1, unlike the other dispatchers, when the service is not running: there is no game
    // left to end.
    NET_DISPATCH(NET_endgame, endgame, 1);
}
int NET_getplayers(NETSERVICE* svc, const NETADDR* server, NETPLAYERFN callback)
{
    NET_DISPATCH(NET_getplayers, getplayers, 0, server, callback);
}
int NET_killplayer(NETSERVICE* svc, const NETADDR* player)
{
    NET_DISPATCH(NET_killplayer, killplayer, 0, player);
}
int NET_setfilter(NETSERVICE* svc, void* filter)
{
    NET_DISPATCH(NET_setfilter, setfilter, 0, filter);
}

int32_t NET_openconnection(NETSERVICE* svc, PKTCONN* conn, const NETADDR* peer, int32_t payload, int32_t windowbits)
{
    nettrace(3, "NET_openconnection");
    // The connection reads as closed until netopen starts the handshake. Service and peer are
    // filled in before the call, because the link operations work from them.
    sethandshake(conn, 0);
    conn->net.service = svc;
    memcpy(conn->net.peer, peer, sizeof(NETADDR));
    if (!listed(svc) || !svc->ops->openconnection)
        return 0;
    return svc->ops->openconnection(svc, conn, payload, windowbits);
}

void NET_receive(void* service, const NETADDR* from)
{
    auto* svc = static_cast<NETSERVICE*>(service);
    // Needed here because this path does not go through listed, yet uses the table lock.
    firstuse();
    enterlock(g_tablelock);
    for (ConnEntry& e : g_table) {
        if (e.conn && e.service == svc && netaddrsame(&e.peer, from)) {
            auto notify = reinterpret_cast<LINKNOTIFY>(e.conn->linkword[0]);
            if (notify)
                notify(e.conn);
            leavelock(g_tablelock);
            return;
        }
    }
    leavelock(g_tablelock);
    // No connection matches the sender, so the datagrams are read here and passed to the service.
    if (!svc->ops || !svc->ops->datagram || !svc->socket)
        return;
    const uint32_t dat = nettag("dat");
    for (int guard = 0; guard < 1024; guard++) {
        uint8_t data[300];
        uint32_t tag = dat;
        NETADDR sender;
        int32_t length = svc->protocol->ops.recv(svc->socket, from, &tag, data, sizeof data, &sender);
        if (!tag)
            break;
        // Connection data from an address with no connection goes nowhere.
        if (svc->ops->datagram(svc, &sender, tag, data, length) & NETDG_DATA)
            netstats_drop(NETDROP_LOBBY);
    }
}
