// Ball actions: the kick a player is about to make, kept from the decision
// until the foot or head meets the ball.  The operations land with the
// ball-action module.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// flags bits.
enum : uint32_t {
    BACT_CONTACTBEFOREEND = 0x1,
    BACT_NEGSIDE = 0x2,
    BACT_PENDING = 0x4,
    BACT_PREPARED = 0x8,
    BACT_PERFORMED = 0x10
};

// launchKind values.
enum : int32_t {
    LAUNCH_PASS = 0,
    LAUNCH_FREE = 1,
    LAUNCH_GROUND = 2,
    LAUNCH_ARC = 3,
    LAUNCH_LOB = 4,
    LAUNCH_CAPPED = 5,
    LAUNCH_GENERAL = 6
};

constexpr int32_t BACT_NOAIM = -99999;

struct BallAction {
    PlayerRecord* player;           // the owner of the record
    PlayerRecord* receiver;
    PointDelta targetRec;           // {distance, dx, dz, angle} from the kick point
    int32_t launchKind;
    int32_t targetMode;             // 1: target is absolute
    PitchPoint target;
    int32_t power;
    int32_t loft;
    int32_t extra;
    int32_t deferredKind;           // -1 none
    int32_t storedAim;              // BACT_NOAIM none
    int16_t motion;                 // sequence id of the kick
    int32_t restriction;
    int32_t measure;
    int32_t angleOffset;
    int16_t motionFacing;
    int16_t contactFrame;           // negative: none
    uint8_t kickClass;
    uint8_t sector;                 // 0..3, 4 none
    uint32_t flags;
};

// Clears the record and names its player.
void bact_init(BallAction* action, PlayerRecord* player);
// Drops a pending action.
void bact_cancel(BallAction* action);
