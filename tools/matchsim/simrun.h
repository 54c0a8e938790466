// The headless match runner: plays whole matches the way the match session
// does (init, reference points, start, schedule, then every period step by
// step) on two fixed invented sides, and reports what happened.  matchsim
// is its command line; soak programs reuse it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct SimOptions {
    uint32_t seed = 1;
    int32_t half = 3;              // minutes a half
    int32_t type = 0;              // match type
    int32_t speed = 0;
    int32_t pitch = 2;
    int32_t weather = 1;
    int32_t tie = 0;               // tie rule
    uint32_t options = 0;          // match option word
    int32_t subs = 3;              // substitutions allowed per team
    std::string data;              // the data folder ("" none)
    bool events = false;           // print every event fired
    int64_t hashEvery = 0;         // print the state hash every K steps
};

struct SimResult {
    int32_t score[2];
    int32_t winner;                // MatchState result
    int32_t endPhase;
    int32_t periods;
    int32_t goals;                 // goals logged outside a shoot-out
    int32_t restarts[6];           // kick-off, throw-in, corner, goal kick, penalty, free kick
    int64_t steps;
    uint64_t hash;
    bool stalled;                  // a period did not end within its step limit
    bool failed;                   // the set-up refused the data
};

// Plays one match; prints its lines to `out` (null: silent).
SimResult sim_playmatch(const SimOptions& options, FILE* out);
