// The player action state machine: every player's state, the operations
// that change it and the per-player helpers (speeds from ratings, offside,
// placement) the match shares.  The state machine lands with the player AI.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;
struct SteeringBlock;

// Player states named outside the state handlers.
enum : uint32_t {
    PST_IDLE = 0,
    PST_THINK = 4,
    PST_CONTACTFIRST = 128,     // 128..255: contact and fall reactions
    PST_CONTACTLAST = 255,
    PST_BALLCONTACT = 256,
    PST_RESTARTFIRST = 384,     // 384..399: the scripted restart sequences
    PST_KICKOFF = 384,
    PST_KICKOFFSECOND = 385,
    PST_THROWIN = 386,
    PST_CORNER = 387,
    PST_FREEKICK = 388,
    PST_PENALTY = 389,
    PST_WALKOFF = 390,
    PST_GOALKICK = 392,
    PST_SHOOTOUTKICK = 393,
    PST_OPENING = 394,
    PST_WALL = 396,
    PST_CELEBRATE = 397,
    PST_NEARMISS = 398,
    PST_FOULREACT = 399,
    PST_KEEPERIDLE = 512,
    PST_KEEPERBALL = 513,
    PST_KEEPERPENALTY = 515
};

// Role argument of a placement at a given point.
constexpr int PST_ROLEATPOINT = 8;

// Changes the player's state; `runNow` runs the new handler once, `force`
// re-enters the current state.
void pst_set(PlayerRecord* player, uint32_t id, int runNow, int force, uint32_t argA, uint32_t argB);
// Puts the player at the point (its role position for `role` when null),
// standing and facing the ball, in its idle state.
void pst_placeplayer(PlayerRecord* player, const PitchPoint* point, int role);
// Slows an injured player for the rest of the match.
void pst_setlimping(PlayerRecord* player);
// Hands the player's controller to a team-mate (mode 1: the best-placed
// one); 0 when nothing changed.
int pst_autoswitch(PlayerRecord* player, int mode);
// 1 for the goalkeeper in its own box while its team may handle.
int pst_keepercanhandle(const PlayerRecord* player);
// The steering speeds from the player's ratings.
void pst_setspeeds(PlayerRecord* player);
// Body scale and speeds from the ratings, after a line-up change.
void pst_setbodyscale(PlayerRecord* player);
// The offside check when `receiver` gets the ball.
void pst_checkoffside(PlayerRecord* receiver);
// How far the player stands offside of the deepest defender (below 1: not
// offside).
int32_t pst_offsidedistance(const PlayerRecord* player, const PlayerRecord* deepest);

// Keeps the player's distance from the ball at a dead ball.
void pst_keepdistance(PlayerRecord* player);
// Free space for the player between the two opponents (either may be
// null) within `radius`.
PitchPoint pst_findspace(PlayerRecord* player, PlayerRecord* left, PlayerRecord* right, int32_t radius);

// The table of reciprocals the player AI divides by.
void pst_initreciprocals();
// The computer ball carrier's decision block back to its start.
void pst_resetdecision();
// The motion system's call when a motion reaches its contact mark; the
// player is the match state's tickPlayer.
void pst_motionevent();
// Moves a mover one tick: a player (or null for the referee) with its
// steering block.
void pst_locomote(PlayerRecord* player, SteeringBlock* steer, int updateLook, int updateSpeed, const PitchPoint* aim);
// Clears every player's challenge counters.
void pst_clearchallenges();
// The per-tick update of an outfield player.
void pst_tickplayer(PlayerRecord* player);
// The off-ball state choice of a computer-controlled outfield player.
void pst_chooseoffball(PlayerRecord* player);

// The restart flag word the kick launch reads and clears.
void pst_setrestartflag(int32_t value);
int32_t pst_getrestartflag();
// Re-aims a pending header or volley at the team's support at contact.
void pst_passatcontact(PlayerRecord* player);
// The team-mate the kicker finds searching along `direction` from `from`
// (null for none).
PlayerRecord* pst_searchdirection(PlayerRecord* kicker, const PitchPoint* from, Angle direction, int mode);

// What a human's commands ask of the player AI.
// Back to the player's thinking state.
void pst_reset(PlayerRecord* player);
// The player starts a sprint.
void pst_startsprint(PlayerRecord* player);// The team-mate the player would pass to from the point along the
// direction, for aim mode `aim` (null for none).
PlayerRecord* pst_findreceiver(const PitchPoint* point, PlayerRecord* player, Angle direction, struct TeamRecord* team,
                               int aim, int mode);
// The turn motion for a human's turn (`button`: the aim button held).
int16_t pst_turnmotion(PlayerRecord* player, uint32_t button);
// A penalty taker's run-up to the ball.
void pst_restartapproach(PlayerRecord* player);
// The team-mate after the player in the team's list (null for none).
PlayerRecord* pst_nextteammate(PlayerRecord* player);
