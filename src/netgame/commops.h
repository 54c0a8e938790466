// The front end's network operations: the link and lobby screens and the
// controller screen prepare a link, connect, host or join a lobby game,
// exchange the players' names and pass text and blocks through these
// rather than through COMM_command.  They act on the calling thread's
// session.  (The flags, the leave hook and the controller slots' reset are
// in comm.h and commfe.h.)
#pragma once
#include <cstdint>

// Link kinds of COMM_startlink (any other kind prepares nothing).
enum : int { COMM_START_NETWORK = 0, COMM_START_MODEM = 1, COMM_START_SERIAL = 2 };
// Results of COMM_startlink.
enum : int { COMM_LINK_FAILED = 0, COMM_LINK_READY = 1, COMM_NO_SERVICE = 2, COMM_NO_MODEM = 3 };
// Results of the connects.
enum : int { COMM_CONNECT_FAILED = 0, COMM_CONNECTED = 1, COMM_CONNECT_CANCELLED = 6 };

// A game of the front end's list (four of them).
struct CommGameEntry {
    char name[32];
    int32_t index;
    int32_t value;
};
static_assert(sizeof(CommGameEntry) == 40);
constexpr int COMM_LISTED = 4;

// A player of the front end's name table (four of them).
struct CommNameEntry {
    char name[51];
    char id[19];
    uint8_t spare[2];
    int32_t index;
};
static_assert(sizeof(CommNameEntry) == 76);

// The name exchange record the host sends as a data block: a mark, the
// number of names, four names with their ids (little-endian words).
struct __attribute__((packed)) CommNameRecord {
    uint8_t mark[4];            // 0x6E616D65
    uint8_t count[4];
    struct __attribute__((packed)) {
        char name[51];
        char id[19];
    } entry[4];
};
static_assert(sizeof(CommNameRecord) == 288);
constexpr uint32_t COMM_NAMEMARK = 0x6E616D65;

// A modem line of the front end's table (four of them), and the one chosen.
struct CommModemLine {
    char name[128];
    int32_t index;
};
static_assert(sizeof(CommModemLine) == 132);
constexpr int COMM_MODEMLINES = 4;
CommModemLine* COMM_modemlines();
int COMM_modemlinecount();
void COMM_selectline(int n);

int COMM_startlink(int kind);
int COMM_listgames(CommGameEntry* table);
// The current game list into the front end's table, without listening:
// the number of current games.
int COMM_gametable(CommGameEntry* table);
int COMM_hostlobbygame();
int COMM_joinlobbygame(int n);
int COMM_closegame();
int COMM_exchangenames(CommNameEntry* table, int* count);
void COMM_setgamename(const char* name);
void COMM_setplayername(const char* name);
int COMM_sendjoinnow();
int COMM_connectdial();
int COMM_connectanswer();
int COMM_connecthost();
void COMM_sendtext(const char* text);
// Waits for a message block into buffer (size bytes, terminated); 0 when
// the link went or was aborted first.
int COMM_waitmessage(char* buffer, int size);
int COMM_syncpoint();
void COMM_reopenlink();
void COMM_sendblock(const void* data, int length);
// A data block into buffer (size bytes), waiting while machines are
// connected: its length, 0 when none came.
int COMM_receiveblock(void* buffer, int size);

// The front end's flags on the network side.
void COMM_setfirsthosting(int on);
int COMM_playerjoined();
void COMM_clearplayerjoined();
// The player list counts as changed: the next name exchange sends it.
void COMM_markplayerlist();
// The lobby's players of the joined game (count, then entries).
const struct NetPlayerList* COMM_netplayers();

// A name record received as a data block, into the table: 1 when it was a
// whole record with its mark (the count clamped to 0..4, every name and id
// terminated); else the table is left alone and it counts as forged.
int COMM_takenames(const void* block, int32_t length, CommNameEntry* table, int* count);
