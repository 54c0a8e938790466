// Launching the ball: the solvers that choose a launch velocity for a
// target from the flight model, and the entry points that kick, push, stop
// or drop the ball.  Every entry point ends with a path rebuild, so the
// ball then follows the float simulation; the model only aims it.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// Solver results: bit 1 a limit was applied; bit 2 (the capped solver) the
// speed asked for could not be matched within 0.5.
enum : int { LAUNCH_LIMITED = 1, LAUNCH_SPEEDMISSED = 2 };

// Points are Fixed; the velocity is written to `out`.
int ball_solvelaunch(const FixedPoint* from, const FixedPoint* to, int32_t ticks, Fixed limit, FixedPoint* out);
int ball_solvearc(const FixedPoint* from, const FixedPoint* to, int32_t spin, int32_t ticks, FixedPoint* out);
int ball_solvecapped(const FixedPoint* from, const FixedPoint* to, int32_t spin, Fixed speed, Fixed verticalLimit,
                     FixedPoint* out);
int ball_solvelob(const FixedPoint* from, const FixedPoint* to, int32_t spin, Fixed apex, int risingHit,
                  Fixed speedLimit, Fixed verticalLimit, FixedPoint* out);

// Targets in whole units; `kind` is the kick kind noted for the kicker.
void ball_launchat(PlayerRecord* kicker, const PitchPoint* target, int32_t ticks, int kind);
void ball_launcharc(PlayerRecord* kicker, const PitchPoint* target, int32_t ticks, int32_t spin, int kind);
void ball_launchlob(PlayerRecord* kicker, const PitchPoint* target, int32_t spin, int risingHit, int32_t apexHeight,
                    int kind);
void ball_launchcapped(PlayerRecord* kicker, const PitchPoint* target, Fixed speed, int32_t spin, int kind);
void ball_launchvel(PlayerRecord* kicker, const FixedPoint* velocity, int32_t spin, int32_t flag, int kind);
// Takes the velocity's part along the unit normal away, scaled by the
// restitution (plus one raw unit); the ball is not re-placed.
void ball_reflect(PlayerRecord* kicker, const FixedPoint* normal, Fixed restitution, int32_t flag);
void ball_push(PlayerRecord* kicker, Angle angle, Fixed speed);
void ball_stop();
void ball_drop();
// Where a ground launch lands: the offset along `angle`, and the apex height
// (whole units).
void ball_predictlanding(Angle angle, Fixed horizSpeed, Fixed vertSpeed, PolarVector* out, int32_t* apex);
