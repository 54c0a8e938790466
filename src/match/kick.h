// Kick execution.  The kick-power parameters are here now; the kicks land
// with the kick module.
#pragma once
#include <cstdint>

#include "match/fx.h"

// Speeds are Fixed (1350000 is 20.6 units a tick); LOFT values plain
// integers; distances whole units.
struct KickPowerParams {
    Fixed MIN_POWER_SHOT;
    Fixed MAX_POWER_HORIZONTAL_SHOT;
    Fixed MAX_POWER_VERTICAL_SHOT;
    int32_t LOFT_CORNER_LOB;
    int32_t LOFT_CORNER_SHOT;
    Fixed MIN_POWER_CORNER;
    Fixed MAX_POWER_HORIZONTAL_PASS_CORNER;
    Fixed MAX_POWER_HORIZONTAL_LOB_CORNER;
    Fixed MAX_POWER_HORIZONTAL_SHOT_CORNER;
    Fixed MAX_POWER_VERTICAL_PASS_CORNER;
    Fixed MAX_POWER_VERTICAL_LOB_CORNER;
    Fixed MAX_POWER_VERTICAL_SHOT_CORNER;
    int32_t LOFT_FREEKICK_LOB;
    int32_t LOFT_FREEKICK_SHOT;
    Fixed MIN_POWER_FREEKICK;
    Fixed MAX_POWER_HORIZONTAL_PASS_FREEKICK;
    Fixed MAX_POWER_HORIZONTAL_LOB_FREEKICK;
    Fixed MAX_POWER_HORIZONTAL_SHOT_FREEKICK;
    Fixed MAX_POWER_VERTICAL_PASS_FREEKICK;
    Fixed MAX_POWER_VERTICAL_LOB_FREEKICK;
    Fixed MAX_POWER_VERTICAL_SHOT_FREEKICK;
    int32_t LOFT_GOALKICK_LOB;
    int32_t LOFT_GOALKICK_SHOT;
    Fixed MIN_POWER_GOALKICK;
    Fixed MAX_POWER_HORIZONTAL_PASS_GOALKICK;
    Fixed MAX_POWER_HORIZONTAL_LOB_GOALKICK;
    Fixed MAX_POWER_HORIZONTAL_SHOT_GOALKICK;
    Fixed MAX_POWER_VERTICAL_PASS_GOALKICK;
    Fixed MAX_POWER_VERTICAL_LOB_GOALKICK;
    Fixed MAX_POWER_VERTICAL_SHOT_GOALKICK;
    Fixed PASS_POWER_MULTIPLIER;
    Fixed MIN_POWER_THRUPASS;
    Fixed MAX_POWER_HORIZONTAL_THRUPASS;
    Fixed MIN_POWER_CROSS;
    Fixed MAX_POWER_HORIZONTAL_CROSS;
    Fixed MAX_POWER_VERTICAL_CROSS;
    int32_t THROW_IN_MIN_DIST;
    int32_t THROW_IN_MAX_DIST;
    Fixed HEADER_POWER_SHORT;
    Fixed HEADER_POWER_LONG;
};
static_assert(sizeof(KickPowerParams) == 40 * 4);

constexpr int KICK_MOVEROWS = 12;

extern KickPowerParams kickpower;
// The ball-contact moves' success and foul chances in percent, by move row
// (kind x 4 + variant).
extern int32_t kickmovesuccess[KICK_MOVEROWS];
extern int32_t kickmovefoul[KICK_MOVEROWS];

// The parameters and the two move tables at their defaults.
void kick_setdefaults();
