// The lobby: the service behind the network service layer for the IPX
// transport.  One machine hosts a game (the server), advertises it,
// accepts or refuses players who ask to join, keeps them alive with pulses
// and drops silent ones; other machines find games, read a game's
// settings, list its players, join and leave.  Every message is one
// datagram: a 32-bit tag (0xB5 and three letters), then a big-endian
// payload of the message's exact size.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/net.h"

// Wire layouts.  Numbers are big-endian byte arrays.
struct __attribute__((packed)) LobbyJoinRequest {
    uint8_t id[4];
    NETADDR server;
    char password[16];
    NetPlayerEntry player;
    uint8_t zero[4];
};
struct __attribute__((packed)) LobbyJoinResult {
    uint8_t id[4];
    NETADDR server;
    uint8_t result[4];
    uint8_t index[4];
};
struct __attribute__((packed)) LobbyGameInfoMsg {
    uint8_t id[4];
    NETADDR server;
    uint8_t gameid[16];
    char name[32];
    uint8_t bytes[4];
    uint8_t words[2][2];
    uint8_t longs[3][4];        // the last: the maximum number of players
    uint8_t zero1[16];
    uint8_t mask[4];
    uint8_t zero2[60];
};
struct __attribute__((packed)) LobbyPlayerRequest {
    uint8_t id[4];
    NETADDR server;
    uint8_t index[4];           // -1: the server's own player
};
struct __attribute__((packed)) LobbyPlayerMsg {
    uint8_t id[4];
    NETADDR server;
    uint8_t index[4];
    NetPlayerEntry player;
};
struct __attribute__((packed)) LobbyLeave {
    uint8_t id[4];
    NETADDR address;
};
static_assert(sizeof(LobbyJoinRequest) == 136);
static_assert(sizeof(LobbyJoinResult) == 32);
static_assert(sizeof(LobbyGameInfoMsg) == 172);
static_assert(offsetof(LobbyGameInfoMsg, name) == 40);
static_assert(offsetof(LobbyGameInfoMsg, longs) == 80);
static_assert(offsetof(LobbyGameInfoMsg, mask) == 108);
static_assert(sizeof(LobbyPlayerRequest) == 28);
static_assert(sizeof(LobbyPlayerMsg) == 120);
static_assert(sizeof(LobbyLeave) == 24);
constexpr int32_t LOBBY_REQSIZE = 172;      // 'req': the id, then zeros
constexpr int32_t LOBBY_SRVNAME = 32;       // 'srv': the name bytes compared

constexpr int32_t LOBBY_PULSE = 100;
constexpr int32_t LOBBY_TIMEOUT = 450;
constexpr int32_t LOBBY_MAXPLAYERS = 32;

// Join results.
enum : int32_t { LOBBY_JOINED = 1, LOBBY_BADPASSWORD = -1, LOBBY_FULL = -2, LOBBY_REFUSED = -3 };

// A player slot of the hosted game.
struct NETSRVRSLOT {
    NetPlayerEntry entry;
    int32_t timeout;
    int32_t index;
};

// The hosted game: one block with a slot for every player allowed (the
// server's own player has none).
struct NETSRVR {
    NETSERVICE* service;
    int32_t closed;
    char name[48];              // advertised
    char password[16];
    NETACCEPTFN accept;
    uint32_t mask;              // bit n: slot n in use
    LobbyGameInfo game;
    int32_t slots;
    NETSRVRSLOT slot[1];
};

// A request waiting for its answer.
struct LOBBYREQUEST {
    uint32_t id;
    std::atomic<int32_t> answered;
    int32_t result;
    NETSERVICE* service;
    NETADDR target;
    EVENT event;
    bool listing;
    NETGAMEFN gamecallback;
    std::atomic<int32_t> listingended;
    LobbyGameInfo game;
    uint32_t mask;
    NetPlayerEntry player;
};

extern const NETSERVICEOPS lobbyserviceops;

// The game identifier every copy of the game hands to the lobby.
extern const uint8_t lobbygameid[16];

// "VZGAME.%08x.%04x%04x.%02x%02x%02x%02x.%02x%02x%02x%02x" from the game
// identifier (read big-endian); 'out' holds 48 characters.
void lobbygamename(const uint8_t* gameid, char* out);

// The pulse routine (on the secondary timer while a lobby service exists;
// tests that step the ticks call it by hand).
void LOBBY_pulse();

// Events a tool may print: "join", "leave", "timeout", "kicked", "ended".
using LOBBYEVENTFN = void (*)(NETSERVICE* svc, const char* what, const NetPlayerEntry* player);
extern std::atomic<LOBBYEVENTFN> lobbyevents;

// Messages dropped for a wrong size or a sender that may not send them.
struct LOBBYCOUNTS {
    uint32_t handled, wrongsize, forged, unknown;
};
LOBBYCOUNTS lobbycounts();

// Whether a slot of the hosted game is in use (tests).
int lobbyplayercount(NETSERVICE* svc);
