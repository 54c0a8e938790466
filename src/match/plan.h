// Goalkeeper and ball-play planning: the per-team plans cached by the
// generation of the ball's path.  The planning lands with the player AI.
#pragma once

struct PlayerRecord;

// A reached path sample the goalkeeper might touch.
void plan_touchball(PlayerRecord* keeper);
// Updates the goalkeeper's possession mark as he gains or releases the ball.
void plan_keeperpossession(PlayerRecord* keeper);
