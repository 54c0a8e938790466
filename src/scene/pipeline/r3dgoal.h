// The goal-mouth test: whether a segment of the ball's flight passes
// through one of the two goal mouths.  It decides goals inside the
// simulation, so it is a pure function of its arguments (no scene state,
// no driver) and gives one answer in every build type.
//
// The sizes come from the caller's pitch geometry, so the match can link
// this test without linking the scene:
//     R3DGoalMouth mouth{pitch.length, pitch.goalWidth, pitch.goalHeight};
//     int goal = R3D_goalCrossing(mouth, previous, current);
#pragma once
#include <cstdint>

// The pitch geometry's values the test reads, in whole units.
struct R3DGoalMouth {
    int32_t length;       // goal line to goal line
    int32_t goalWidth;    // between the posts (456 in the standard geometry)
    int32_t goalHeight;   // under the bar (152)
};

// 1 when the segment from 'from' to 'to' leaves the pitch through the mouth
// at z = +length / 2, 2 through the one at -length / 2, else 0.  Every
// comparison is strict: on a post, on the bar, or starting or ending on the
// goal line is no crossing.
int R3D_goalCrossing(const R3DGoalMouth& mouth, const float* from, const float* to);
