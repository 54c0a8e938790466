// The match engine's own records: the match state, the clock, the period
// schedule and the time-slice queue, with the phase and flag names every
// module uses.  Also the pair-cache reset, the end-of-match summary and the
// hash of the match records that pins a match's course, and the driver
// that the match session calls: init, start, schedule, periods and steps.
#pragma once
#include <cstddef>
#include <cstdint>

#include "match/fx.h"

struct ControllerRecord;
struct PlayerRecord;

// Match phases.
enum : int32_t {
    PHASE_KICKOFF = 0,
    PHASE_THROWIN = 1,
    PHASE_CORNER = 2,
    PHASE_GOALKICK = 3,
    PHASE_PENALTY = 4,
    PHASE_FREEKICK = 5,
    PHASE_SHOOTOUT = 6,
    PHASE_WHISTLES = 8,
    PHASE_OPENPLAY = 9,
    PHASE_FOUL = 10,
    PHASE_OFFSIDE = 11,
    PHASE_OPENING = 12,
    PHASE_GOAL = 13,
    PHASE_BREAK = 14,
    PHASE_DRAWN = 15,
    PHASE_WON = 16,
    PHASE_DECIDED = 17,
    PHASE_SHOOTOUTMISS = 19,
    PHASE_NEARMISS = 20,
    PHASE_SPECIAL = 21
};

// MatchState flags.
enum : uint32_t {
    MSF_PLAYHELD = 0x1,
    MSF_RESTARTHELD = 0x2,
    MSF_SUBSTITUTING = 0x4,
    MSF_CONTROLLERSCHANGED = 0x8,
    MSF_DEADBALL = 0x20,
    MSF_SKIPREQUEST = 0x40,
    MSF_SKIPWAITREQUEST = 0x80,
    MSF_SKIPWAITING = 0x100,
    MSF_FROZEN = 0x800,
    MSF_PLAYERUPDATE = 0x1000,
    MSF_SKIPBUTTON = 0x2000,
    MSF_SKIPWAITALLOWED = 0x4000,
    MSF_BOOKINGSHOWN = 0x8000,
    MSF_CONTROLTURNSKILL = 0x10000,
    MSF_SHOOTOUTSCORED = 0x20000,
    MSF_SHOOTOUTFAVOURED = 0x40000,
    MSF_SUBWAITING = 0x80000
};

// MatchClock periodFlags.
enum : int32_t {
    PERF_BALLDEAD = 0x1,
    PERF_CLOCKSTOPPED = 0x2,
    PERF_ADDEDANNOUNCED = 0x4,
    PERF_TIMEUP = 0x8,
    PERF_FULLTIME = 0x10,
    PERF_PERIODOVER = 0x20
};

// Period kinds.
enum : int32_t { PERIOD_FIRST = 0, PERIOD_SECOND = 1, PERIOD_EXTRA = 2, PERIOD_SHOOTOUT = 3, PERIOD_SPECIAL = 4 };

// Match types of the settings the match tests.
enum : int32_t { MATCHTYPE_NORMAL = 0, MATCHTYPE_TRAINING = 1, MATCHTYPE_SHOOTOUT = 3, MATCHTYPE_DECIDED = 6 };

struct MatchState {
    int32_t phase;
    int32_t restartPhase;
    int32_t endPhase;
    int32_t prevPhase;
    int32_t teamTurn;
    int32_t periodicTeam;
    int32_t avoidToggle;
    int32_t restartEnd;
    int32_t restartTeam;
    int32_t possessionTeam;
    int32_t restartStyle, restartStep;
    int32_t ownerTicks;
    int32_t ownerSlowTicks;
    int32_t controlTurnCount;
    int32_t whistles;               // 0 none, 1 two, 2 three
    int32_t result;                 // 0 or 1 the winner, 2 a draw
    uint32_t flags;
    int32_t skipSlices;
    PlayerRecord* ownGoalPlayer;
    PlayerRecord* scorer;
    PlayerRecord* restartKicker;
    PlayerRecord* subPlayer;
    PlayerRecord* shownPlayer;
    PlayerRecord* aimPlayer;
    PlayerRecord* aimTarget;
    PlayerRecord* restartHelper;
    PlayerRecord* tickPlayer;
    PlayerRecord* shootoutTaker;
    PlayerRecord* throwInTaker;
    PlayerRecord* takerInFocus;
    PitchPoint* cameraTarget;
    int32_t setPieceMode, setPieceState, setPieceCommand;
    PitchPoint setPieceSpot;
    PlayerRecord* setPieceReceiver;
    PlayerRecord* setPieceTakerA;
    PlayerRecord* setPieceTakerB;
    int32_t halfSwap;
    int32_t lastRandom;
    int32_t setPieceAimWord;
    uint8_t restartFlags[6];
    ControllerRecord* setPieceController;   // moves the aim spot, or null
};

