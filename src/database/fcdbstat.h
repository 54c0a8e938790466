// Competition player statistics: one packed 10-byte record per player who
// has done anything worth counting, sorted by player id, and the compact
// stream the competition state keeps them in.
#pragma once
#include <cstddef>
#include <cstdint>

struct FcdbTable;

constexpr int FCDB_DEFSTATS = 4500;

struct PlayerStatsView {
    uint16_t id;
    uint16_t team;
    uint16_t count;             // 11 bits: goals
    uint8_t discipline;         // yellow cards + 2 x red cards
    uint8_t yellow;
    uint8_t red;
    uint8_t banned;             // suspension field 7
    uint8_t suspension;         // the 3-bit field
    uint8_t injury;
    uint16_t assists;           // 0..1023
    uint16_t spare;
    uint16_t saves;             // a keeper's, 0..1023
    uint16_t cleanSheets;       // a keeper's, 0..31
    uint8_t rating;             // a character, '?' without a record
    uint8_t spare2;
};
static_assert(sizeof(PlayerStatsView) == 22);
static_assert(offsetof(PlayerStatsView, discipline) == 6);
static_assert(offsetof(PlayerStatsView, assists) == 12);
static_assert(offsetof(PlayerStatsView, saves) == 16);
static_assert(offsetof(PlayerStatsView, rating) == 20);

// Bytes reserved (capacity 0: FCDB_DEFSTATS records), 0 when it exists.
uint32_t FCDB_reserveStats(int memoryClass, int capacity);
void FCDB_freeStats();
void FCDB_clearStats();
int FCDB_getStatsCount();
FcdbTable* FCDB_getStatsTable();

// The record's index and the view, or -1 with a view of the id, zeros and
// rating '?'.
int FCDB_getPlayerStats(PlayerStatsView* view, int playerId);
// Stores the view (clamped in place); 1, or 0 when a new view holds
// nothing or the table is full.  'index' is what FCDB_getPlayerStats gave.
int FCDB_putPlayerStats(PlayerStatsView* view, int playerId, int index);
// Address of the player's record after setting its team, null when none.
uint8_t* FCDB_setStatsTeam(int playerId, int teamId);

// The stream of the team id list's teams; bytes written (a multiple of 4),
// 0 when it does not fit 'room' or the table is read-only.
uint32_t FCDB_writeStatsStream(void* destination, uint32_t room);
// Bytes read; 0, the table untouched, when the stream runs past 'size' or
// holds more records than the table can.
uint32_t FCDB_readStatsStream(const void* source, uint32_t size);
