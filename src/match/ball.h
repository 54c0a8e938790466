// The one ball of a match: position, velocity, possession history, the
// predicted path and what the prediction says.  Written only by the match;
// read by the scene, the replay and the commentary.  The ball never runs
// physics of its own: every tick it reaches the next samples of its
// predicted path.
#pragma once
#include <cstdint>

#include "match/bpath.h"
#include "match/fx.h"

struct PlayerRecord;

// MatchBall flags.
enum : uint32_t {
    BALL_OUTOFPLAY = 0x1,
    BALL_PLACED = 0x2,
    BALL_SHOTONGOAL = 0x4,
    BALL_REBOUNDED = 0x8,
    BALL_CONTROLLED = 0x10,
    BALL_CARRIED = 0x20,
    BALL_LANDINGFIXED = 0x40,
    BALL_OUTAFTERGOAL = 0x80
};

constexpr int32_t BALL_RADIUS = 9;

struct MatchBall {
    int32_t spin;
    int32_t landingOffset[3];       // {octagonal distance, dx, dz} to the first bounce
    FixedPoint velocity;
    Fixed horizSpeed;
    int32_t velocityHoldTicks;
    PlayerRecord* lastKicker;
    int32_t bounceHeight;
    int32_t flightTicks;
    int32_t ticksSinceLaunch;
    int32_t highCrossTick;
    int32_t headCrossTick;
    FixedPoint lastUpdatePosFx;
    uint32_t pathGeneration;
    BallPath path;
    int32_t recentCount;
    PitchPoint recentPositions[6];
    PitchPoint position;
    PitchPoint prevPosition;
    PitchPoint placePoint;
    PitchPoint landingPoint;
    PitchPoint exitPoint;
    PitchPoint highCrossPoint;
    PitchPoint headCrossPoint;
    PitchPoint restartSpot;
    PitchPoint lastPosition;
    PlayerRecord* lastKickerOfTeam[2];
    PlayerRecord* prevKickerOfTeam[2];
    int32_t zone;                   // the zone routine's pair: seen from the -z end,
    int32_t zoneOther;              // and from the +z end (298 - zone)
    int32_t restartZone[2];         // the same pair for the next restart spot
    int32_t timedZone;
    int32_t ticksInZone;
    int32_t radius;
    Fixed orientation[4];           // w, x, y, z
    int32_t bounceTicks;
    uint32_t sampleFlags;
    uint32_t possessionTick;
    int32_t goalContact;            // 0 none, 1 frame or net, 2 in the net
    int32_t goalPart;
    FixedPoint positionFx;
    FixedPoint prevPositionFx;
    FixedPoint savedVelocity;
    PlayerRecord* dribbler;
    PitchPoint carryPoint;
    int32_t launchFlag;
    int32_t kickKind;
    uint32_t flags;
    PlayerRecord* owner;            // null: a free ball
    PlayerRecord* prevOwner;
    PlayerRecord* prevPrevOwner;
};

extern MatchBall matchball;

// Before every match: possession cleared, the boundary test installed, the
// flight state, kick powers, ground model and flight tables set up.
void ball_reset();
// At every period start.
void ball_startperiod();
// Puts the ball at rest at the point (whole units, or Fixed with isFixed).
void ball_place(const PitchPoint* point, int keepDribbler, int isFixed);
void ball_setcontrolled(int on);
// Gives the ball to `player` (never null); bit 0 of `control` is close
// control.
void ball_setowner(PlayerRecord* player, int control);
// Frees the ball when `player` owns it.
void ball_clearowner(PlayerRecord* player);
// Moves the ball with its dribbling owner during that owner's update.
void ball_carryto(const PitchPoint* point);
// Notes `player` as the kicker of a launch of kick kind `kind`.
void ball_notekick(PlayerRecord* player, int kind);
// Once per match tick.
void ball_update();
void ball_getrotation(Fixed out[4]);
