// Stand-in until the player speed, offside and positioning helpers land
// (the module that builds them replaces this file): the base speeds, no
// offside, no sprints, no distance kept at dead balls.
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

const Fixed AccelBySpeed[20] = {11468, 11468, 11468, 11468, 11468, 11468, 11468, 13107, 13107, 14745,
                                16384, 18022, 19660, 21299, 22937, 24576, 26214, 27852, 29491, 31129};

}  // namespace



int pst_keepercanhandle(const PlayerRecord* player)
{
    const TeamRecord* team = player->team;
    return player->slot == 0 && team && pitch_inbox((int)team->end, loco_pos(&player->steer)) &&
           !team->handlingBarred;
}

void pst_setspeeds(PlayerRecord* player)
{
    SteeringBlock& s = player->steer;
    const PlayerRatings* r = player->ratings;
    int speed = r && r->speedRating < 20 ? r->speedRating : 10;
    s.baseSpeed = r ? plr_topspeed(r) : 6 << 16;
    s.runSpeed = s.baseSpeed;
    s.sprintSpeed = s.baseSpeed + (2 << 16);
    s.accel = s.sprintAccel = s.decel = AccelBySpeed[speed];
    s.accelRecip = s.sprintAccelRecip = s.decelRecip = fixrecip(s.accel);
    s.turnRate = 8;
}

void pst_setbodyscale(PlayerRecord* player)
{
    player->motion.bodyScale = 1 << 16;
    player->heldStill = 0;
    if (player->ratings) {
        player->ratings->sprintLeft = 0;
        player->ratings->sprintHeat = 0;
    }
    pst_setspeeds(player);
}

void pst_checkoffside(PlayerRecord* receiver) { (void)receiver; }

int32_t pst_offsidedistance(const PlayerRecord* player, const PlayerRecord* deepest)
{
    if (!player || !deepest || !player->team)
        return 0;
    int32_t d = player->steer.z - deepest->steer.z;
    return player->team->end == 0 ? d : -d;
}


void pst_clearchallenges() {}

void pst_keepdistance(PlayerRecord* player) { (void)player; }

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

void pst_humanspeed(PlayerRecord* player) { player->steer.runSpeed = player->steer.baseSpeed; }

void pst_aispeed(PlayerRecord* player) { player->steer.runSpeed = player->steer.baseSpeed; }

int pst_farfromrestart(const PitchPoint* point)
{
    const PitchPoint& r = matchball.restartSpot;
    int32_t radius = matchstate.phase == PHASE_KICKOFF ? pitchgeom.centreRadius
                     : matchstate.phase == PHASE_THROWIN ? 192 : 480;
    return fx_octdist(point->x - r.x, point->z - r.z) >= radius;
}

void pst_startsprint(PlayerRecord* player) { (void)player; }

void pst_holdline(PlayerRecord* player, const PitchPoint* in, PitchPoint* out)
{
    (void)player;
    *out = *in;
}

void pst_markoffside(PlayerRecord* kicker, const PitchPoint* target)
{
    (void)kicker;
    (void)target;
}

void pst_defendposition(PlayerRecord* player, PitchPoint* out)
{
    *out = *loco_pos(&player->steer);
    if (player->roleFunc)
        form_getrolepos(player->roleFunc, player, out, -1, 1);
}

void pst_coverposition(PlayerRecord* player) { (void)player; }

int pst_interceptpoint(const PitchPoint* from, Fixed speed, PitchPoint* out)
{
    (void)from;
    (void)speed;
    (void)out;
    return 0;
}
