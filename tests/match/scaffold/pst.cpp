// Stand-in until the player state machine and its speed helpers land (the
// pst module replaces this file): states are stored and played by the
// stand-in players; placement uses a fixed grid of role spots in the
// team's half.
#include <cstring>

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/bact.h"
#include "match/form.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "standin.h"

namespace {

// Interruptible states.
bool interruptible(uint32_t id)
{
    return id <= 4 || id == 512 || id == 518 || id == 640 || id == 641 || id == 776 || id == 777 || id == 779;
}

}  // namespace

void pst_set(PlayerRecord* player, uint32_t id, int runNow, int force, uint32_t argA, uint32_t argB)
{
    (void)runNow;
    if ((player->flags & PLF_LOCKED) && id != 390)
        return;
    if (player->slot == 0 && id == PST_THINK)
        id = PST_KEEPERIDLE;
    if (id == player->state && !force)
        return;
    player->prevState = player->state;
    player->stateArgA = argA;
    player->state = id;
    player->stateWord0 = player->stateWord1 = 0;
    player->stateArgB = argB;
    player->stateTicks = 0;
    player->stateHandler = nullptr;
    player->flags &= ~(PLF_STATE100 | PLF_INTERRUPTIBLE | 0x400u);
    if (interruptible(id))
        player->flags |= PLF_INTERRUPTIBLE;
    player->flags |= PLF_STATE10 | PLF_STATE20;
    player->steer.runSpeed = player->steer.baseSpeed;
}

void pst_placeplayer(PlayerRecord* player, const PitchPoint* point, int role)
{
    (void)role;
    PitchPoint spot;
    if (point) {
        spot = *point;
    } else {
        // The role position when the tables are there, else a grid spot.
        standin_gridspot(player, &spot);
        RoleFunc f = form_calcrolepos(role, player, &spot, -1, 64, 1);
        if (f)
            player->roleFunc = f;
    }
    player->flags &= ~(0x1u | 0x2u | 0x4u | 0x8u | 0x80u | 0x2000u | 0x4000u | 0x40000u | 0x200000u | 0x400000u);
    player->flags |= 0x10u | 0x20u | 0x80000u;
    player->stateTicks = 0;
    player->thinkDelay = 0;
    player->intent = -1;
    player->intentArg = 0;
    player->intentValue = 0;
    player->decisionA = nullptr;
    player->decisionTicks = 0;
    player->decisionB = 0x80000000u;
    player->depth = 0;
    player->markTimer = 0;
    player->dispossessedUntil = 0;
    loco_place(&player->steer, &spot, &matchball.position);
    pst_set(player, PST_IDLE, 0, 0, 0, 0);
    seq_resetplayer(&player->motion, 0);
    bact_init(&player->action, player);
}

void pst_initreciprocals() {}

void pst_resetdecision() {}

void pst_motionevent() {}

void pst_locomote(PlayerRecord* player, SteeringBlock* steer, int updateLook, int updateSpeed, const PitchPoint* aim)
{
    (void)player;
    (void)updateLook;
    (void)updateSpeed;
    (void)aim;
    loco_update(steer, matchclock.stepTicks);
}

void pst_clearchallenges() {}

void pst_tickplayer(PlayerRecord* player) { standin_outfield(player); }

void pst_chooseoffball(PlayerRecord* player) { (void)player; }

PitchPoint pst_findspace(PlayerRecord* player, PlayerRecord* left, PlayerRecord* right, int32_t radius)
{
    (void)left;
    (void)right;
    (void)radius;
    return *loco_pos(&player->steer);
}

namespace {
int32_t restartflag;
}

void pst_setrestartflag(int32_t value) { restartflag = value; }

int32_t pst_getrestartflag() { return restartflag; }

// No re-aim: the header goes where it was aimed.
void pst_passatcontact(PlayerRecord* player) { (void)player; }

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
