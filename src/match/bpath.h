// The predicted ball path: a ring of 180 samples, one per simulation tick,
// generated ahead whenever the ball is launched, placed or touched, and
// reached tick by tick by the ball update.  Generated tick k lives in slot
// k mod 180.  Every launch, placement or touch rebuilds it; the ball update
// tops it up and reaches the next samples, and every query of where the
// ball will be reads it, so the AI plans with the very flight the ball
// follows.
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

struct MatchBall;

// Path flags.
enum : uint32_t { BPATH_ATREST = 0x1 };

// New prediction from the ball's position with the velocity and spin; the
// count is not used (the whole ring is filled).
void bpath_rebuild(BallPath* path, Fixed vx, Fixed vy, Fixed vz, int32_t spin, int count);
// Fills every free slot of the ring.
void bpath_generate(MatchBall* ball, BallPath* path, int count);
// n samples of a carried ball moving straight to its carry point.
void bpath_carry(MatchBall* ball, BallPath* path, int n);
// The ball reaches the next n samples.
void bpath_advance(MatchBall* ball, int n);
// Ticks from now + 1 of the sample in `slot`, or -1.
int bpath_offsetof(const BallPath* path, int slot);
// Slot of the sample n ticks ahead, or -1.
int bpath_slot(const BallPath* path, int n);
// A generated tick's sample: 1 with its position (whole, or Fixed), its
// ticks from now and its flags; 0 for a tick already reached or none.
int bpath_sample(int tick, PitchPoint* out, int32_t* dt, uint32_t* flags);
int bpath_samplefx(int tick, FixedPoint* out, int32_t* dt, uint32_t* flags);
// Predicted position (whole), velocity and apex height n ticks ahead: 2, or
// 0 when not predicted.  With allowGenerate the ring may be topped up.
int bpath_posat(int n, int allowGenerate, PitchPoint* out);
int bpath_velat(int n, int allowGenerate, FixedPoint* out);
int bpath_apexat(int n, int allowGenerate, Fixed* out);
// The same for the AI: a ball placed on the ground and not yet updated
// answers only for the ticks generated so far.
int bpath_pos(int n, int allowGenerate, PitchPoint* out);
int bpath_vel(int n, int allowGenerate, FixedPoint* out);
int bpath_vertical(int n, int allowGenerate, Fixed* out);
// The goal-in-window test: the predicted goal lies within the samples
// still ahead.
int bpath_goalinwindow(const MatchBall* ball);
// The first element above value, or -1.
int fx_firstabove(const int16_t* list, int count, int value);
