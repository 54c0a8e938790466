// The player action state machine: every player's state, the operations
// that change it and the per-player helpers (speeds from ratings, offside,
// placement) the match shares.  The state machine lands with the player AI.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// Player states named outside the state handlers.
enum : uint32_t {
    PST_IDLE = 0,
    PST_THINK = 4,
    PST_CONTACTFIRST = 128,     // 128..255: contact and fall reactions
    PST_CONTACTLAST = 255,
    PST_BALLCONTACT = 256,
    PST_KEEPERIDLE = 512
};

// Role argument of a placement at a given point.
constexpr int PST_ROLEATPOINT = 8;

// Changes the player's state; `runNow` runs the new handler once, `force`
// re-enters the current state.
void pst_set(PlayerRecord* player, uint32_t id, int runNow, int force, uint32_t argA, uint32_t argB);
// Puts the player at the point (its role position for `role` when null),
// standing and facing the ball, in its idle state.
void pst_placeplayer(PlayerRecord* player, const PitchPoint* point, int role);
// 1 for the goalkeeper in its own box while its team may handle.
int pst_keepercanhandle(const PlayerRecord* player);
// The steering speeds from the player's ratings.
void pst_setspeeds(PlayerRecord* player);
// Body scale and speeds from the ratings, after a line-up change.
void pst_setbodyscale(PlayerRecord* player);
// The offside check when `receiver` gets the ball.
void pst_checkoffside(PlayerRecord* receiver);
