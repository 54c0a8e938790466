// The goal frame, the nets, the walls of a walled pitch and the advertising
// boards, as the path generator meets them: one collision driver run on
// every generated step.  It marks the sample (height crossings, bounce,
// areas, leaving the field), resolves post, bar, net, wall and board
// contacts, and decides the tick at which the ball enters a goal.  Both
// goals are handled through absolute values of x and z.
#pragma once
#include <cstddef>
#include <cstdint>

#include "match/fx.h"

struct BallPath;
struct BallSample;
struct MatchBall;

// The boundary test: a fraction 0..1.0 of the step where it meets the
// boundary, with the normal there, or -1.
using GoalBoundaryFn = Fixed (*)(const FixedPoint* prev, const FixedPoint* cur, FixedPoint* normal);

// The back net's four depths (Fixed, from the goal line's z outward).
struct GoalNet {
    Fixed backOuterBottom, backInnerBottom, backInnerTop, backOuterTop;
};
extern GoalNet goalnet;

// Contact kinds.
enum : int {
    GOALK_NONE = 0,
    GOALK_POST = 1,
    GOALK_BAR = 2,
    GOALK_SIDEWALL = 3,
    GOALK_ENDWALL = 4,
    GOALK_ROOFIN = 5,
    GOALK_SIDEIN = 6,
    GOALK_BACKIN = 7,
    GOALK_ROOFOUT = 8,
    GOALK_SIDEOUT = 9,
    GOALK_BACKOUT = 10
};

// Forgets the driver's state between steps (each match starts clean).
void goal_reset();
// The driver's state carried between steps, as bytes: the path generator
// compares it to tell a ball that no longer changes.
const void* goal_driverstate(size_t* size);
// Puts back a record goal_driverstate gave (its size).
void goal_setdriverstate(const void* state);
void bphys_goalcollide(MatchBall* ball, BallPath* path, BallSample* sample);
void goal_setboundary(GoalBoundaryFn callback);
Fixed goal_boardstest(const FixedPoint* prev, const FixedPoint* cur, FixedPoint* normal);
// The kind of the boundary's last contact: 1 boards, 2 stand.
int goal_boundarykind();
void goal_initnet();

// Contact tests: 1 when the step from prev to cur meets the surface at a
// fraction 0 <= t < *best (which becomes t).  With `check` 0 the plane tests
// only ask whether the plane is crossed.
int goal_posttest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best);
int goal_bartest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best);
int goal_backtest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check);
int goal_sideinnertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check);
int goal_roofinnertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check);
int goal_roofoutertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check);
int goal_sideoutertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check);
// First meeting of the segment from 0 along (dx, dz) with the circle of
// squared radius r2 (whole units) around (cx, cz): 1 and the fraction.
int goal_circlehit(Fixed cx, Fixed cz, Fixed dx, Fixed dz, int32_t r2, Fixed* t);
void goal_reflect(BallPath* path, const FixedPoint* normal, Fixed restitution);
void goal_respond(MatchBall* ball, BallPath* path, BallSample* sample, int kind, const FixedPoint* impact);
void goal_netstep(BallPath* path);
void goal_netdamp(BallPath* path);
void goal_entered(BallPath* path, BallSample* sample);
