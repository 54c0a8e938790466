// The computer ball carrier's decision, taken once a tick while it runs
// with the ball: shoot, cross from the wing, pass (through balls and
// clearances among them), run at goal, dribble, or turn away from the
// challenger, perhaps with a skill move.  Every random choice comes from
// the match generator in a fixed order, so linked machines decide alike.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;
struct TeamRecord;

// Intent of a skill move that knocks the ball on instead of turning.
constexpr int16_t PST_INTENT_KNOCKON = 115;

// A step or vector in whole units.
struct OnBallStep {
    int32_t length, x, z;
    Angle angle;
};

// What a decision asks the kick for.
struct OnBallKick {
    int32_t kind;                   // 1 pass or cross, 2 ground pass, 3 shot
    int32_t subKind;                // 0, 2, 6 or 7
    int32_t strength;
    PointDelta offset;              // kicker to aim
    const int32_t* aim;             // a shot's aim point (x, y, z), else null
    TeamRecord* team;
    int inOppHalf;
};

// A side's pass and shot limits by its style and first computer level.
struct OnBallLimits {
    int level;                      // 0..2
    int32_t passGood, passOk, passMin, shotBase, shotNeed;
};
void pst_onballlimits(const TeamRecord* team, OnBallLimits* out);
// Told of each clearance a computer player decides on, before its kick;
// null (the default) tells nobody.  Tools that count passes leave
// clearances out with it; the match itself never reads it.
extern void (*pst_clearancehook)(const PlayerRecord* player);
// A clearance's direction: upfield, bent away from a challenger within
// 240 of the player (one draw when it is that close).
Angle pst_clearancedir(PlayerRecord* player, PlayerRecord* challenger, Angle challengerAngle);
// The computer's kick motion for the kind (1, 2 or 3) from the ball's
// height: the kick profile's kind replaces `kind`, its motion `subKind`
// unless that is 7.
void pst_profilekick(const PlayerRecord* player, int32_t height, const PointDelta* offset, int32_t* kind,
                     int32_t* subKind);
// After a computer side's kick: a short ground pass by a player of
// position 6 in the opponents' half waits for the ball back.
void pst_noteonetwo(PlayerRecord* player, int32_t kind, int32_t distance, int inOppHalf);

// 1 when the carrier acted (a kick asked for, or a skill move started),
// 0 when it keeps the ball with the step left in the decision block.
int pst_onballdecide(PlayerRecord* player);
// Asks the player's ball action for the kick and hands the player on.
void pst_onballkick(PlayerRecord* player, OnBallKick* kick);
// Opponents in the cone toward the goal attacked (the count returned) and
// near the player; `vec` gets the vector to the goal line's centre.
int pst_countopponents(PlayerRecord* player, OnBallStep* vec, int32_t* nearCount);
// 1 when no outfield opponent is nearer the goal attacked than the player;
// `vec` gets the vector to the goal centre.
int pst_isthrough(PlayerRecord* player, OnBallStep* vec);
// 1 when the lane up the wing is free; `vec` gets it.
int pst_winglaneclear(PlayerRecord* player, OnBallStep* vec);
// The step that turns away from the challenger (nothing when `step` is
// null); may choose a skill move into the player's intent.
void pst_evade(PlayerRecord* player, PlayerRecord* challenger, int32_t distance, Angle bearing, int outnumbered,
               OnBallStep* step);
