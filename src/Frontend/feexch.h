// The custom team exchange between linked machines.  When a link screen
// is left with a session up, the machines agree on a table of the custom
// teams on offer (one a machine, its owner the machine's link index);
// when the teams of a linked match are chosen, each chosen custom team
// goes from the machine that owns it to the others in transfer blocks,
// 128 bytes a chunk with a synchronisation point each, under a progress
// dialog and the table check; every machine stores the received teams as
// its custom teams 81 (home) and 82 (away), or, when one machine got a
// team that was not whole, every machine leaves the linked game.
//
//     FE_exchangeCustomTeams();                // a link screen left linked
//     FE_importCustomTeams(&home, &away);      // SC02 left on a link
//     FE_restoreCustomTeams();                 // a link screen left alone
#pragma once
#include <cstddef>
#include <cstdint>

#include "database/fcdbview.h"
#include "database/tmngsheet.h"

constexpr int FE_LOBBYTEAMS = 4;
constexpr uint16_t FE_NOOFFER = 65534;      // the badge word of a machine that offers nothing
constexpr int FE_CHUNKMAX = 128;            // bytes of one transfer chunk
constexpr int FE_SETUPBYTES = 14;           // the match set-up record the host sends
// The language strings of the transfers' progress dialogs.
enum : int { FE_STR_RECEIVING = 479, FE_STR_SENDING = 480, FE_STR_SENDINGBOTH = 481, FE_STR_WAITING = 483 };
// The message of a received team that did not arrive whole.
constexpr int FE_STR_TEAMSDAMAGED = 1845;
// A check block no 16-bit check takes: the sender has no whole teams to
// send, so no chunks follow it.
constexpr uint32_t FE_CHECKNONE = 0xFFFFFFFF;

// One team on offer, as sent: 40 bytes, little-endian.
struct __attribute__((packed)) LobbyTeamOffer {
    uint8_t owner[2];           // the offering machine's link index (0 the host)
    uint8_t badge[2];           // the custom-team record's badge owner; 65534 no offer
    uint8_t base[2];            // the badge's base team
    uint8_t rating[2];
    char name[32];
};
static_assert(sizeof(LobbyTeamOffer) == 40);
static_assert(offsetof(LobbyTeamOffer, name) == 8);

// One team as sent: 1928 bytes.
struct __attribute__((packed)) TeamTransferBlock {
    uint8_t base[2];            // the table entry's base team
    uint8_t spare[2];
    uint8_t team[sizeof(TeamView)];
    uint8_t sheet[sizeof(TeamSheet)];           // the automatic line-up
    uint8_t players[FCDB_SQUADMAX][sizeof(PlayerView)];   // squad order
    uint8_t tail[2];
};
static_assert(sizeof(TeamTransferBlock) == 1928);
static_assert(offsetof(TeamTransferBlock, team) == 4);
static_assert(offsetof(TeamTransferBlock, sheet) == 200);
static_assert(offsetof(TeamTransferBlock, players) == 596);

// The lobby custom-team table (160 bytes as sent) and its count.
extern LobbyTeamOffer FE_lobbyTeams[FE_LOBBYTEAMS];
extern uint32_t FE_lobbyTeamCount;
// This machine's number in the exchange: 0 the host; a cable or modem
// guest 1; a network guest the machine count less one when it joined.
extern uint32_t FE_linkIndex;
// Set when the exchange kept copies of the local custom teams 81 and 82.
extern uint32_t FE_customTeamsTaken;

void FE_exchangeCustomTeams();
void FE_restoreCustomTeams();
// The chosen ids of a linked match: custom teams are sent from their
// owners and stored as 81 (home) and 82 (away).  The number handled.
int FE_importCustomTeams(uint16_t* home, uint16_t* away);

// size bytes (data null: only the synchronisation points) after the data's
// check; 1 when the whole transfer ran.
int FE_sendWithProgress(const void* data, int size, int textId);
// size bytes into dest after the check; 1 when the data's check is the
// check received.  After FE_CHECKNONE nothing follows: 0 at once.
int FE_receiveWithProgress(void* dest, int size, int textId);
// In place of FE_sendWithProgress when the teams did not arrive whole.
void FE_sendNoTeams();
// The chunks a transfer of 'size' bytes goes in.
int FE_transferChunks(int size);

// ---- The pieces (tests and the fuzz target) ----

// This machine's offer: its custom team 81 when the save image holds one.
LobbyTeamOffer FE_ownOffer();
// A received table (count as sent) into the team choice's lobby table:
// the count held to 0..4, names ended within their field, a badge word
// outside 0..8 as none.
void FE_takeLobbyTable(const LobbyTeamOffer* table, uint32_t count);
// Team 'team' from this machine's database into a block.
void FE_packTeamBlock(int team, uint16_t base, TeamTransferBlock* block);
// A received block stored as custom team 81 + t (t 0 or 1): its players
// under this machine's ids of that team, the sheet's ids replaced.  The
// number of players stored.
int FE_storeReceivedTeam(const TeamTransferBlock* block, int t);
// Program start (the tests).
void FE_resetExchange();
