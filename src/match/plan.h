// Goalkeeper and ball-play planning: the per-team plans cached by the
// generation of the ball's path.  The planning lands with the player AI.
#pragma once

#include "match/fx.h"

struct PlayerRecord;

// A reached path sample the goalkeeper might touch.
void plan_touchball(PlayerRecord* keeper);
// Updates the goalkeeper's possession mark as he gains or releases the ball.
void plan_keeperpossession(PlayerRecord* keeper);
// Measures the reach moves.
void plan_initreach();
// The per-tick update of a goalkeeper.
void plan_tickkeeper(PlayerRecord* keeper);
// Sends the player towards the point, round what is in the way.
void plan_steerto(PlayerRecord* player, const PitchPoint* point);
// A human controller on the player passes to its nearest team-mate.
void plan_switchtonearest(PlayerRecord* player);
// 1 while the team's keeper holds the ball to distribute it (his plan's
// guard mark).
int plan_guardmark(const struct TeamRecord* team);

// Recomputes the player's exact-steering flag.
void plan_relaxsteer(PlayerRecord* player);
// The current player's steering target corrected round the other players:
// 1 with a point to head for; `avoided` names the player steered round.
int plan_avoidplayers(PitchPoint* point, PlayerRecord** avoided);
// Clears the player from its team's support, pass-receiver and restart
// taker words.
void plan_forget(PlayerRecord* player);
