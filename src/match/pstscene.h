// The scene walk and wait states: every player during a break in which a
// cut scene may play (after a goal, at a stoppage, at a period end or a near
// miss).  The players wait for their scene track, then stand at their place
// for the next phase in idle, or are parked off the pitch.
#pragma once
#include "match/fx.h"

struct PlayerRecord;

// Where a player with no part in a period end stands: outside every pitch
// size and still a whole-unit position that fits 16.16.
constexpr PitchPoint PST_PARKPOINT{30000, 0, 30000};

// State 397: after a goal or a missed shoot-out kick.
void pst_scenewalk(PlayerRecord* player);
// States 394, 398 and 399: a stoppage, a period end or a near miss, a foul.
void pst_scenewait(PlayerRecord* player);
