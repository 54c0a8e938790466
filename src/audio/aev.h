// The audio event engine: from the match's records and the calls the match
// makes into it, it decides what is heard (effect samples, crowd, chants,
// commentary).  It never calls the sound library: everything it makes
// audible goes through the host's callback table, which the game's sound
// set-up fills before each match.  With every callback at its default the
// engine runs silently and otherwise unchanged.
//
// Per match: callbacks installed, AEV_load, AEV_reset, the pre-match
// commentary, AEV_matchstart, then for each period AEV_periodstart and a
// run of AEV_tick, and at the end AEV_free.  Time is the match clock's tick
// counter (60 a second at normal speed); random draws come only from the
// presentation generator.
#pragma once
#include <cstdint>

#include "audio/aevparams.h"
#include "audio/aevtable.h"

struct PlayerRecord;

// The host's table: four memory and file slots, then sound and speech slots
// 0..17.  Times crossing it are in 1/60 s, levels and volumes in percent.
struct AudioHostCallbacks {
    int (*free)(void* block);
    // Stores the block's address (0 when none) through 'out'.
    int (*reserve)(const char* name, void** out, int32_t size);
    // Reads at most 'size' bytes of the named file into 'buffer'; the
    // file's whole length, 0 when it cannot be read.
    int32_t (*loadfile)(const char* name, void* buffer, int32_t size);
    const void* (*info)();

    void (*playsample)(int id, int volume);                                  // 0
    void (*playpatch)(int bank, int id, int pan, int volume);                // 1: bank 0 game, 1 players; pan -100..100
    void (*crowdevent)(int type, int level);                                 // 2
    void (*crowdstart)(int level);                                           // 3
    void (*crowdlevel)(int level);                                           // 4
    void (*chantstart)(int side, int fadein, int fadeout, int hold, int volume);   // 5
    void (*chantfade)(int time);                                             // 6
    void (*crowdsample)(int level);                                          // 7: a random crowd sample
    void (*unused8)();                                                       // 8
    void (*speechducking)(int fadedown, int duck, int boost, int fadeup);    // 9
    int (*sayname)(int player, int mode);                                    // 10
    int (*unused11)();                                                       // 11
    int (*eventsamples)(int event);                                          // 12: recorded variants, 0 none
    int (*playeventfor)(int player, int team, int event, int variant, int mode);   // 13
    int (*playevent)(int event, int variant, int mode);                      // 14
    void (*prematchtail)();                                                  // 15
    void (*setoption)(int index, int value);                                 // 16
    int (*getoption)(int index);                                             // 17
};
extern AudioHostCallbacks aevhost;

// What the engine's defaults give back (the version text of the info slot).
extern const char AEV_VERSION[];

// The setters.  Each takes the slots of its group from 'given' (null
// entries mean "keep the default"); the sound and speech groups drop the
// slots a training match (type 1) or a shoot-out (type 3) must not use.
void AEV_setmemoryhooks(const AudioHostCallbacks& given);
void AEV_setsoundhooks(const AudioHostCallbacks& given);     // slots 0..9
void AEV_setspeechhooks(const AudioHostCallbacks& given);    // slots 10..15
void AEV_setoptionsetter(void (*f)(int index, int value));   // slot 16
void AEV_setoptiongetter(int (*f)(int index));               // slot 17
// Every slot back to its default (tests, and a host going away).
void AEV_resethooks();
// Whether the host gave both option slots (16 and 17).
bool AEV_optionhooks();

// Per-event speech bookkeeping.
struct SpeechEventState {
    uint32_t lastTick;
    uint8_t timesSaid;                 // counts to 255 and stays
};

struct SpeechQueueEntry {
    uint16_t event;
    uint16_t followup;                 // AEV_NOFOLLOWUP: none
    PlayerRecord* player;              // null: no player
};

constexpr uint16_t AEV_NOFOLLOWUP = 0x8000;
constexpr uint16_t AEV_NOLINE = 0xFFFF;
constexpr int AEV_QUEUE = 20;
constexpr int AEV_TIMERS = 5;
constexpr int AEV_SAMPLES = 53;         // effect samples 0..52 the engine plays
constexpr int AEV_REACTIONS = 16;

// A timer's callback answers non-zero when it is done; zero runs it again
// after another full delay.
using AevTimerFn = int (*)();
struct EngineTimer {
    EngineTimer* next;
    EngineTimer* prev;
    uint32_t start;
    uint32_t delay;
    AevTimerFn callback;
};

struct HeldLine {
    uint16_t event;                    // AEV_NOLINE: empty
    PlayerRecord* player;
};

// The engine's state.  Fields marked (crowd) and (commentary) belong to the
// crowd and commentary parts of the engine; the core reads them.
struct AevState {
    // Working tables from the host's reserve slot (null: absent).
    uint32_t* sfxTable;                // tick each effect sample last played
    uint32_t* crowdTable;              // tick each crowd reaction type last fired
    EngineTimer* timers;
    EngineTimer** freeTimers;          // stack: a null at the bottom, then up to five
    SpeechEventState* events;
    SpeechQueueEntry* queue;
    uint8_t* order;                    // queue entries by times said, ascending
    uint8_t* sampleTable;              // sized by the largest variant count; not used
    int32_t freeTop;                   // index of the top of the free stack
    EngineTimer* active;               // head of the running timers
    int32_t queueCount;

    // Ball and period.
    uint8_t ballZone;                  // 0..7: 2 x depth band, plus 1 when wide
    int32_t zoneWidth;                 // half of the pitch's half-width
    int32_t zoneLength;                // half of its half-length
    uint16_t periodQuarter, periodHalf, periodThreeQuarters;
    uint16_t periodStage;
    uint32_t highestBall;              // since the last bounce sound
    uint32_t looseTicks;
    PlayerRecord* owner;               // the current ball owner
    uint32_t ownerTicks;               // the owner's dribble time (commentary)
    uint32_t weatherCommentGap;        // (commentary)

    // Speech.
    uint16_t lastEvent;                // AEV_NOLINE: none
    uint32_t lastLineTick;
    HeldLine held[2];
    uint8_t hold;
    uint8_t release;
    uint8_t emphasis;                  // (commentary) set by goal and foul comments and the match end
    uint8_t scorelinePending;          // (commentary)
    uint8_t shotPending;               // (commentary)
    uint8_t skipFirstTeam;             // (commentary) a two-team line leaves the first name out
    int32_t crowdLevel;                // (crowd) the crowd level now, percent

    // Effects.
    int32_t laterSample;               // the sample AEV_playcrowdsamplelater plays
    int32_t rainCount;                 // weather 2: ticks to the next rain sample
    int32_t thunderCount;              // ... and to the next thunder
};
extern AevState aev;
// The parameter block in force.
extern AudioEventParams aevparams;

// The match tick counter.
uint32_t AEV_now();
// The match type of the settings.
int32_t AEV_matchtype();

void AEV_load();
void AEV_free();
void AEV_reset();
void AEV_matchstart();
void AEV_periodstart();
void AEV_tick();

// Starts a timer (nothing when five run or the timer tables are absent).
void AEV_addtimer(AevTimerFn callback, uint32_t delay);

void AEV_setnametestbed();
int AEV_nametestbed();

// Forgets the engine's state and parameters without freeing anything (the
// name test-bed flag stays; tests).
void AEV_clear();
