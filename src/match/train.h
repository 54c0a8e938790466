// Training drills: the practice match and penalty practice, with their own
// referee and clock.  Each drill runs until a goal, a stoppage or the time
// runs out; its result is counted and logged, and the next drill starts.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct TrainingEntry {
    uint32_t side;                  // scoring side 0/1
    uint32_t result;
    uint32_t minutes;
};

constexpr int TRAIN_HISTORY = 20;
constexpr uint32_t DRILL_PRACTICE = 2, DRILL_PENALTIES = 3;
constexpr int TRAIN_MAXOUTFIELD = 10;

// How a drill ended.
enum : uint32_t {
    DRILL_NEARTEAM0 = 0,            // a near miss after a team 0 touch
    DRILL_TEAM0SCORED = 1,
    DRILL_TEAM1SCORED = 2,
    DRILL_SAVED = 3,                // the keeper held the kick, or a near miss (penalties)
    DRILL_TIMEUP = 4,
    DRILL_DEAD = 5                  // the ball stopped or left (penalties); a team 1 near miss
};

struct TrainingState {
    uint32_t drillType;             // 2 practice match, 3 penalty practice
    uint32_t total;
    uint32_t loggedGoals;
    uint32_t goalTotal;
    uint32_t otherEnds;
    int32_t bestLead;
    uint32_t result;
    uint32_t humanSide;             // 0 team 0, 1 only team 1, 2 both
    uint32_t drillOver;
    uint32_t placePending;
    PitchPoint ballSpot;
    TrainingEntry history[TRAIN_HISTORY];   // oldest first
    uint32_t goalScored;
    uint32_t deferredPlace;
    TrainingEntry lastResult;       // not cleared by the set-up
};

extern TrainingState trainingstate;

// A training session: team 0 with outfield0 players and keepers0 keepers
// (0 or 1), team 1 likewise.  The session then calls train_restart.
void train_setup(int drillType, int outfield0, int keepers0, int outfield1, int keepers1);
// Starts the next drill.
void train_restart();
// Puts a team at its places for the drill, now or (deferred) when the
// drill's phase is next set.
void train_placeteam(int team, int deferred);
// Runs from match_setphase: the deferred placing.
void train_placedeferred();
void train_scoreresult();
void train_logresult();

// The training referee entry, its clock and the drill-over situation.
void ref_training(int code, int team);
void ref_clock();
void ref_sitdrillover();
