// The player action state machine: every player's state, the operations
// that change it and the per-player helpers (speeds from ratings, offside,
// placement) the match shares.
#pragma once
#include <cstdint>

#include "match/fx.h"
#include "match/pstbody.h"
#include "match/pstoffside.h"
#include "match/pstplay.h"
#include "match/pstpos.h"
#include "match/pstspeed.h"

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

// Groups of the state ids: group << 7 | index.
constexpr int PST_GROUPS = 8;
constexpr uint32_t PST_MAXINDEX = 128;
// Bit 0 of a state's flag byte: the think step may replace the state.
constexpr uint8_t PST_CANINTERRUPT = 0x1;

using PlayerStateFn = void (*)(PlayerRecord* player);

// The handler of a state id (null for an id without one or out of range)
// and its flag byte.
PlayerStateFn pst_handler(uint32_t id);
uint8_t pst_stateflags(uint32_t id);

// The computer ball carrier's decision block, one for the match.
struct OnBallDecision {
    int32_t stepLength, stepX, stepZ, stepAngle;
    int32_t style;                  // 0..3, drawn at each reset
    int32_t dribbleCount;
};
extern OnBallDecision onballdecision;

// The reciprocals 1/i in 16.16 for i 0..179 (entry 0 is 0).
constexpr int PST_RECIPROCALS = 180;
extern Fixed pstreciprocals[PST_RECIPROCALS];

// Back to the idle state: 0 for an outfield player, 512 for the keeper.
void pst_reset(PlayerRecord* player);

// The handlers of the think, control and fall states.
void pst_humancontrol(PlayerRecord* player);    // 0
void pst_resume(PlayerRecord* player);          // 1
void pst_defendzone(PlayerRecord* player);      // 2
void pst_attackzone(PlayerRecord* player);      // 3
void pst_think(PlayerRecord* player);           // 4
void pst_wait(PlayerRecord* player);            // 5
void pst_state128(PlayerRecord* player);
void pst_state129(PlayerRecord* player);
void pst_state130(PlayerRecord* player);
void pst_state131(PlayerRecord* player);
void pst_state132(PlayerRecord* player);
void pst_state133(PlayerRecord* player);
void pst_state134(PlayerRecord* player);
// The point a human-controlled player is steered to this tick.
void pst_humantarget(PlayerRecord* player, PitchPoint* out);
// A blocking point between the ball carrier and the defender's goal in
// out; 1 when the defender should stop there and sprint.
int pst_blockpath(PlayerRecord* defender, PlayerRecord* carrier, const PitchPoint* in, PitchPoint* out);

// The ball against the player's body; 1 when the free ball hit it.
int pst_bodycontact(PlayerRecord* player, int mode);

// Role argument of a placement at a given point.
constexpr int PST_ROLEATPOINT = 8;

// Changes the player's state; `runNow` runs the new handler once, `force`
// re-enters the current state.
void pst_set(PlayerRecord* player, uint32_t id, int runNow, int force, uint32_t argA, uint32_t argB);
// Puts the player at the point (its role position for `role` when null),
// standing and facing the ball, in its idle state.
void pst_placeplayer(PlayerRecord* player, const PitchPoint* point, int role);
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
// The team's think step of a tick of `dt` whole ticks: the players' state
// clocks and think delays, and the off-ball choice of those free to take it.
void pst_thinkstep(struct TeamRecord* team, uint32_t dt);

// The restart flag word the kick launch reads and clears.
void pst_setrestartflag(int32_t value);
int32_t pst_getrestartflag();
// Re-aims a pending header or volley at the team's support at contact.
void pst_passatcontact(PlayerRecord* player);
// The team-mate the kicker finds searching along `direction` from `from`
// (null for none).
PlayerRecord* pst_searchdirection(PlayerRecord* kicker, const PitchPoint* from, Angle direction, int mode);

// What a human's commands ask of the player AI.
// The turn motion for a human's turn (`button`: the aim button held).
int16_t pst_turnmotion(PlayerRecord* player, uint32_t button);
// The skill move a computer carrier tries on its challenger (the bearings
// relative to the carrier's facing and the challenger's to the carrier's
// motion): the intent code, -1 for none.
int16_t pst_skillmove(PlayerRecord* player, PlayerRecord* challenger, int32_t distance, Angle bearing,
                      Angle challengerTurn);
// A penalty taker's run-up to the ball.
void pst_restartapproach(PlayerRecord* player);
// The team-mate after the player in the team's list (null for none).
PlayerRecord* pst_nextteammate(PlayerRecord* player);
// 1 when the holder's skill move beats the tackler's contact move.
int pst_skillbeatstackle(const PlayerRecord* holder, const PlayerRecord* tackler);
