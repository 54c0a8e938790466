// Stand-ins for the player AI's helpers still to come: the nearest
// team-mate along a direction.
#include <cstring>

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/move.h"
#include "match/bact.h"
#include "match/form.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "scaffold.h"
#include "standin.h"

// The team-mate within a sixth of a turn of the direction nearest to the
// start point; the goalkeeper is never searched for.
PlayerRecord* pst_searchdirection(PlayerRecord* kicker, const PitchPoint* from, Angle direction, int mode)
{
    (void)mode;
    TeamRecord* t = kicker->team;
    if (!t)
        return nullptr;
    PlayerRecord* best = nullptr;
    int32_t bestDist = 0x7FFFFFFF;
    uint32_t n = t->playerCount < TEAM_PLAYERS ? t->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* q = t->players[i];
        if (q == kicker || q->slot == 0)
            continue;
        PointDelta d{};
        Angle a = fx_diffangle(from, loco_pos(&q->steer), &d);
        int32_t dist = fx_octdist(d.dx, d.dz);
        if (fx_abs(fx_anglewrap(a - direction)) > 171 || dist < 96)
            continue;
        if (dist < bestDist) {
            bestDist = dist;
            best = q;
        }
    }
    return best;
}
