// What the last match statistics pages (SC22 the teams, SC23 the players)
// share: the possession figures from the players' ball ticks with the
// rounding remainder given to one player, the pitch thirds, and the
// formatting of the figures into the pages' objects.
#pragma once
#include <cstdint>

#include "database/matchside.h"

// A player's possession value from his ticks on the ball in normal time
// (a) and extra time (b) and the half length in minutes; 0 with no half
// length.
int64_t LASTSTATS_value(int64_t a, int64_t b, int halfLength);

struct LastPossession {
    int64_t value[2][SQUAD_MAX];
    int count[2];               // squad players of each side
    int64_t total;              // the values of both squads
    int share[2];               // each side's share in percent (0 with no total)
    int takerSide, takerSlot;   // who takes the remainder; -1 none
    int remainder;
};
// From the values given: the total, the shares and the remainder's taker
// (the lowest squad index with a value, the home side first).
void LASTSTATS_share(LastPossession* p);
// The same from the finished match's records.
void LASTSTATS_possession(LastPossession* p);
// A player's share: value x 100 / total plus the remainder when he takes
// it; 0 with no value or no total.
int LASTSTATS_playerShare(const LastPossession& p, int side, int slot);

// The thirds of the pitch in percent from both sides' zone counters
// (zone 0 the opponents' half, 2 the own end): the home end, the middle,
// the away end; they add up to 100, or are all 0 with no ticks at all.
void LASTSTATS_thirds(const int64_t home[3], const int64_t away[3], int out[3]);

// x * 100 / of, 0 when 'of' is 0 (pass and tackle success).
int LASTSTATS_percent(int64_t x, int64_t of);

struct FeObject;
struct FeIconTable;
struct ScreenState;
// A page's entry: its first highlight and the shared set-up with the
// icon table of the game mode (a friendly's own), slot 1 moved up in a
// season; the game mode.
uint16_t LASTSTATS_enter(ScreenState* screen, int message, uint32_t parameter, uint32_t highlight,
                         const FeIconTable* table, const FeIconTable* friendly);
// The object prints the number (text id with the number flag).
void LASTSTATS_number(FeObject* object, int value);
void LASTSTATS_numberOf(const char* name, int value);
// The object shows the text (a literal; the caller keeps it).
void LASTSTATS_text(const char* name, const char* text);
// Badge object: the team's small badge.
void LASTSTATS_badge(const char* name, int team);
