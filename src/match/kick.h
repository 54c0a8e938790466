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

struct PlayerRecord;
struct PointDelta;

// Kick kinds 1..25 of kick_perform.
constexpr int KICK_KINDS = 25;

// Where the "ANPAD:" and "TX: TY:" lines go (standard output when null).
using KickPrintFn = void (*)(const char* line);
void kick_setprint(KickPrintFn fn);

// The nine goal targets, for the pitch as now set up.
void kick_initaim();
// The aim target i (0..8): x and height; z is set per kick.
PitchPoint kick_aimtarget(int i);
// Kick kind 1..25 requested for the kicker; aux is the kind's extra value.
void kick_perform(PlayerRecord* kicker, int kind, int32_t aux);
// The same, with the result kept in the kicker's ball action for later.
void kick_prepareonly(PlayerRecord* kicker, int kind, int32_t aux);
// The aim target 0..8 a pad direction code picks for the kicker.
int kick_padtarget(const PlayerRecord* kicker, int32_t code);
// The target of a pad-aimed kick (modes 0..7); `scale` widens the spread.
void kick_padaimed(PlayerRecord* kicker, PointDelta* out, int32_t* loft, int32_t* height, int mode, Fixed scale);
// The receiver of a pass (null for none) and the target record.
PlayerRecord* kick_choosereceiver(PlayerRecord* kicker, PointDelta* out, int mode, int restriction, int humanMode,
                                  PlayerRecord* forced);
int32_t kick_freedistance(const PlayerRecord* kicker, Angle angle, int mode);
void kick_longball(PlayerRecord* kicker, PointDelta* record, PitchPoint* target);
int kick_crosstarget(PlayerRecord* kicker, PointDelta* record, PitchPoint* target);
void kick_overheight(PitchPoint* target, int32_t spread, int32_t gauge, int32_t shooting);
void kick_keepermiss(PlayerRecord* kicker, PitchPoint* target, int32_t spread);
int kick_overhit(PlayerRecord* kicker, PitchPoint* target, int32_t* loft, int32_t spread);
// The general kick launch and the pass launch.
void kick_launch(PlayerRecord* kicker, const PointDelta* record, int32_t power, int32_t aux, int32_t spin,
                 int kickClass);
void ball_launchpass(PlayerRecord* kicker, const PointDelta* record);
// Restart and shot powers: 1 with (speed, vertical) for a kick choice 1..3.
int kick_powercorner(PlayerRecord* kicker, Fixed* speed, Fixed* vertical);
int kick_powergoalkick(PlayerRecord* kicker, Fixed* speed, Fixed* vertical);
int kick_powerfreekick(PlayerRecord* kicker, Fixed* speed, Fixed* vertical);
int kick_powershot(PlayerRecord* kicker, Fixed* speed, Fixed* vertical);
// The ball's velocity turned into (speed, vertical) along its direction; a
// ball at rest stays at rest.
void kick_adjustvelocity(PlayerRecord* kicker, Fixed speed, Fixed vertical);
// The kicker's top kick speed (whole units a tick) and its shooting and
// accuracy values.
int32_t kick_maxspeed(const PlayerRecord* kicker);
int32_t kick_shootingpercent(const PlayerRecord* kicker);
// The spread of the table the accuracy rating indexes, for a rating 0..19.
int32_t kick_spreadbyrating(int rating);
int32_t kick_spreadvalue(const PlayerRecord* kicker);
// Module state, for tests and the state hash.
struct KickState {
    int32_t kind;
    int32_t globalClass;        // 5, 8 or 19
    int32_t noReceiver;         // -1, 0, 1, 2
    int32_t prepareOnly;
    PitchPoint kickPoint;
};
extern KickState kickstate;
