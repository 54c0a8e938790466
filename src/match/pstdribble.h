// Running with the ball (776) and the controlled turn with it (781): the
// touches that keep the ball ahead of the runner, the turns with the ball
// and the push that goes with them, a human's turn command, a computer
// carrier's skill move and the skill that beats a tackle.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

// One skill move: the motion, the ranges of the approach angle (the
// challenger's bearing from the carrier's facing), of the distance and of
// the challenger's facing against the carrier's motion, and the condition
// bits.  A range with low < high holds low..high; any other wraps through
// +-512 and holds what lies above low or below high.
struct SkillMove {
    int32_t motion;
    int32_t approachLow, approachHigh;
    int32_t distanceMin, distanceMax;
    int32_t facingLow, facingHigh;
    uint32_t bits;
};
constexpr int PST_SKILLMOVES = 17;
extern const SkillMove pstskillmoves[PST_SKILLMOVES];

// The last turn direction when there is none.
constexpr int32_t PST_NODIRECTION = 5689;

void pst_dribble(PlayerRecord* player);      // 776
void pst_controlturn(PlayerRecord* player);  // 781

// 1 when the value lies in the (perhaps wrapping) range.
int pst_skillrange(int32_t value, int32_t low, int32_t high);
// 1 when every condition bit of the row passes for the player against the
// opponent (bit 7 draws).
int pst_skillconditions(const PlayerRecord* player, const PlayerRecord* opponent, uint32_t bits);
// Pushes the ball for the turn motion just started: launched to where the
// motion meets it, or near a line slowed and met by a slide.
void pst_turnball(PlayerRecord* player);
// The ball's held velocity for a turn motion started at `angle`; motions
// without a push leave it alone.
void pst_turnvelocity(int motion, Angle angle, PlayerRecord* player);
// The shift of a touch's step: 10 on a dry pitch, else 11 (12 sprinting).
int pst_touchshift(int sprinting);
