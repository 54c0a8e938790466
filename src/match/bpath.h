// The predicted ball path: a ring of 180 samples, one per simulation tick,
// generated ahead whenever the ball is launched, placed or touched, and
// reached tick by tick by the ball update.  Generated tick k lives in slot
// k mod 180.  The generator lands with the ball-path module.
#pragma once
#include <cstdint>

#include "match/fx.h"

constexpr int BPATH_SLOTS = 180;
constexpr uint16_t BPATH_NOTICK = 0xFFFF;

// Sample flags.
enum : uint32_t {
    BPS_OUT = 0x10,
    BPS_GOAL = 0x20,
    BPS_BOUNCE = 0x40,
    BPS_PENAREA = 0x80,
    BPS_GOALAREA = 0x100,
    BPS_NOTRISING = 0x200,
    BPS_CROSS142 = 0x400,
    BPS_CROSS85 = 0x800,
    BPS_POST = 0x1000,
    BPS_BAR = 0x2000,
    BPS_WALL = 0x8000,
    BPS_GOALPARTS = 0xFF0000,
    BPS_INNET = 0x1000000,
    BPS_RISEEND = 0x2000000,
    BPS_ROLLING = 0x4000000,
    BPS_CROSSING = 0x8000000
};

struct BallSample {
    Fixed x, y, z;                  // ball centre; a bounce stores y = 0
    uint32_t flags;
    Fixed qw, qx, qy, qz;           // orientation
};

struct BallPath {
    BallSample samples[BPATH_SLOTS];
    int32_t head;                   // slot the ball reaches next
    int32_t lastSlot;               // -1 empty
    int32_t freeSlots;
    int32_t validCount;
    uint32_t baseTick;
    int32_t generatedTicks;
    int32_t netTimer;
    int32_t netState;               // 0 none, 1 just left the net, 2 in the net
    int32_t netPart;
    FixedPoint startPos;
    FixedPoint startVel;
    int32_t startSpin;
    FixedPoint netRestPoint;
    FixedPoint netEntryPrev;
    FixedPoint genVelocity;
    FixedPoint genPosition;
    FixedPoint genPrevPosition;
    Fixed genAbs[4];
    int32_t spin;
    uint16_t xReverseTick, zReverseTick;
    uint16_t firstBounceTick;
    uint16_t outTick;
    uint16_t goalTick;
    uint16_t boardTick;
    uint16_t woodworkTick;
    uint16_t penAreaTick, goalAreaTick;
    uint16_t rollTick;
    int16_t riseEndCount;
    int16_t landingCount;
    int16_t highCrossCount, headCrossCount;
    uint16_t riseEndList[12];
    uint16_t landingList[12];
    uint32_t flags;                 // 0x1 at rest
};
