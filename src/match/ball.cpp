// The ball: possession, placing and carrying, and the per-tick update that
// moves it along its predicted path.
#include "match/ball.h"

#include <cstring>

#include "match/bphys.h"
#include "match/cmd.h"
#include "match/flight.h"
#include "match/form.h"
#include "match/goal.h"
#include "match/kick.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "system/matchset.h"

namespace {

// Keeps the ball's ownership history and hands its motion to the predicted path. The functions
// share one matchball record: reset, period start and placing set it up at rest, while the owner
// and kick functions update it together with the team and match records that depend on possession.
// A dribbled tick needs ball_carryto before ball_update, which then turns that move into path
// samples; otherwise ball_update tops up the existing prediction and advances along it.
constexpr uint32_t PLACE_KEEPS = BALL_OUTOFPLAY | BALL_PLACED | BALL_CONTROLLED | BALL_CARRIED | ~0xFFu;
constexpr int RESTART_SHOOTOUT = 6;
constexpr Fixed REST_HEIGHT = 9 << 16;


bool isrestarttaker(const PlayerRecord* p) { return team_recordof(p)->restartTaker == p; }

}  // namespace

void ball_reset()
{
    MatchBall& b = matchball;
    b.flags &= ~BALL_CONTROLLED;
    b.pathGeneration = 0;
    b.owner = b.prevOwner = b.prevPrevOwner = nullptr;
    b.radius = BALL_RADIUS;
    b.recentCount = -1;
    // Nothing of a previous match carries over into this one's predictions.
    bphys_resetmarks();
    goal_reset();
    goal_setboundary(goal_boardstest);
    bphys_init();
    kick_setdefaults();
    // Weather above 4 counts as 4, and with weather effects switched off the ground is set up with
    // 1 whatever the setting says.
    int weather = matchsettings.weather > 4 ? 4 : matchsettings.weather;
    ball_setground(matchsettings.weathereffects ? weather : 1);
    flight_build();
}

void ball_startperiod()
{
    MatchBall& b = matchball;
    b.owner = b.prevOwner = b.prevPrevOwner = nullptr;
    int32_t type = matchsettings.matchtype;
    bool shootout = matchclock.periodKind == PERIOD_SHOOTOUT;
    // In these match types ref_restartspot has to run first, because ball_place reads restartSpot
    // right after it.
    if ((type == MATCHTYPE_TRAINING || type == MATCHTYPE_SHOOTOUT) && shootout) {
        ref_restartspot(RESTART_SHOOTOUT);
        ball_place(&b.restartSpot, 0, 0);
        matchstate.cameraTarget = &b.position;
    } else if (shootout) {
        ball_place(&pitchgeom.centreSpot, 0, 0);
    } else {
        // Placing the ball on its own position keeps it there but clears its motion and
        // prediction.
        ball_place(&b.position, 0, 0);
    }
    b.prevPosition = b.exitPoint = b.position;
    b.lastKickerOfTeam[0] = b.lastKickerOfTeam[1] = nullptr;
    b.spin = 0;
    b.flags &= ~BALL_SHOTONGOAL;
}

void ball_place(const PitchPoint* point, int keepDribbler, int isFixed)
{
    MatchBall& b = matchball;
    const PitchPoint p = *point;   // the point may be one of the ball's own
    // With flightTicks at -1, the next bpath_advance finds ticksSinceLaunch above it and keeps
    // landingPoint on the ball.
    b.recentCount = b.bounceHeight = b.flightTicks = b.highCrossTick = b.headCrossTick = -1;
    // Drops BALL_SHOTONGOAL, BALL_REBOUNDED, BALL_LANDINGFIXED and BALL_OUTAFTERGOAL, the low bits
    // missing from PLACE_KEEPS. Bits above the low byte survive.
    b.flags = (b.flags & PLACE_KEEPS) | BALL_PLACED;
    b.spin = 0;
    b.landingOffset[0] = b.landingOffset[1] = b.landingOffset[2] = 0;
    b.velocity = {0, 0, 0};
    b.horizSpeed = 0;
    b.velocityHoldTicks = 0;
    b.lastKicker = nullptr;
    b.ticksSinceLaunch = 0;
    b.bounceTicks = 0;
    b.goalContact = b.goalPart = 0;
    // Fixed input is floored by the shift, so -1.5 becomes -2 in whole units, while the Fixed copy
    // keeps its fraction.
    PitchPoint whole = isFixed ? PitchPoint{p.x >> 16, p.y >> 16, p.z >> 16} : p;
    FixedPoint fx = isFixed ? p : FixedPoint{fx_wrapshl(p.x, 16), fx_wrapshl(p.y, 16), fx_wrapshl(p.z, 16)};
    b.position = b.prevPosition = b.placePoint = b.landingPoint = b.highCrossPoint = b.headCrossPoint = whole;
    b.positionFx = b.lastUpdatePosFx = fx;
    int32_t pair[2];
    form_ballzone(&fx, pair, 1);
    b.zone = pair[0];
    b.zoneOther = pair[1];
    b.timedZone = b.zone;
    if (!keepDribbler) {
        b.dribbler = nullptr;
        b.flags &= ~BALL_CARRIED;
    }
    // The position must be final here, since bpath_rebuild starts from positionFx. With zero
    // velocity it marks the path at rest and leaves the ring empty until the next bpath_generate.
    bphys_clear();
    bpath_rebuild(&b.path, 0, 0, 0, 0, BPATH_SLOTS);
}

