// Where a player should stand: away from the ball at a dead ball, onside,
// covering an opponent goal-side, in a defensive spot, or on the ball's
// predicted path where it can first reach it.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// The distance players keep from the restart spot in the current phase.
int32_t pst_restartradius();
int pst_farfromrestart(const PitchPoint* point);
void pst_keepdistance(PlayerRecord* player);
// 1 when b rather than a should act on the ball.
int pst_prefer(const PlayerRecord* a, const PlayerRecord* b);
void pst_holdline(PlayerRecord* player, const PitchPoint* in, PitchPoint* out);
void pst_coverposition(PlayerRecord* player);
void pst_defendposition(PlayerRecord* player, PitchPoint* out);
// The first point of the ball's predicted path a mover at `position`
// running at `speed` reaches in time: ticks + 1, or -1 when none.
int pst_pathreach(const PitchPoint* position, Fixed speed, PitchPoint* out);
int pst_interceptpoint(const PitchPoint* position, Fixed speed, PitchPoint* out);
