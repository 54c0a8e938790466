// The soak: computer-against-computer matches over a range of seeds, one
// line of figures a match, and the checks a whole set of them must pass.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "simrun.h"

// One match of the soak as it was played.
struct SoakMatch {
    uint32_t seed;
    int32_t teams[2];       // database ids, 0 for the invented sides
    SimResult result;
    double stepsPerSecond;
};

// Thresholds of the long form (two halves of 5 minutes); per-match counts
// scale with the half length.
struct SoakLimits {
    int32_t half = 5;
    int32_t minPasses = 20;          // completed passes a match, at 5-minute halves
    double minMeanGoals = 0.5, maxMeanGoals = 8.0;
    int32_t maxGoals = 20;
    int32_t maxSpell = 600;          // ticks in one state the think step may not replace
    int32_t maxShootoutSpell = 2400; // a shoot-out kicker's and his keeper's: the referee's placement wait
};

// The seeds of "A-B,C,...": ranges and single seeds in the order given, at
// most SOAK_MAXSEEDS in all; false for anything else.
constexpr size_t SOAK_MAXSEEDS = 100000;
bool soak_seeds(const char* text, std::vector<uint32_t>* out);
// The sides of a soak seed: two different teams of the sample set's top
// division (ids 1 to 20), or the invented sides without a database.
void soak_teams(uint32_t seed, bool database, int32_t out[2]);
// The match's line of figures.
void soak_print(FILE* out, const SoakMatch& m);
// What the soak counts as a completed pass, said once before the figures.
extern const char* const SOAK_PASSDEFINITION;
// The set's totals in a few lines: goals, completed passes, shots, saves,
// restarts by kind and the longest held spell.
void soak_summary(FILE* out, const std::vector<SoakMatch>& set);
// The set's football figures a match, as a statistician gives a league's:
// goals, attempts on goal and how they ended, passes and their completion,
// the possession of the side with more of the ball, offsides, fouls, cards
// and draws.
void soak_football(FILE* out, const std::vector<SoakMatch>& set);
// The set's passes by how they were played (along the ground, driven,
// lofted, headed on) with each kind's completion, and how the passes not
// completed ended (an opponent's, out of play, at a stoppage); printed
// after the football figures.
void soak_passkinds(FILE* out, const std::vector<SoakMatch>& set);
// The checks over the whole set: one line for each that fails, none when
// every check passes.
std::vector<std::string> soak_check(const std::vector<SoakMatch>& set, const SoakLimits& limits);
