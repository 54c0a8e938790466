// Stand-in until the goalkeeper and ball-play planning lands (the plan
// module replaces this file): the keeper plans nothing and plays as the
// stand-in goalkeeper.
#include "match/loco.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/team.h"
#include "standin.h"

void plan_touchball(PlayerRecord* keeper) { (void)keeper; }

void plan_keeperpossession(PlayerRecord* keeper) { (void)keeper; }

void plan_initreach() {}

void plan_tickkeeper(PlayerRecord* keeper) { standin_keeper(keeper); }

void plan_switchtonearest(PlayerRecord* player) { (void)player; }

int plan_guardmark(const TeamRecord* team)
{
    (void)team;
    return 0;
}

// No volley is planned, and the keeper's release leaves the ball as it is.
int plan_canvolley(PlayerRecord* player, const PitchPoint* point, int32_t ticks)
{
    (void)player;
    (void)point;
    (void)ticks;
    return 0;
}

void plan_keeperrelease(PlayerRecord* keeper) { (void)keeper; }
