// Stand-ins for what a human's commands ask of the player AI, until the
// state machine (pst) lands; it replaces what is left of this file.
#include "match/ball.h"
#include "match/ctl.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/move.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamq.h"

int16_t pst_turnmotion(PlayerRecord* player, uint32_t button)
{
    (void)player;
    return button ? 117 : 116;
}


