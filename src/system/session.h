// The match session: the fixed-step clock under the frame loop, the state
// other subsystems read, the running match hash, and the computer-against-
// computer runner of the command-file road.  The match engine is reached
// only through sessionengine (matchsvc.h).
#pragma once
#include <cstdint>

// Elapsed time is counted in 1/100000 of a step: 3000 a millisecond gives
// 30 steps a second.
constexpr uint64_t SESSION_UNITS_PER_MS = 3000;
constexpr uint64_t SESSION_UNITS_PER_STEP = 100000;
// Steps pending when a period's loop starts.
constexpr int32_t SESSION_ENTRY_STEPS = 2;
// One step: 2.0 simulation ticks and 2.0 clock ticks (16.16).
constexpr int32_t SESSION_STEP_TICKS = 0x20000;
// Steps the end countdown runs after the result is recorded.
constexpr int32_t SESSION_END_STEPS = 300;

enum : int32_t {
    FRAME_PLAY = 0,
    FRAME_REPLAYPANEL = 1,
    FRAME_DRAWONLY = 2,
    FRAME_AUTOREPLAY = 3,
    FRAME_FRONTEND = 4,
};

// The fixed-step clock.  The accumulator is 64-bit and the elapsed time an
// unsigned 32-bit difference, so neither a long stall nor the counter's
// wrap overflows or runs backwards; the remainder carries over.
struct SessionTiming {
    uint32_t lastms;
    uint64_t remainder;    // below one step, in step units
    float framerate;       // frames a second of the last frame
};
// At a period's start: returns the steps pending (2).
int32_t SESSION_timingbegin(SessionTiming* t, uint32_t nowms);
// After a drawn frame: the whole steps the elapsed time adds.
int32_t SESSION_timingframe(SessionTiming* t, uint32_t nowms);

// The session state other subsystems read.
struct SessionState {
    int32_t framestate;    // FRAME_*; the in-match front end saves, sets 4, restores
    int32_t period;        // current period (0 the first half)
    uint32_t framecounter; // simulation and replay steps
    int32_t remainder;     // the step accumulator's remainder, as readers scale it
    int32_t replaymode;    // 0 live, 2 playing, 3 under the replay panel
    int32_t replayposition;  // 16.16
    int32_t replayspan;      // 16.16
    int32_t inmatch;       // 1 for the length of a match, set by every runner
    int32_t quit;          // the session's quit flag
    int32_t endcountdown;
    int32_t inputacc;      // the timer tick's accumulator
};
extern SessionState sessionstate;

inline int SESSION_inmatch() { return sessionstate.inmatch; }

// The 100 Hz timer's part: 30 input polls in every 100 ticks (at ticks 4,
// 7 and 10 of every 10).  poll is the input layer's poll; 1 when it ran.
int SESSION_tickinput(int (*poll)());
// The library timer's callback every runner adds for the match's length
// and removes on every way out: a linked game serves its own input
// (COMM_command 15), else the input layer is polled as above.
void SESSION_timertick();

// The running hash of a session: every step folds in the engine's state
// hash, the step's input word and the frame state.
struct SessionHash {
    uint64_t h;
};
void SESSION_hashbegin(SessionHash* hash);
void SESSION_hashstep(SessionHash* hash, uint64_t statehash, uint32_t input, int32_t framestate);

// The seed of a match: KESTO_SEED or the time of day, 0 under packet
// capture or replay (the packet switches).
uint32_t SESSION_seed(int packetswitches, uint32_t clockseed);

// The clock the runner reads and the pace step after each frame; the
// program binds the game clock and PACE_advance, tests a counter.
struct SessionClockHooks {
    uint32_t (*nowms)();
    void (*advance)(uint32_t ms);  // null: the clock moves by itself
    uint32_t frametime;            // ms a drawn frame advances it
};

struct SessionResult {
    int32_t score[2];
    int64_t steps;
    uint64_t hash;
    int32_t status;    // 0 played to the end, 1 quit, 3 the engine refused
};

// The command-file road, computer against computer: the engine's set-up
// with the three data images, every period stepped at 30 steps a second of
// the given clock until the match ends.
struct SessionImage {
    const void* data;
    uint64_t size;
};
SessionResult SESSION_runcpu(const SessionImage files[3], uint32_t seed, int schedulemode,
                             const SessionClockHooks& clock);
// The lines "result A-B" and "hash H".
void SESSION_printresult(const SessionResult& r);
