// The stand-in players of the scaffold: simple outfield players and
// goalkeepers that play a whole match until the player AI lands.  They draw
// only from the match generator.  Takers walk to the ball and kick it once
// the referee is idle; in open play each team's chaser (or the player the
// think step sends after the ball or at its carrier) takes a free ball and
// closes the carrier down, the owner dribbles at goal, shoots from the
// shooting zone or passes forward; the others hold their spots; goalkeepers
// follow the ball along their line, catch or parry it and kick it out.  The
// closer tackles through the contact move; no offside.
#pragma once

#include "match/fx.h"

struct PlayerRecord;

// The stand-in handler of the outfield states the player AI does not play
// yet (restart takers, the ball carrier, the chaser, closing down).
void standin_state(PlayerRecord* player);
// A spot for the player's formation slot in its own half.
void standin_gridspot(const PlayerRecord* player, PitchPoint* out);
// Where the player stands while it is not on the ball: its role position
// when the team set-up gave it one, else its grid spot moved with the ball.
void standin_homespot(PlayerRecord* player, PitchPoint* out);