// 27 words.
struct MatchClock {
    int32_t periodLength;           // clock seconds
    int32_t matchSeconds;
    int32_t periodSeconds;
    int32_t addedSeconds;
    int32_t clockTicks;             // 0..59
    int32_t totalTicks;             // whole simulation ticks since the start
    int32_t eventTicks;
    int32_t eventFrac;
    int32_t stepTicks;              // whole ticks of the current tick call
    Fixed tickFrac;
    int32_t stoppageTicks, stoppageGrace;
    int32_t stepClockTicks;
    Fixed clockFrac;
    int32_t countdown;
    int32_t periodWordA, periodWordB;
    int32_t periodicTicks;
    int32_t minuteTicks;
    int32_t minuteCount;
    int32_t managerWord;            // the computer manager's last run
    int32_t eventCountdown;
    int32_t restartBusyUntil;
    int32_t periodKind;
    int32_t periodIndex;
    int32_t periodFlags;
    int32_t spare;
};
static_assert(sizeof(MatchClock) == 27 * 4);

struct PeriodEntry {
    int32_t kind;
    int32_t length;                 // clock seconds
    int32_t halfSwap;
    int32_t kickoffTeam;
};
constexpr int MATCH_PERIODS = 5;

constexpr int SLICE_ENTRIES = 20;
struct SliceEntry {
    Fixed delta;                    // ticks from the previous boundary
    int32_t prev, next;             // -1 none
};
struct TimeSliceQueue {
    SliceEntry entries[SLICE_ENTRIES];
    int32_t count;
    int32_t freeHead;
    int32_t head;                   // -1 none
    Fixed carry;
};

extern MatchState matchstate;
extern MatchClock matchclock;
extern PeriodEntry periodschedule[MATCH_PERIODS];
extern TimeSliceQueue slicequeue;

// Zeroes every pair-cache entry.
void match_clearpaircache();
// Fills the match summary; the argument is not used.
void match_summarise(int result);

// A running hash of the match records.  Pointers go in as record numbers,
// never addresses, so the value is the same in every build.
struct MatchHash {
    uint64_t h;
};
void match_hashbegin(MatchHash* hash);
void match_hashbytes(MatchHash* hash, const void* data, size_t n);
void match_hashword(MatchHash* hash, uint32_t v);
void match_hashplayer(MatchHash* hash, const PlayerRecord* player);
void match_hashcontroller(MatchHash* hash, const ControllerRecord* controller);
// A point held by pointer: the ball's, a player's position, a pitch spot,
// the set-piece spot, a team's support spot, a player's steering target;
// anything else hashes as unknown.
void match_hashpointref(MatchHash* hash, const PitchPoint* point);

// The hash of every match record built so far.  The presentation's random
// generator and the last word drawn (which either generator writes) stay
// out: the sound and commentary draw as they please, and a match is the
// same match with or without them.
uint64_t match_statehash();

// A whole data file loaded into memory: the formation tables, the motion
// archive, the sequence table.
struct MatchImage {
    const void* data;
    uint64_t size;
};

// The three data files of the match session, as match_init was given them.
struct MatchFiles {
    MatchImage formations, motions, sequences;
    int32_t motionValue;
};
extern MatchFiles matchfiles;

// Two hooks the session may store; the engine never calls them.
using MatchCallback = void (*)();
extern MatchCallback matchcallbacks[2];

// Skip request bits of match_skipdeadball and match_cancelskip.
enum : int { SKIP_PLAIN = 1, SKIP_WAIT = 2 };

// Once per match session, before anything else: clamps the settings, sets
// up the pitch and the records, loads the formation tables and binds the
// motions.  0 when a data file was refused (the console says which).
int match_init(const MatchImage* formations, const MatchImage* motions, const MatchImage* sequences,
               int32_t motionValue);
// A new game from the seed.
void match_start(uint32_t seed);
// Mode 0 a normal match, 2 a shoot-out only, 3 extra time at `entry`, 4
// training, 5 the special mode; any other mode fills all five as mode 0.
void match_setschedule(int entry, int mode);
void match_startperiod(int index);
void match_resetperiod();
// One game step of dt simulation ticks and clockDt clock ticks (Fixed).
void match_step(Fixed dt, Fixed clockDt);
void match_runslices(Fixed dt, Fixed clockDt, Fixed maxDt);
// A tick boundary `ticks` whole ticks ahead: 1 queued or already there, 0
// refused.
int match_addslice(int32_t ticks);
void match_resetslices();
void match_tick(Fixed dt, Fixed clockDt);
void match_setphase(int32_t phase, int team);
void match_skipdeadball(int bits);
void match_cancelskip(int bits);
void match_setcallbacks(MatchCallback first, MatchCallback second);
