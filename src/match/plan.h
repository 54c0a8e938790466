// Goalkeeper and ball-play planning: the per-team plans cached by the
// generation of the ball's path.  The planning lands with the player AI.
#pragma once

#include <cstdint>

#include "match/fx.h"
#include "match/plangeom.h"

struct PlayerRecord;

// A reached path sample the goalkeeper might touch.
void plan_touchball(PlayerRecord* keeper);
// Updates the goalkeeper's possession mark as he gains or releases the ball.
void plan_keeperpossession(PlayerRecord* keeper);
// Measures the reach moves.
void plan_initreach();
// The per-tick update of a goalkeeper.
void plan_tickkeeper(PlayerRecord* keeper);
// A human controller on the player passes to its nearest team-mate.
void plan_switchtonearest(PlayerRecord* player);
// 1 while the team's keeper holds the ball to distribute it (his plan's
// guard mark).
int plan_guardmark(const struct TeamRecord* team);
// The word of the team's keeper plan naming the controller that steers
// the goalkeeper by hand (null: nobody); null for no team.
struct ControllerRecord** plan_manualcontrol(struct TeamRecord* team);

