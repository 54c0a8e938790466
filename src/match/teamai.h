// Team AI: marking, support spots, line positions and the tactic modes run
// for a team each tick.  The per-tick operations act only on the team whose
// turn it is (the turn alternates every tick) and return at once otherwise.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;
struct TeamRecord;

// Player flags of the team AI.
enum : uint32_t {
    TEAMAI_OUTOFPOS = 0x800,
    TEAMAI_SWAPPED = 0x2000,
    TEAMAI_SWAPPED2 = 0x4000,
    TEAMAI_TACTIC = 0x200000    // taking part in the team's tactic
};
// tacticFlags bit: the tactic holds its players where they are.
constexpr uint32_t TEAMAI_HOLD = 0x1;

// Supporters of lines 1..3 made at most, by team style.
extern const uint8_t SupportLimitTable[5];
// The opponent's formation slot a player is linked to (17 none), first
// and second choice, by formation slot.
extern const uint8_t OppositeSlotTable[17];
extern const uint8_t OppositeSlotTable2[17];
// Distance from the role position that counts as out of position, by line.
extern const int32_t OutOfPositionTable[6];
// The formation slots of a group of n (1..5) players still in position.
extern const uint8_t GroupSlotTable[5][5];
// How deep into our half the marking starts, by team style.
extern const int32_t MarkingDepthTable[5];

// z seen from the team: positive towards the goal it attacks.
int32_t teamai_depth(const TeamRecord* team, int32_t z);
// The player's open-play role position (where he stands without a role).
PitchPoint teamai_rolepos(PlayerRecord* player);
// The point `dist` from `from` towards `to`, on the ground.
PitchPoint teamai_toward(const PitchPoint& from, const PitchPoint& to, int32_t dist);

void teamai_clearmarking(TeamRecord* team);
// 1 while the team is attacking (the flag as it stands off the team's turn).
int teamai_isattacking(TeamRecord* team);
void teamai_supportspots(TeamRecord* team);
void teamai_assignmarking(TeamRecord* team);
// Also sets the team's defence and midfield counts.
void teamai_swappositions(TeamRecord* team);
void teamai_countahead(TeamRecord* team);
void teamai_linepositions(TeamRecord* team);
// The in-position players of line 2 or 3 take the group's slots when
// `dropped`; a group of more than five or of none keeps its slots.
void teamai_reslot(TeamRecord* team, uint32_t line, bool dropped);
void teamai_runtactic(TeamRecord* team);
// The four tactics a human may call: step-up, far-side run, overlap, double
// team.
void teamai_starttactic1(TeamRecord* team);
void teamai_starttactic2(TeamRecord* team);
void teamai_starttactic3(TeamRecord* team);
void teamai_starttactic4(TeamRecord* team);
// The player stops being marked: its marker lets it go.
void teamai_unmark(PlayerRecord* player);
// The marker lets its opponent go.
void teamai_release(PlayerRecord* marker);

// The tactic states 896..899.
void pst_stepup(PlayerRecord* player);
void pst_farsiderun(PlayerRecord* player);
void pst_overlap(PlayerRecord* player);
void pst_doubleteam(PlayerRecord* player);
