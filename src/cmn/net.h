// The network service layer: the game's entry to network play.  It keeps
// the table of installed protocols (a transport and the service that runs
// over it: the IPX transport registers itself with the lobby), the list of
// running services, and dispatches every game-level request to the
// service of the protocol in use.  It also carries packet connections over
// a service: a datagram LinkOps whose packets travel as the service's data
// messages, with a table of the open connections by peer address.
//
// Threads: the receive callback runs on the transport's receive thread;
// connection reads on that thread and the secondary timer's; every NET_
// function on the game thread.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/pktconn.h"
#include "cmn/queue.h"

// A network address as every layer above the transport sees it.  Two
// addresses are the same when node and socket match.
struct NETADDR {
    uint8_t network[4];
    uint8_t node[6];
    uint8_t socket[2];      // big-endian
    uint8_t unused[8];
};
static_assert(sizeof(NETADDR) == 20);

// Node and socket compared.
int netaddrsame(const NETADDR* a, const NETADDR* b);
// "a.b.c.d:port" of a UDP-carried address (tools, traces).
const char* netaddrtext(const NETADDR* a, char* out, int size);

struct NETSOCKET;
using NETRECVFN = void (*)(void* arg, const NETADDR* from);

// A transport's operations, in the descriptor's order.
struct NETTRANSPORT {
    int32_t (*startup)();                       // largest datagram, 0 on failure
    void (*cleanup)();
    NETSOCKET* (*opensocket)(uint16_t port, void* arg, NETRECVFN callback);
    void (*closesocket)(NETSOCKET* s);
    uint16_t (*socketnumber)(NETSOCKET* s);
    int (*advertisestart)(NETSOCKET* s, const char* name);
    void (*advertisestop)(NETSOCKET* s);
    int (*discoverystart)(NETSOCKET* s, const char* name);
    void (*discoverystop)(NETSOCKET* s);
    void* empty1;
    void* empty2;
    int (*compare)(const NETADDR* a, const NETADDR* b);
    void (*ownaddress)(NETSOCKET* s, NETADDR* out);
    void* empty3;
    int (*ready)(NETSOCKET* s);
    int32_t (*datawaiting)(NETSOCKET* s);
    int (*send)(NETSOCKET* s, const NETADDR* to, uint32_t tag, const void* data, int32_t length);
    int32_t (*recv)(NETSOCKET* s, const NETADDR* from, uint32_t* tag, void* buffer, int32_t size, NETADDR* sender);
    void (*flush)(NETSOCKET* s, const NETADDR* from, uint32_t tag);
};

struct NETPROTOCOL {
    const char* name;
    uint8_t id[16];
    NETTRANSPORT ops;
};

// A player as the lobby sends it: own address, name, id text.
struct NetPlayerEntry {
    NETADDR address;
    char name[52];
    char id[20];
};
static_assert(sizeof(NetPlayerEntry) == 92);

// The game settings a server keeps and clients read (13 words).
struct LobbyGameInfo {
    char name[32];
    uint8_t bytes[4];
    uint16_t words[2];
    uint32_t longs[2];
    uint32_t maxplayers;        // 0 means 32
};
static_assert(sizeof(LobbyGameInfo) == 52);

struct NETSERVICE;
struct NETSRVR;
struct LOBBYREQUEST;

using NETGATEFN = int (*)(NETSERVICE* svc, const NETADDR* from);
using NETGAMEFN = int (*)(NETSERVICE* svc, const LobbyGameInfo* game, int32_t players, const NETADDR* server);
using NETPLAYERFN = int (*)(NETSERVICE* svc, const NetPlayerEntry* player, int32_t number, int32_t isserver);
using NETACCEPTFN = int (*)(NETSERVICE* svc, const NetPlayerEntry* player, int32_t number);
using NETLISTFN = int (*)(const uint8_t* protocolid, const char* name, int32_t a, int32_t b);

// What a datagram handler reports.
enum : int { NETDG_DATA = 1, NETDG_REFUSED = 2 };