// Reads bit 0 alone, so a value of 2 clears the flag just as 0 does.
void ball_setcontrolled(int on)
{
    matchball.flags = (matchball.flags & ~BALL_CONTROLLED) | (on & 1 ? (uint32_t)BALL_CONTROLLED : 0u);
}

void ball_setowner(PlayerRecord* player, int control)
{
    if (!player)
        return;
    MatchBall& b = matchball;
    ball_setcontrolled(control);
    b.flags &= ~BALL_REBOUNDED;
    // A further touch by the current owner refreshes the control flag but starts no new
    // possession.
    if (player == b.owner) {
        msv_AEV_notetouch(player, 0);
        return;
    }
    b.possessionTick = (uint32_t)matchclock.totalTicks;
    pst_checkoffside(player);
    matchstate.controlTurnCount = 0;
    if (player != b.prevOwner) {
        stat_newowner(player);
        player->flags |= PLF_GAINED;
    }
    if (b.prevOwner) {
        // Settles a pending pass, and must read prevOwner before the history shifts below. If the
        // previous owner was also his team's last kicker, a different team-mate taking the ball
        // earns him a completed pass. An opponent or the passer himself earns nothing, and the
        // pending flag goes either way.
        int t = team_indexof(b.prevOwner);
        PlayerRecord* k = b.lastKickerOfTeam[t];
        if (k && k->index == b.prevOwner->index && (k->flags & PLF_PASSPENDING)) {
            // Whichever team-mate takes the pass completes it: the support
            // word may have let the receiver go before the ball arrived.
            if (player != b.prevOwner && team_indexof(player) == t && b.prevOwner->ratings)
                b.prevOwner->ratings->completedPasses++;
            k->flags &= ~PLF_PASSPENDING;
        }
    }
    PlayerRecord* old = b.owner;
    if (old) {
        b.prevPrevOwner = b.prevOwner;
        b.prevOwner = old;
        if (old->slot == 0 && !isrestarttaker(old))
            plan_keeperpossession(old);
        if (b.dribbler == old)
            b.dribbler = nullptr;
    } else if (player == b.prevOwner) {
        // A player who regains the ball he released must not be his own predecessor: if A released
        // it after X had it, prevOwner goes back to X.
        b.prevOwner = b.prevPrevOwner;
    }

    b.owner = player;
    matchstate.restartHelper = matchstate.throwInTaker = matchstate.takerInFocus = nullptr;
    if (!b.prevOwner)
        matchstate.ownerTicks = 0;
    matchstate.ownerSlowTicks = 0;

    TeamRecord* team = team_recordof(player);
    TeamRecord* other = team_opponentsof(player);
    team->ballPlayer = player;
    // The support player stays only if the team has a callPlayer, the new owner is not that
    // supporter and the owner is not in slot 0.
    if (!team->callPlayer || team->support == player || player->slot == 0)
        team->support = nullptr;
    other->support = other->restartTaker = nullptr;
    if (team->restartTaker == player)
        team->restartTaker = nullptr;
    team_setkeeperball(player, 1);
    msv_AEV_notenewtoucher(player);
}

