// The scene walk and wait states (see pstscene.h).
#include "match/pstscene.h"

#include "match/form.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

constexpr Fixed WALK_SPEED = 2 << 16;
constexpr Fixed CLEAR_SPEED = 3 << 16;
constexpr int32_t WALK_WIDE = 32;        // towards the middle of the width
constexpr int32_t WALK_BACK = 96;        // away from halfway after a goal
constexpr int32_t WALK_SHOOTOUT = 80;    // towards halfway in a shoot-out
constexpr int32_t LINE_MARGIN = 80;      // this near a goal line walks out
constexpr int32_t LINE_STEP = 160;
constexpr int32_t SPREAD_BELOW = 180;
constexpr int32_t ARRIVED = 16;
// The free kick's role: the restart role of phase 5.
constexpr int ROLE_FREEKICKPOS = PHASE_FREEKICK;


bool shootout() { return matchclock.periodKind == PERIOD_SHOOTOUT; }
bool deadball() { return (matchstate.flags & MSF_DEADBALL) != 0; }
bool sceneended() { return msv_SCENE_over() || (matchstate.flags & MSF_SKIPWAITREQUEST); }

bool parkphase(int32_t phase) { return (phase >= PHASE_BREAK && phase <= PHASE_DECIDED) || phase == PHASE_SPECIAL; }

// v moved `step` towards 0.
int32_t towardzero(int32_t v, int32_t step)
{
    if (v > 0)
        return v - step;
    if (v < 0)
        return v + step;
    return v;
}

void nextstep(PlayerRecord* p, uint32_t step)
{
    p->stateWord1 = step;
    p->stateTicks = 0;
}

// The motion flags both states hold every tick.
void setwalkflags(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    s.options |= 0x4000001u;
    if (s.motion)
        s.motion->locoFlags = s.options >> 16;
}

void placeat(PlayerRecord* p, int role)
{
    PitchPoint at = *loco_pos(&p->steer);
    form_calcrolepos(role, p, &at, -1, 64, 1);
    loco_place(&p->steer, &at, nullptr);
}

void park(PlayerRecord* p) { loco_place(&p->steer, &PST_PARKPOINT, nullptr); }

int roleforphase(int32_t phase)
{
    switch (phase) {
    case PHASE_GOALKICK:
    case PHASE_NEARMISS:
        return ROLE_OPENRESTART;
    case PHASE_FOUL:
        return ROLE_FREEKICKPOS;
    case PHASE_OPENING:
        return ROLE_KICKOFFPOS;
    default:
        return phase;
    }
}

// Where a waiting player goes once its scene is over (or at once without
// one): off the pitch at a period's end, else its place for the phase.  A
// scene's actors are placed too: parked, they would walk back on from far
// off the pitch before the restart could be taken.
void placeforphase(PlayerRecord* p)
{
    if (parkphase(matchstate.phase))
        park(p);
    else
        placeat(p, roleforphase(matchstate.phase));
}

// Step 0 of the walk: a few paces away from the crowd round the ball.
void startwalk(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    PitchPoint to = *loco_pos(&s);
    if (!shootout()) {
        to.x = towardzero(to.x, WALK_WIDE);
        to.z = to.z < 0 ? to.z - WALK_BACK : to.z + WALK_BACK;
    } else {
        to.z = towardzero(to.z, WALK_SHOOTOUT);
    }
    p->flags = (p->flags & ~PLF_STATE20) | PLF_STATE10;
    s.runSpeed = WALK_SPEED;
    plan_steerto(p, &to);
}

// Step 1 of the walk: off the goal line, then on to the kick-off place.
void walkback(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    if (shootout())
        return;
    if (fx_abs(s.z) >= pitchgeom.halfLength - LINE_MARGIN) {
        s.runSpeed = CLEAR_SPEED;
        PitchPoint to = s.headPoint;
        if (s.x < SPREAD_BELOW) {
            const int32_t spread = rnd_match() & 3;
            to.x += 16 * spread;
        }
        to.z = towardzero(to.z, LINE_STEP);
        plan_steerto(p, &to);
    }
    if (s.targetDist < ARRIVED) {
        PitchPoint to = *loco_pos(&s);
        form_getrolepos(form_rolefunc(ROLE_KICKOFFPOS), p, &to, -1, 0);
        plan_steerto(p, &to);
    }
}

// Step 6 of the wait: parked players stand where they are.
void standparked(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    if (!parkphase(matchstate.phase)) {
        pst_reset(p);
        return;
    }
    seq_play(&p->motion, SEQ_STANDING, nullptr, s.moveDir);
    s.runSpeed = 0;
    PitchPoint here = *loco_pos(&s);
    plan_steerto(p, &here);
}

}  // namespace

void pst_scenewalk(PlayerRecord* player)
{
    setwalkflags(player);
    switch (player->stateWord1) {
    case 0:
        startwalk(player);
        nextstep(player, 1);
        return;
    case 1:
        walkback(player);
        if (deadball())
            return;
        nextstep(player, 2);
        [[fallthrough]];
    case 2:
        if (!msv_SCENE_actorTrack(player))
            return;
        nextstep(player, 3);
        [[fallthrough]];
    case 3:
        if (sceneended())
            nextstep(player, 4);
        return;
    case 4:
        placeat(player, shootout() ? ROLE_GATHERING : ROLE_KICKOFFPOS);
        pst_reset(player);
        return;
    default:
        return;
    }
}

void pst_scenewait(PlayerRecord* player)
{
    setwalkflags(player);
    SteeringBlock& s = player->steer;
    switch (player->stateWord1) {
    case 0:
        s.runSpeed = WALK_SPEED;
        player->flags &= ~PLF_STATE20;
        if (deadball())
            return;
        nextstep(player, 1);
        [[fallthrough]];
    case 1:
        player->flags &= ~PLF_STATE20;
        if (msv_SCENE_pending()) {
            s.runSpeed = matchstate.phase == PHASE_OPENING ? 0 : WALK_SPEED;
            if (msv_SCENE_actorTrack(player))
                nextstep(player, 2);
            return;
        }
        // No scene: straight on to the placement (the opening lasts a
        // single tick then).
        nextstep(player, 3);
        [[fallthrough]];
    case 3:
        if (deadball())
            return;
        if (matchsettings.specialmode != 1 && msv_SCENE_started()) {
            nextstep(player, 4);
            return;
        }
        placeforphase(player);
        nextstep(player, 6);
        return;
    case 2:
        if (sceneended())
            nextstep(player, 3);
        return;
    case 4:
        if (!msv_SCENE_actorTrack(player))
            return;
        nextstep(player, 5);
        if (msv_SCENE_over()) {
            placeforphase(player);
            nextstep(player, 6);
        }
        return;
    case 5:
        if (msv_SCENE_over()) {
            placeforphase(player);
            nextstep(player, 6);
        }
        return;
    case 6:
        standparked(player);
        return;
    default:
        return;
    }
}
