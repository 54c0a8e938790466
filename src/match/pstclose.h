// Closing down and marking: the two defending states of general play (640
// close the carrier down, hold off or go in for the tackle; 641 stay
// goal-side of the marked opponent) and the measures they take.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// The draw margin by a 0..19 rating (tackling here).
int32_t close_ratingmargin(int rating);

void pst_closedown(PlayerRecord* player);
void pst_mark(PlayerRecord* player);

// The depth (z) the closer holds at in front of the carrier K, by defence
// mode m; `d` the closer's ball distance.  Stored as the player's depth.
void close_setholddepth(PlayerRecord* player, PlayerRecord* carrier, int m, int32_t d);
// How much the closer would rather hold off (compared against the tackle
// score).
int32_t close_holdscore(PlayerRecord* player, const PitchPoint* landing, int m);
// How good a tackle on the carrier looks now; 0 while one is under way or
// too early.
int32_t close_tacklescore(PlayerRecord* player, PlayerRecord* carrier, int32_t d);
// The point P the closer runs at; 1 when P is more than 480 away.  `g` the
// angle from the own goal centre to the ball.
int close_holdpoint(PlayerRecord* player, PlayerRecord* carrier, PitchPoint* out, Angle g, int32_t d, int tackle);
// 0..3: how tightly the marked player is marked, by where he stands and the
// marking team's style.
int mark_class(const PlayerRecord* marked, uint32_t style);
