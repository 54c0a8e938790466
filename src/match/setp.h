// Set-piece taking: the aim a human shapes before a throw-in, corner, goal
// kick or free kick.  The aiming and launch values land with the set-piece
// module.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// A row of the corner clamp: the directions a corner may take.
struct CornerRange {
    int32_t min, max;
};

struct SetPieceAim {
    PlayerRecord* controlPlayer;
    Angle direction;
    int32_t curl;                   // -171..171
    Angle elevation;                // 9..57
    Fixed power;                    // 0.3..1.0
    int32_t* powerSource;           // the gesture timer a human charges with, or null
    const CornerRange* cornerRange;
};

extern SetPieceAim setpieceaim;
// 1 pass, 2 lofted, 3 shot: the last launch routine used (never reset).
extern int32_t setplastlaunchkind;

// Moves the aim of a set piece a human is taking, once a tick.
void setp_update();
