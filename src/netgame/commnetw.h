// The session's side of the network: the services the installed protocols
// offer, the game found on the network and the lobby's players, the local
// player's name, the hosted game's settings, and the network service that a
// network link opens (command 4) and closes (command 5).
//
// Every session keeps its own network state (tests run four machines in
// one process); the front end's operations (commops.h) act on the calling
// thread's session.  The lobby calls the accept routine and the accepting
// test on the transport's receive thread.
#pragma once
#include <atomic>
#include <mutex>
#include <cstddef>
#include <cstdint>

#include "cmn/net.h"
#include "cmn/queue.h"

struct CommSession;

constexpr int COMM_GAMELIST = 32;           // entries of "GAMELIST"
constexpr int COMM_NETPLAYERS = 32;
constexpr int COMM_PLAYERNAME = 50;         // characters of the local name
constexpr int COMM_PLAYERID = 18;           // characters of the local id
constexpr int COMM_GAMENAME = 31;           // characters of a game's name
constexpr int COMM_PASSWORD = 8;            // characters of the lobby password
constexpr int32_t COMM_LISTTICKS = 32;      // a listing's listening time

// A service the installed protocols offer (an entry of "SERVICELIST").
struct CommService {
    char name[64];
    uint8_t address[16];
};

// A game found on the network (an entry of "GAMELIST").
struct CommGame {
    QLINK link;
    LobbyGameInfo game;
    NETADDR server;
    int32_t value;              // the number of players the listing reported
    int32_t seen;               // a current game the running listing reported
};

// The lobby's players of the joined game.
struct NetPlayerList {
    int32_t count;
    NetPlayerEntry player[COMM_NETPLAYERS];
};

// What the network side dropped as forged: listed games with no address,
// player counts or maxima out of range; name records of the wrong size or
// without their mark.
struct CommNetCounts {
    uint32_t forgedgames, forgednames;
};

struct CommNet {
    NETSERVICE service;         // first: the lobby hands it back to us
    CommSession* session;
    std::atomic<int32_t> running;           // the service handle: 0 when none runs
    std::atomic<int32_t> accepting;
    int32_t firsthosting;                   // hosting at link start still to come
    std::atomic<int32_t> listchanged;       // the player list changed
    std::atomic<int32_t> playerjoined;

    // The local player: name and id, and the copies the lobby sends.
    char name[COMM_PLAYERNAME + 1];
    char id[COMM_PLAYERID + 1];
    char lobbyname[52];
    char lobbyid[20];
    char owngame[32];                       // the game hosted at link start: no name
    LobbyGameInfo settings;                 // the lobby game's

    CommService* services;                  // "SERVICELIST"
    int32_t servicecount;
    int32_t serviceselected;
    CommGame* games;                        // "GAMELIST"
    QUEUE newgames, currentgames, freegames;
    NetPlayerList players;
    CommNetCounts counts;

    // Players the accept routine took, waiting to become pending machines
    // on the game thread: the routine runs under the lobby's lock, which a
    // connection's read holds, so it may not take the session's.
    std::mutex acceptlock;
    NetPlayerEntry accepted[4];
    int32_t acceptedcount;
};

// Copies at most size - 1 characters of text and terminates (a name into
// its field).
void commcopytext(char* out, size_t size, const char* text);

// The local id the lobby and the name exchange send: the library tick
// count, "%04d".
void commtickid(CommNet* n);

// The calling thread's session's network state (made on first use), and a
// session's.
CommNet* commnet();
CommNet* commnetof(CommSession* s);
// Frees a session's network state (the session is being deleted).
void commnetfree(CommSession* s);

// The lobby password setting: the registry value "LobbyPassword" of the
// game's key, up to 8 characters, "RARUVORO" when unset.  It filters which
// games a player sees and travels in the clear: it is a setting, not a
// secret, and it is never written to a log.
const char* COMM_lobbypassword();
void COMM_setlobbypassword(const char* password);

// Fills the session's network seams (commlinks): start-up and shutdown of
// the network side, the service's start and close, player connections,
// reopening the game after a lost machine.
void COMMNETW_bind();

// Start-up (command 0): registers the IPX protocol and lists the services.
void COMMNETW_startup();
void COMMNETW_shutdown();
// Starts the network service (command 4): its handle, 0 when none.
int32_t COMMNETW_startservice();
// On the host: reopens the lobby game for new players; 1 on the host.
int COMMNETW_opengame();
// Leaves the game and stops the service, when one runs.
void COMMNETW_closeservice();
// Hosting at link start (once while the first-hosting flag is set): 1, or
// 2 without a network protocol.
int COMMNETW_hostgame();
// The accept routine and the accepting test the lobby calls.
int COMMNETW_accept(NETSERVICE* svc, const NetPlayerEntry* player, int32_t number);
// The accepted players become pending machines (game thread); the number
// of them.
int COMMNETW_takeaccepted(CommSession* s);
int COMMNETW_accepting(NETSERVICE* svc, const NETADDR* from);

// The game list: one reported game into the new list (the listing's
// callback; forged ones are dropped and counted), then the merge into the
// current list by address.  Both act on 'net'.
int COMMNETW_reportgame(CommNet* net, const LobbyGameInfo* game, int32_t players, const NETADDR* server);
void COMMNETW_mergegames(CommNet* net);
// Listens for the games on the network (the lobby password filters them)
// into the new list.
void COMMNETW_listen(CommNet* net);
