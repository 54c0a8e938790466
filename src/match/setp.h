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

// The default direction of each kind of set piece an analogue taker starts
// with.
enum TakeKind : int32_t {
    TT_THROW_IN_POSX,
    TT_THROW_IN_NEGX,
    TT_GK_DROPKICK_NEAR,
    TT_GK_DROPKICK_FAR,
    TT_FREE_KICK_NEAR,
    TT_FREE_KICK_FAR,
    TT_CORNER_KICK_POSX_POSZ,
    TT_CORNER_KICK_NEGX_POSZ,
    TT_CORNER_KICK_NEGX_NEGZ,
    TT_CORNER_KICK_POSX_NEGZ
};
struct TakeType {
    TakeKind kind;
    Angle direction;
    const char* name;
};
extern const TakeType taketypes[10];
extern const CornerRange cornerranges[4];

// Begins the set piece for the taker standing at the ball (only while the
// phase is the restart's phase); `fire` sends the mode events.
void setp_start(PlayerRecord* taker, Angle direction, int fire);
void setp_reset();
// The mode switch command: aiming, second taker, aim spot.
void setp_cyclemode(PlayerRecord* taker);
// A human's mode-1 aiming, once a tick.
void setp_humancontrol(PlayerRecord* taker);
// Modes 2 and 3 and a computer taker: the bend and the stance.
void setp_updateaim(PlayerRecord* taker);
void setp_defaultspot(PlayerRecord* taker);
void setp_initdirection(PlayerRecord* taker);
// Launch values from the aim: the landing offset, the apex height and the
// spin.
void setp_calclaunch(PolarVector* out, int32_t* apex, int32_t* spin);
void setp_passlaunch(PolarVector* out, int32_t* apex, int32_t* spin);
void setp_loftlaunch(PolarVector* out, int32_t* apex, int32_t* spin);
void setp_shotlaunch(PolarVector* out, int32_t* apex, int32_t* spin);
int32_t setp_launchkind();
// Degrees as an Angle, rounded.
Angle setp_degrees(int32_t degrees);
