// The computer's pass choice: every team-mate scored as a receiver by the
// class of the pass, a clear lane past the opponents, the race to the
// target point, the passer's facing, the team's attack mode, the receiver's
// zone and the team's style.
#pragma once
#include <cstdint>

#include "match/team.h"

struct PassCandidate {
    int32_t passClass;              // 0 forward, 1 square or medium, 2 back or long
    int32_t target[3];
    int32_t strength;               // max(distance / 8, 114) from 1440 on, else -1
    int32_t laneValue;              // 0..100
    int32_t facingFactor;           // percent
    int32_t zoneBonus;
    int32_t classBonus;
    int32_t score;
};

// Best and best strong candidate (list indices): [0] best, [1] strong.
struct PassBest {
    int32_t byClass[3][2];
    int32_t best[2];
};

// The AI's shared pass limits.
struct PassTuning {
    int32_t forwardAngle, backAngle, wideAngle;     // 171, 284, 341
    int32_t shortClass, longClass;                  // 624, 1920
    int32_t backDepth;                              // 384
    int32_t longPass;                               // 1440
    int32_t laneRadiusMin, laneRadiusMax;           // 48, 112
    int32_t laneAngleMin, laneAngleMax;             // 43, 128
    int32_t shortest;                               // 960
    int32_t marginNear, marginDeep;                 // 40, 90
    int32_t worstMargin;                            // -150
    int32_t facingNear, facingWide;                 // 256, 342
    int32_t boxBonus, centreBonus, wingBonus;       // 20, 30, 80
    int32_t strongLimit;                            // 140
};
extern const PassTuning passtuning;

extern const int32_t PassTurnFactorA[20];
extern const int32_t PassTurnFactorB[20];

// Flips at every full evaluation: 0 aims at led positions, 1 at the
// receivers' free-space points.
extern int32_t passalternate;

// The pass distance and direction pass_evaluate measured.
struct PassDifference {
    int32_t distance, dx, dz;
    int32_t angle;
};

// Fills one candidate per team-mate (by list place) and the best indices;
// a candidate of `excludedClass` is filled but never chosen (-1 excludes
// nothing).  Returns how many team-mates were evaluated.
int pass_evaluateall(PlayerRecord* passer, PassCandidate candidates[TEAM_PLAYERS], PassBest* best,
                      int excludedClass);
int32_t pass_evaluate(PlayerRecord* passer, PlayerRecord* receiver, const PitchPoint* target, int32_t factorA,
                      int32_t factorB, int32_t attackDirection, PassCandidate* out, PassDifference* diff);
// 0..100: the lane and the race to the target; `strength` gets the kick
// strength of the pass.
int32_t pass_receiverscore(PlayerRecord* passer, PlayerRecord* receiver, const PitchPoint* target,
                           const PassDifference* diff, int32_t* strength);
