// Locomotion: the steering block every mover carries (players, the
// referee).  Its operations land with the locomotion module.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct MotionControl;
struct SteeringBlock;

// Called after each move; non-zero when it changed x or z.
using SteerPosHook = int (*)(SteeringBlock* block, PitchPoint* position);

// steerFlags bits.
enum : uint32_t { STEER_STOPMODE = 0x1, STEER_NEGTURN = 0x2, STEER_ANGLEVALID = 0x4, STEER_PLACED = 0x8 };

// options bits.
enum : uint32_t {
    LOCO_FACEMOVE = 0x1,
    LOCO_KEEPSPEED = 0x2,
    LOCO_HALFTURN = 0x4,
    LOCO_CAP65 = 0x8,
    LOCO_CAP80 = 0x10,
    LOCO_CAP125 = 0x20,
    LOCO_WITHBALL = 0x40,
    LOCO_FORCEPOS = 0x80,
    LOCO_FORCENEG = 0x100,
    LOCO_SPRINT = 0x100000
};

struct SteeringBlock {
    MotionControl* motion;
    Fixed fx, fy, fz;               // position in 16.16
    Angle motionFacing;
    Angle motionDir;
    int32_t turnRate;               // 0..12
    int32_t x, y, z;                // position in whole units (y the height)
    uint32_t xFrac, yFrac, zFrac;
    PitchPoint headPoint;
    PitchPoint stopPoint;
    PitchPoint* target;             // headPoint or stopPoint
    uint32_t steerFlags;
    int32_t targetDist, targetDx, targetDz;
    Angle targetAngle;
    int32_t ballDist, ballDx, ballDz;
    Angle ballAngle;
    int32_t prevBallDist;
    Angle facing;
    Angle moveDir;
    int32_t turnApplied;
    Angle wantFacing;
    uint32_t octant;
    int32_t turnGap;
    uint32_t speedClass;            // 0 straight, 1 turning, 2 sharp turn
    Fixed speed, velX, velZ;        // with velAngle: a polar vector
    Angle velAngle;
    Fixed runSpeed;
    Fixed sprintSpeed;
    Fixed baseSpeed;
    Fixed ballPenalty;
    Fixed decel;
    Fixed accel;
    Fixed sprintAccel;
    Fixed accelRecip, sprintAccelRecip, decelRecip;
    uint32_t options;
    uint32_t events;
    SteerPosHook posHook;
};
