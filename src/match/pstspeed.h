// A player's body scale and speeds from its ratings, the run speed of human
// and computer players, starting a sprint and a few per-player measures the
// state handlers share (sprint-aware steps, the engage distance, the
// goalkeeper's right to handle).
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// Bytes of the ratings' skills read for speeds and body shape.
enum : int {
    PSTR_KEEPER = 0,        // goalkeeping: the keeper's speed in his own box
    PSTR_TURN = 1,          // turn ability
    PSTR_AGILITY = 3,
    PSTR_POSTUREA = 4,      // the two bytes that set the resting lean
    PSTR_POSTUREB = 9
};

// Player flag: the run speed follows the pad deflection this tick.
constexpr uint32_t PSTF_PADSPEED = 0x100000;
// Ratings status bits read here.
constexpr uint8_t PSTS_SLOWED = 0x1, PSTS_SPRINTBLOCKED = 0x40;

extern const Fixed pstAccelByRating[20];
extern const Fixed pstBrakeByRating[20];
extern const Fixed pstKeeperSpeed[20];
extern const Fixed pstBodyScale[4];

void pst_setbodyscale(PlayerRecord* player);
void pst_setspeeds(PlayerRecord* player);
// Slowed for the rest of the match after an injury.
void pst_setlimping(PlayerRecord* player);
// Drops the steering block's position hook.
void pst_resetword(PlayerRecord* player);
void pst_humanspeed(PlayerRecord* player);
void pst_aispeed(PlayerRecord* player);
void pst_startsprint(PlayerRecord* player);
// 1 while the player sprints (its sprint word set, sprinting not blocked).
int pst_sprinting(const PlayerRecord* player);
// A step of `distance` (at most 32, doubled while sprinting) along `angle`.
void pst_polar(const PlayerRecord* player, int32_t distance, Angle angle, PolarVector* out);
int32_t pst_engagedistance(const PlayerRecord* player);
int pst_keepercanhandle(const PlayerRecord* player);
