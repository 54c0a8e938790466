// The computer's shot choice: five aim points across the goal mouth, each
// scored by a clear line past outfield opponents, the goalkeeper's cover,
// the shooter's range and facing and the width of goal he sees; one may be
// turned into a chip over a keeper coming out.
#pragma once
#include <cstdint>

struct PlayerRecord;

constexpr int SHOT_CANDIDATES = 5;

struct ShotCandidate {
    int32_t user;                   // the caller's word, left alone
    int32_t target[3];              // x, y, z
    int32_t strength;               // -1 a plain shot, 0 along the ground, above 227 a chip
    int32_t blockScore;
    int32_t facingFactor;
    int32_t distanceFactor;
    int32_t angleFactor;
    int32_t score;
};

extern const int32_t ShotDistanceTable[20];

// Fills the five records for the shooter and returns the best one's index
// (a later record wins a tie).
int shot_choose(PlayerRecord* shooter, ShotCandidate candidates[SHOT_CANDIDATES]);
// How well the keeper covers a shot line: u the angle between the line and
// the keeper, w his body's half-angle, wk his reach's half-angle; 20..100.
int32_t shot_keepercover(int32_t u, int32_t w, int32_t wk);