// Ignores null and anyone who does not own the ball, so the path code can pass ball->owner
// unchecked.
void ball_clearowner(PlayerRecord* player)
{
    MatchBall& b = matchball;
    if (!player || player != b.owner)
        return;
    TeamRecord* team = team_recordof(player);
    kickGauge[team_sideof(player)] = 0;
    b.flags &= ~BALL_CONTROLLED;
    matchstate.controlTurnCount = 0;
    b.prevPrevOwner = b.prevOwner;
    b.prevOwner = b.owner;
    b.owner = nullptr;
    matchstate.ownerTicks = 0;
    // Has to come before restartTaker may be cleared below, because isrestarttaker reads it.
    if (player->slot == 0 && !isrestarttaker(player))
        plan_keeperpossession(player);
    if (b.dribbler == player)
        b.dribbler = nullptr;
    if (team->restartTaker != player)
        team->restartTaker = nullptr;
    team_setkeeperball(player, 0);
}

// Acts only for an owner who is both the dribbler and the player being updated. The old place goes
// into the prev fields, from which ball_update later walks the ball to carryPoint.
void ball_carryto(const PitchPoint* point)
{
    MatchBall& b = matchball;
    if (!b.owner || b.owner != matchstate.tickPlayer || b.owner != b.dribbler)
        return;
    PitchPoint p = *point;
    b.prevPosition = b.position;
    b.position = p;
    b.prevPositionFx = b.positionFx;
    b.positionFx = {fx_wrapshl(p.x, 16), fx_wrapshl(p.y, 16), fx_wrapshl(p.z, 16)};
    if (b.position.y < 9) {
        b.position.y = 9;
        b.positionFx.y = REST_HEIGHT;
    }
    b.carryPoint = p;
    b.flags |= BALL_CARRIED;
}

void ball_notekick(PlayerRecord* player, int kind)
{
    MatchBall& b = matchball;
    if (player != matchstate.restartKicker)
        matchstate.restartKicker = nullptr;
    int t = team_sideof(player);
    PlayerRecord* last = b.lastKickerOfTeam[t];
    // A repeat kick does not push out the earlier kicker: after A, B and B again, prevKickerOfTeam
    // is still A.
    if (!(b.prevKickerOfTeam[t] && last && last->index == player->index))
        b.prevKickerOfTeam[t] = last;
    b.lastKickerOfTeam[t] = player;
    b.lastKicker = player;
    TeamRecord* team = &matchteams[t];
    TeamRecord* other = &matchteams[1 - t];
    other->restartTaker = other->callPlayer = nullptr;
    if (team->callPlayer && player != team->callPlayer && team->support != team->callPlayer)
        team->callPlayer = nullptr;
    b.kickKind = kind;
}

void ball_update()
{
    MatchBall& b = matchball;
    int n = matchclock.stepTicks;
    b.lastUpdatePosFx = b.positionFx;
    if (!(b.flags & BALL_CARRIED) || b.goalContact) {
        bpath_generate(&b, &b.path, BPATH_SLOTS);
        bpath_advance(&b, n);
    } else {
        // The carry moved the ball already: it travels there along samples.
        b.position = b.prevPosition;
        b.positionFx = b.prevPositionFx;
        bphys_setcarried(1);
        // Zero velocity empties the ring without generating flight samples, so the carry's samples
        // are the first ones bpath_advance reads.
        bpath_rebuild(&b.path, 0, 0, 0, b.spin, BPATH_SLOTS);
        bpath_carry(&b, &b.path, n);
        bpath_advance(&b, n);
        b.flags &= ~BALL_CARRIED;
        const FixedPoint& p = b.positionFx;
        const FixedPoint& v = b.path.genVelocity;
        // Gives the flight the place and speed the carry ended with, so later generation continues
        // from there.
        bphys_load(p.x, p.y, p.z, v.x, v.y, v.z);
        bphys_setcarried(0);
    }
    // savedVelocity stays frozen while the hold runs. With a hold of 5 and 2 ticks per step it
    // goes 3, 1, 0, and the fourth update copies the velocity again.
    if (b.velocityHoldTicks == 0)
        b.savedVelocity = b.velocity;
    else
        b.velocityHoldTicks = b.velocityHoldTicks > n ? b.velocityHoldTicks - n : 0;
    b.lastPosition = b.position;
}

void ball_getrotation(Fixed out[4])
{
    for (int i = 0; i < 4; i++)
        out[i] = matchball.orientation[i];
}
