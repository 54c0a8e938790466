// Training drills: the practice match and penalty practice, with their own
// referee.  The drills land with the training module.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct TrainingEntry {
    uint32_t side;                  // scoring side 0/1
    uint32_t result;
    uint32_t minutes;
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
    TrainingEntry history[20];      // oldest first
    uint32_t goalScored;
    uint32_t deferredPlace;
    TrainingEntry lastResult;       // not cleared by the set-up
};

extern TrainingState trainingstate;

// The training referee entry, its clock and the drill-over situation.
void ref_training(int code, int team);
void ref_clock();
void ref_sitdrillover();
// Runs when the match enters a phase during training.
void train_phasehook(int32_t phase);
