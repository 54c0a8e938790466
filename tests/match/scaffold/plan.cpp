// Stand-in until the goalkeeper and ball-play planning lands (the plan
// module replaces this file): the keeper plans nothing and plays as the
// stand-in goalkeeper.
#include "match/loco.h"
#include "match/plan.h"
#include "match/team.h"
#include "standin.h"

void plan_touchball(PlayerRecord* keeper) { (void)keeper; }

void plan_keeperpossession(PlayerRecord* keeper) { (void)keeper; }

void plan_initreach() {}

void plan_tickkeeper(PlayerRecord* keeper) { standin_keeper(keeper); }

void plan_switchtonearest(PlayerRecord* player) { (void)player; }

void plan_steerto(PlayerRecord* player, const PitchPoint* point) { loco_headto(&player->steer, point); }

int plan_guardmark(const TeamRecord* team)
{
    (void)team;
    return 0;
}

void plan_relaxsteer(PlayerRecord* player) { player->flags |= 0x80000u; }

int plan_avoidplayers(PitchPoint* point, PlayerRecord** avoided)
{
    (void)point;
    *avoided = nullptr;
    return 0;
}

void plan_forget(PlayerRecord* player)
{
    TeamRecord* t = player->team;
    if (t && t->support == player)
        t->support = nullptr;
    if (t && t->restartTaker == player)
        t->restartTaker = nullptr;
}
