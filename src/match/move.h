// Ball-contact moves: tackles, knock-aways and body challenges, run as the
// ball-contact state.  The moves land with the player AI.
#pragma once

struct PlayerRecord;

// 1 when the player is making a ball-contact move of that kind.
int move_iskind0(const PlayerRecord* player);
int move_iskind1(const PlayerRecord* player);
int move_iskind2(const PlayerRecord* player);
// Measures the ball-contact moves.
void move_initmoves();
// A human's ball-contact move: 0 a block, 1 a slide tackle, 2 a body
// challenge.
void move_try(PlayerRecord* player, int kind);
