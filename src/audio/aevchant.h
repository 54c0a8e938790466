// The engine's chants: when the crowd starts a chant, for which side and
// how long it holds, by crowd mode; the goal-mouth rule that fades every
// chant while the ball stays in a penalty area; and the chant gap of the
// competition, written into the parameter block at each period start.
#pragma once
#include <cstdint>

enum : uint16_t {
    CHANT_FIRSTDELAY = 0,
    CHANT_AFTER = 1,
    CHANT_WAITING = 2,
    CHANT_AFTERGOAL = 3,
    CHANT_WAITINGGOAL = 4,
};

struct ChantEngine {
    uint16_t state;
    uint16_t nextSide;                 // 0 first team, 1 second, 2 generic
    uint32_t nextTick;
    uint32_t goalMouth;                // ticks the ball has been in a penalty area
    uint8_t goalMouthFired;
};
extern ChantEngine aevchant;

// The crowd mode's chant handler, each tick (mode 2 has none).
void AEV_chanttick(int mode);
// Starts a chant for the next side holding h (1/60 s), then draws the side
// after it.
void AEV_chantbegin(uint32_t hold);
// After a goal for team t (1: the second team).
void AEV_chantgoal(int team);
// The half-time chant for side 2, a timer callback started 240 ticks after
// the half-time lines: AEV_addtimer(AEV_chanthalftime, 240).
int AEV_chanthalftime();
// The gap range by competition, into the parameter block.
void AEV_chantgap();
void AEV_scenecue22();
