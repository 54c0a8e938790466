// Offside: how far a player stands beyond the last defender, the marks set
// when a pass is played and the call when a marked player receives; the
// choice of a pass receiver and the hand-over of a human controller to a
// better-placed team-mate.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;
struct TeamRecord;

// Team flag: offside marks are set on the team's players.
constexpr uint32_t TEAMF_OFFSIDEMARKS = 0x80;
// The offside distance of a player it does not apply to.
constexpr int32_t PST_NOTOFFSIDE = -480;

// A receiver search mode's limits: distances in whole units, the largest
// angle off the direction in 1024ths of a turn.
struct ReceiverMode {
    int32_t preferred, minimum, maximum, angle;
};
constexpr int PST_RECEIVERMODES = 6;
extern const ReceiverMode pstReceiverModes[PST_RECEIVERMODES];

int32_t pst_offsidedistance(const PlayerRecord* player, const PlayerRecord* reference);
// At the moment the passer plays the ball toward `target`.
void pst_markoffside(PlayerRecord* passer, const PitchPoint* target);
void pst_checkoffside(PlayerRecord* receiver);
// Clears every offside mark of the team.
void pst_clearmarks(TeamRecord* team);
// The team-mate to receive a pass from `from` along `direction` (modes 0..5
// and 7; 7 prefers 4 x `distance`); null for none or another mode.
PlayerRecord* pst_findreceiver(const PitchPoint* from, PlayerRecord* passer, Angle direction, TeamRecord* team,
                               int mode, int32_t distance);
// 0 when the player owns the ball, 2 when it is already the best placed, 1
// otherwise; with `commit` the controller moves to the better player.
int pst_autoswitch(PlayerRecord* player, int commit);
