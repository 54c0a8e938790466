// Stand-ins until the goalkeeper save moves land (that module replaces this
// file): nothing to measure, the save motion's progress as the keeper's
// states read it, no follow-up motion, the recovery after a save motion
// and the save count.
#include "match/keeper.h"

#include "match/ball.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/plan.h"
#include "match/plangeom.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"

void keeper_initsaves() {}

void keeper_moveprogress(PlayerRecord* player, uint32_t sequence, int* done, int* contact, int* aborted)
{
    *done = *contact = *aborted = 0;
    if (player->motion.seqFlags & SEQF_RUNCYCLE)
        *aborted = 1;
    else if ((uint32_t)seq_playing(&player->motion) != sequence)
        *done = 1;
    else if (plan_incontact(player))
        *done = *contact = 1;
}

int keeper_followup(int finished, int fallback, SeqChainOut* out)
{
    (void)finished;
    (void)out;
    return fallback;
}

void keeper_recover(PlayerRecord* keeper, uint32_t* retry)
{
    if (!(keeper->motion.seqFlags & SEQF_RUNCYCLE))
        return;
    const MatchBall& b = matchball;
    if (b.owner != keeper) {
        *retry = 1;
        pst_reset(keeper);
    } else if (b.flags & BALL_CONTROLLED) {
        refentry(REF_KEEPERBALL, team_indexof(keeper) & 1);
        pst_set(keeper, PST_KEEPERBALL, 0, 0, 0, 0);
    } else if (b.position.y < 16) {
        plan_keeperrelease(keeper);
        pst_set(keeper, 776, 0, 0, 0, 0);
    }
}

void keeper_countsave(PlayerRecord* keeper, bool barredCounts)
{
    if (matchclock.periodKind == PERIOD_SHOOTOUT || (matchball.flags & BALL_REBOUNDED))
        return;
    if (barredCounts && keeper->team && keeper->team->handlingBarred)
        return;
    matchlog.teams[team_indexof(keeper) & 1].stats.saves++;
    evt_fire(EVT_KEEPERSAVE);
}
