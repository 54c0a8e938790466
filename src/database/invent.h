// Invented sides for tests and tools that play matches without the
// database files: a whole side (team view, sheet, 18 players and their
// statistics) made from a seed, the same for the same seed.
#pragma once
#include <cstdint>

#include "database/matchside.h"

struct InventedSide {
    TeamView view;
    TeamSheet sheet;
    PlayerView players[SQUAD_MAX];
    PlayerStatsView stats[SQUAD_MAX];
};

// Fills `out`: team id `teamId`, players with ids teamId * 100 + 1.. in squad
// order, a 4-4-2 line-up of squad places 0..10 (0 the goalkeeper), the other
// seven on the bench.  Attributes and fitness vary with the seed.
void INVENT_buildside(InventedSide* out, int teamId, uint32_t seed);
// Points side 0 or 1 of the match at `side`: 11 on the pitch, 18 in the
// squad, option 0, all-computer 1, and a fixture with no outcome thresholds.
void INVENT_bindside(int team, InventedSide* side);
