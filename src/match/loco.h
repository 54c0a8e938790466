// Locomotion: the steering block every mover carries (players, the
// referee, scene actors).  State handlers pick a target, a wanted facing and
// option bits; the per-tick update turns, speeds up or slows down and moves
// the body.  Two modes, by bit 0x8 of the owner's motion control flags: in
// steered mode the block moves itself from speed and direction, in
// motion-driven mode the animation's root has already moved it and the block
// reads speed and direction back.
#pragma once
#include <cstddef>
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

// events bits: the three above and 0x1 are copies of the options.
enum : uint32_t { LOCOE_FACEMOVE = 0x1, LOCOE_TURNLIMITED = 0x2, LOCOE_ARRIVED = 0x4 };
constexpr uint32_t LOCO_EVENTCOPY = 0x5010009;

// Speeds of 0.3 units a tick: below the first a mover counts as standing,
// from the second on as moving.
constexpr Fixed LOCO_STILL = 19660;
constexpr Fixed LOCO_MOVING = 19661;
// Height of a standing body's motion root.
constexpr Fixed LOCO_ROOTHEIGHT = 80 << 16;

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

static_assert(offsetof(SteeringBlock, y) == offsetof(SteeringBlock, x) + 4 &&
              offsetof(SteeringBlock, z) == offsetof(SteeringBlock, x) + 8);
static_assert(offsetof(SteeringBlock, fy) == offsetof(SteeringBlock, fx) + 4 &&
              offsetof(SteeringBlock, fz) == offsetof(SteeringBlock, fx) + 8);

// The mover's position (x, y, z in whole units) as a point; the match hands
// this address around wherever a player's position is meant.
inline PitchPoint* loco_pos(SteeringBlock* block) { return reinterpret_cast<PitchPoint*>(&block->x); }
inline const PitchPoint* loco_pos(const SteeringBlock* block)
{
    return reinterpret_cast<const PitchPoint*>(&block->x);
}

// Clears the block and sets it up standing at `point` (whole units).
void loco_init(SteeringBlock* block, MotionControl* motion, const PitchPoint* point);
// Steer towards the point, slowing down near it and halting within 8 units.
void loco_headto(SteeringBlock* block, const PitchPoint* point);
// Run at full speed to the point and stop on it.  1 when already within 8
// units of a new stop point; 0 for the stop point already set.
int loco_stopat(SteeringBlock* block, const PitchPoint* point);
// Moves the mover at once.
void loco_setpos(SteeringBlock* block, const PitchPoint* point);
// Places the mover standing (at the point when given), facing the face point
// when given.
void loco_place(SteeringBlock* block, const PitchPoint* point, const PitchPoint* facePoint);
// The angle towards the target, or the facing when within 8 units of it.
Angle loco_targetangle(SteeringBlock* block);
// 1 when the body faces the ball within 86 angle units.
int loco_facesball(const SteeringBlock* block);
// 1 when the facing has finished its turn towards what it was asked for.
int loco_turned(const SteeringBlock* block);
void loco_facedir(SteeringBlock* block, int32_t dx, int32_t dz);
void loco_facepoint(SteeringBlock* block, const PitchPoint* point);
// Whole units the mover can cover in `ticks` ticks heading along `angle`.
int32_t loco_reachdist(const SteeringBlock* block, Fixed speedLimit, Angle angle, int32_t ticks, int sprint,
                       int straight);
// One step of `dt` whole ticks.
void loco_update(SteeringBlock* block, int32_t dt);