// A service's operations, slot by slot.
struct NETSERVICEOPS {
    int (*listservices)(NETLISTFN callback, intptr_t value);
    void* unused;
    int32_t (*initservice)(NETSERVICE* svc, const uint8_t* gameid, const uint8_t* protocolid, uint16_t port,
                           const char* name, const char* id);
    int (*killservice)(NETSERVICE* svc);
    int (*getgames)(NETSERVICE* svc, NETGAMEFN callback, int32_t ticks, void* filter);
    int (*setgame)(NETSERVICE* svc, const NETADDR* server, const char* password);
    int (*readgame)(NETSERVICE* svc, const NETADDR* server, LobbyGameInfo* out);
    int (*newgame)(NETSERVICE* svc, const LobbyGameInfo* game, const char* password, NETACCEPTFN accept);
    int (*updategame)(NETSERVICE* svc, const LobbyGameInfo* game);
    int (*shutgame)(NETSERVICE* svc, int freeit);
    int (*opengame)(NETSERVICE* svc);
    int (*endgame)(NETSERVICE* svc);
    int (*getplayers)(NETSERVICE* svc, const NETADDR* server, NETPLAYERFN callback);
    int (*killplayer)(NETSERVICE* svc, const NETADDR* player);
    int32_t (*openconnection)(NETSERVICE* svc, PKTCONN* conn, int32_t payload, int32_t windowbits);
    int (*setfilter)(NETSERVICE* svc, void* filter);
    // A datagram outside a connection, or one a connection's read took:
    // NETDG_ flags.
    int (*datagram)(NETSERVICE* svc, const NETADDR* from, uint32_t tag, const void* data, int32_t length);
};

// The service record (the game keeps one; NET_initservice clears it).
struct NETSERVICE {
    QLINK link;
    const NETSERVICEOPS* ops;
    const NETPROTOCOL* protocol;
    std::atomic<NETSOCKET*> socket;     // the receive thread may look before the open returns
    NETGATEFN acceptgate;
    NETSRVR* hosted;
    LOBBYREQUEST* pending;
    NETADDR server;             // the joined game's server
    NetPlayerEntry self;
    uint8_t gameid[16];
    std::atomic<int32_t> running;
    std::atomic<int32_t> pulse;
    std::atomic<int32_t> servertimeout;
    std::atomic<int32_t> connections;
    // Ours: whether a game is joined, and the lock over the lobby's state.
    std::atomic<int32_t> joined;
    LOCK lock;
};

// The data tag every connection packet travels under, and the refusal.
uint32_t nettag(const char* three);

// The protocol table.  Adds one (its descriptor and service operations,
// both kept by the caller); 0 when the table is full.
int NET_addprotocol(const NETPROTOCOL* protocol, const NETSERVICEOPS* ops);
int NET_protocolcount();
const NETPROTOCOL* NET_protocol(int index);

// The retry interval in ticks ((rate + 9) / 10), set on the first start.
int32_t NET_retryinterval();

int NET_getservices(NETLISTFN callback, intptr_t value, intptr_t a, intptr_t b);
int32_t NET_initservice(NETSERVICE* svc, NETGATEFN gate, const uint8_t* gameid, const uint8_t* protocolid, int zero,
                        const char* name, const char* id);
int NET_killservice(NETSERVICE* svc);
int NET_getgames(NETSERVICE* svc, NETGAMEFN callback, int32_t ticks, void* filter);
int NET_setgame(NETSERVICE* svc, const NETADDR* server, const char* password);
int NET_readgame(NETSERVICE* svc, const NETADDR* server, LobbyGameInfo* out);
int NET_newgame(NETSERVICE* svc, const LobbyGameInfo* game, const char* password, NETACCEPTFN accept);
int NET_updategame(NETSERVICE* svc, const LobbyGameInfo* game);
int NET_shutgame(NETSERVICE* svc, int freeit);
int NET_opengame(NETSERVICE* svc);
int NET_endgame(NETSERVICE* svc);
int NET_getplayers(NETSERVICE* svc, const NETADDR* server, NETPLAYERFN callback);
int NET_killplayer(NETSERVICE* svc, const NETADDR* player);
int NET_setfilter(NETSERVICE* svc, void* filter);
// Opens a packet connection to 'peer' through the service (window bits -1:
// the unreliable layer); nonzero when connected.
int32_t NET_openconnection(NETSERVICE* svc, PKTCONN* conn, const NETADDR* peer, int32_t payload, int32_t windowbits);

// The layer's receive callback, installed on a service's socket.
void NET_receive(void* service, const NETADDR* from);

// The network LinkOps (maximum packet 258, minimum payload 176, datagrams).
extern const LinkOps netlinkops;

// The service layer's trace at the network level.
void nettrace(int level, const char* text, const void* data = nullptr, int32_t length = 0,
              const NETADDR* from = nullptr);
