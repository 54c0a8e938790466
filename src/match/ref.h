// The referee: the situation machine that stops and restarts play, its
// queue, the referee's own motion and steering, the last offence and the
// penalty shoot-out tally.  The entries and situations land with the
// referee module.
#pragma once
#include <cstdint>

#include "match/fx.h"
#include "match/loco.h"
#include "match/seq.h"

struct ControllerRecord;
struct PlayerRecord;

constexpr int SIT_QUEUE = 5;
constexpr int SIT_COUNT = 17;       // handler slots; slot 0 empty

// The referee entry: (situation code, team).
using RefEntryFn = void (*)(int code, int team);
using SituationFn = void (*)();

struct SituationQueue {
    int32_t head;                   // entry of the current situation
    int32_t tail;                   // next free entry
    int32_t entries[SIT_QUEUE];     // situations 1..16; 0 none
};

struct SituationState {
    uint32_t refereeMode;           // 0 normal, 1 training, 2 shoot-out, 3 special
    SituationFn handler;
    uint32_t situation;             // 1..16, 0 none
    uint32_t step;
    uint32_t refUpdateLook, refUpdateSpeed;
    uint32_t waitEvent;
    uint32_t ticks;
    uint32_t flags;                 // bit 0: situation 4 sets the restart phase again
    MotionControl refMotion;
    SteeringBlock refSteer;
};

// Offence kinds.
enum : uint32_t {
    FOUL_NONE = 0,
    FOUL_YELLOWCHANCE = 1,
    FOUL_BAD = 2,
    FOUL_OFFSIDE = 3,
    FOUL_SENDINGOFF = 4,
    FOUL_BOOKING = 5,
    FOUL_NOCARD = 6
};

struct FoulRecord {
    uint32_t kind;
    uint32_t card;                  // 0 none, 1 yellow, 2 red
    PitchPoint spot;
    uint32_t inBox;                 // 1: a penalty
    PlayerRecord* offender;
    PlayerRecord* victim;
    PlayerRecord* injured;
    uint32_t severity;              // 0 no roll, 1 light, 2 hard, 3 injuring
    uint32_t cardRange;             // 100, or 50 after an injuring tackle
    ControllerRecord* offenderController;
    ControllerRecord* victimController;
};

// marks[][] values.
enum : uint32_t { SHOT_NONE = 0, SHOT_MISSED = 1, SHOT_SCORED = 2, SHOT_TOCOME = 3 };
// ShootoutRecord flags.
enum : uint32_t { SHOOT_NEXTTEAM = 0x1, SHOOT_WINSIFSCORES = 0x2, SHOOT_LOSESIFMISSES = 0x4, SHOOT_DECIDED = 0x20 };

struct ShootoutRecord {
    uint32_t marks[2][5];
    const char* takerName[2][5];    // surnames in the players' views
    uint32_t scored[2];
    int32_t kicksLeft[2];
    uint32_t takerIndex[2];
    uint32_t kickNumber;
    uint32_t firstTeam;
    uint32_t flags;
};

// Per team, the player list indices in kicking order.
struct ShootoutOrder {
    uint8_t order[2][11];
};

extern SituationQueue situationqueue;
extern SituationState situationstate;
extern RefEntryFn refentry;
extern FoulRecord foulrecord;
extern ShootoutRecord shootoutrecord;
extern ShootoutOrder shootoutorder;

// Writes the ball's restart spot and zone for a restart kind.
void ref_restartspot(int kind);
