// The goal-mouth test: whether a step of the ball's flight passes through
// one of the two goal mouths.  A pure function of its arguments (no scene
// state), so the match links it and every build gives one answer.
#pragma once
#include <cstdint>

// The pitch geometry's values the test reads, in whole units.
struct R3DGoalMouth {
    int32_t length;       // goal line to goal line
    int32_t goalWidth;    // between the posts
    int32_t goalHeight;   // under the bar
};

// 1 when the segment from `from` to `to` (x, y, z in whole units) leaves the
// pitch through the mouth at z = +length / 2, 2 through the one at
// -length / 2, else 0.  Every comparison is strict: on a post, on the bar,
// or starting or ending on the goal line is no crossing.
int R3D_goalCrossing(const R3DGoalMouth& mouth, const float* from, const float* to);
