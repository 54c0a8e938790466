// The referee: the situation machine that stops and restarts play, its
// queue, the referee's own motion and steering, the last offence and the
// penalty shoot-out tally.  Everything that interrupts open play calls the
// installed referee entry with a code and a team; the entry lays out a
// short queue of situations, each a small step machine run once a tick.
// Also the match clock, the period ends and results, and the shoot-out.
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

// The side that wins on the score, first-leg goals counted in two-leg ties:
// 0 home, 1 away, 2 neither.
int ref_finalresult();

extern SituationQueue situationqueue;
extern SituationState situationstate;
extern RefEntryFn refentry;
extern FoulRecord foulrecord;
extern ShootoutRecord shootoutrecord;
extern ShootoutOrder shootoutorder;

// Referee codes.
enum : int {
    REF_PERIODSTART = 0,
    REF_THROWIN = 1,
    REF_CORNER = 2,
    REF_GOALKICK = 3,
    REF_KEEPERBALL = 4,
    REF_GOAL = 6,
    REF_FOUL = 7,
    REF_OFFSIDE = 8,
    REF_TIMEUP = 9,
    REF_RESUME = 11,
    REF_DRILLOVER = 14,
    REF_NEARMISS = 16
};

// Situations.
enum : uint32_t {
    SIT_HALFTIME = 1,
    SIT_FULLTIME = 2,
    SIT_PREKICKOFF = 3,
    SIT_RESTART = 4,
    SIT_FOUL = 5,
    SIT_OFFSIDE = 6,
    SIT_GOAL = 7,
    SIT_SHOOTOUTMISS = 8,
    SIT_PERIODOVER = 9,
    SIT_DRILLOVER = 11,
    SIT_PENALTYFLIGHT = 12,
    SIT_NEARMISS = 15,
    SIT_SPECIALEND = 16
};

// Referee modes.
enum : uint32_t { REFMODE_NORMAL = 0, REFMODE_TRAINING = 1, REFMODE_SHOOTOUT = 2, REFMODE_SPECIAL = 3 };

// The situation handlers by number; null for none.
extern const SituationFn situationtable[SIT_COUNT];

// Queue operations.
void ref_queuereset();
void ref_queue(uint32_t situation);
// The waiting situation becomes current (none: idle); `run` calls its
// handler at once.
void ref_advance(int run);

void ref_init();
void ref_reset();
void ref_startperiod(int32_t periodKind);
void ref_update();
int ref_isfoulstate();
// The entries.
void ref_normal(int code, int team);
void ref_shootout(int code, int team);
void ref_special(int code, int team);
// Sends the referee to the stance of a restart or phase kind.
void ref_moveto(int kind);

// Out of play: decides what the crossing was and calls the entry.
void ref_outofplay();
// Writes the ball's restart spot and zone for a restart kind.
void ref_restartspot(int kind);

// The clock step of a normal match, once a tick.
void ref_clockstep();
int ref_playon();
int ref_outcome(uint32_t goals0, uint32_t goals1);
int ref_finalresult();
void ref_decideend();
void ref_setend(int32_t whistles, int32_t endPhase, int32_t result);

void ref_shootoutorder(int team);
int ref_shootoutkick(int scored);

// The situations.
void ref_sithalftime();
void ref_sitfulltime();
void ref_sitprekickoff();
void ref_sitrestart();
void ref_sitoffside();
void ref_sitgoal();
void ref_sitshootoutmiss();
void ref_sitperiodover();
void ref_sitpenaltyflight();
void ref_sitnearmiss();
void ref_sitspecialend();

// Fouls and cards: the whistle decision and the foul situation.
int ref_judgefoul();
// Records an offence of `kind` by the offender on the victim (either may be
// null) at the spot (null: the victim's position, else the offender's);
// `tackleRoll` asks for the severity roll.
void ref_callfoul(int kind, PlayerRecord* offender, PlayerRecord* victim, const PitchPoint* spot, int tackleRoll);
void ref_sitfoul();

// The substitution batch flag: 1 until a batch of substitutions starts, so
// event 12 fires once a batch.
void ref_setsubbatch(int on);
int ref_subbatch();
