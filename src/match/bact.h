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
    BACT_PERFORMED = 0x10,
    BACT_HEADER = 0x20              // the kick's own flag (the header flag of a re-aim)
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
// Stores the motion and its contact values of an action armed by hand; 0
// when the action is already pending.
int bact_arm(BallAction* action, int motion, int contactFrame, int32_t measure, Angle facing);
// Plays the armed motion; the action then waits for its contact.
void bact_start(BallAction* action);
// Fills the player's action for a kick and chooses its motion; 1.  `point`
// may be null (the target is then the record's offset).
int bact_preparekick(PlayerRecord* player, const PointDelta* record, int launchKind, int targetMode,
                     const PitchPoint* point, int32_t power, int32_t loft, int32_t extra, int kickClass,
                     int motionClass, int flag, int32_t restriction);
// bact_preparekick with the general kick launch.
void bact_kickto(BallAction* action, const PointDelta* record, int absolute, const PitchPoint* point, int32_t power,
                 int32_t loft, int32_t extra, int kickClass, int motionClass, int flag, int32_t restriction);
// The prepare-only form: the launch values without a motion.
void bact_storekick(PlayerRecord* player, int launchKind, int targetMode, const PitchPoint* point, int32_t power,
                    int32_t loft, int32_t extra);
// At the motion's contact: 1 when the ball was kicked.
int bact_contact(BallAction* action);
// A computer kicker's target distance limited by the kick class.
void bact_limitdistance(const PlayerRecord* player, const BallAction* action, PointDelta* record);
// The facing range of the action's sector; `from` and `to` hold the default
// going in.
void bact_contactsector(const BallAction* action, Angle* from, Angle* to);

// A kick the computer may choose: class, rating, distances, loft and launch.
struct KickProfile {
    uint8_t kickClass;
    uint8_t skill;
    int32_t minDist, maxDist;
    int32_t loftBase, loftDivisor;
    int32_t launchKind;
};
extern const KickProfile kickprofiles[10];
const KickProfile* bact_chooseprofile(Angle facing, int header, int32_t height, int lob, uint32_t modeBits,
                                      int32_t dx, int32_t dz);

// True when the angles differ by more than 384 (of 1024).
bool fx_isbehind(Angle a, Angle b);
// The ball glances off the player in a random direction.
void ball_deflectrandom(PlayerRecord* player);
