// Positioning and body contact for the player AI.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;
struct SteeringBlock;

// The challenge counters by team and place in the team's list, counted by
// the contact moves and cleared at match start.
extern int32_t pstchallenges[2][11];
// The restart flag word the kick launch reads and clears.
extern int32_t pstrestartflag;

// A point `step` units from the player passing `other` on side 0 or 1; a
// step back towards the own goal becomes a straight one upfield.
void pst_sidestep(PlayerRecord* player, PlayerRecord* other, int32_t step, int side, PitchPoint* out);
// 1 when the player rather than `other` goes for the ball where it comes
// down through height 142.
int pst_goforheader(PlayerRecord* player, PlayerRecord* other);
// Where a chaser runs for a ball running towards a line: 1 with the point
// and `flag` (1: stand off and let it go out, steer exactly), 0 for none.
int pst_lineballpoint(PlayerRecord* player, PlayerRecord* challenger, PitchPoint* out, int* flag);
// The direction of the first touch of a controlled ball.
Angle pst_firsttouchdir(PlayerRecord* player);
// Ticks (16.16) the block needs at its base speed to reach the point.
Fixed pst_timetoreach(const SteeringBlock* steer, const PitchPoint* point);
