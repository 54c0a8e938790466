// Chasing the loose ball (777) and intercepting a pass or shot (778).  The
// two teams' chasers tell each other which point they go for through the
// duel messages and give way or shadow on what they hear.
#include "match/pstchase.h"

#include "match/ball.h"
#include "match/bact.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/kick.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/train.h"

namespace {

constexpr int32_t HEAD_LINE = 85;
// Shared by the chase and takeball: a ball below this height is run down along the ground, and
// only below it can it be taken.
constexpr int32_t GROUND_CEILING = 115;
constexpr int32_t TOUCH_CEILING = 76;
constexpr int32_t GIVEWAY_NEAR = 288;
constexpr int32_t TAKE_REACH = 96;
// Top bit of stateWord0; the keeper's message code is stored in the bits beside it.
constexpr uint32_t TOLD_TO_STOP = 0x80000000u;

// Values of stateWord1 in state 777. START picks HEADER, CHASE or HEADHEIGHT; HEADHEIGHT settles
// on MEET or CHASE; HEADER and MEET fall back to CHASE once their tick has passed. SHADOW is
// entered only through readmessages. State 778 numbers its own steps 0 to 4 in the same word.
enum : uint32_t { STEP_START, STEP_HEADHEIGHT, STEP_CHASE, STEP_HEADER, STEP_MEET, STEP_WAIT, STEP_STRAIGHT, STEP_SHADOW };

// The opposing team's ball player, or null without an opposing team or such a player; callers have
// to test for it.
PlayerRecord* opponentof(const PlayerRecord* p)
{
    const TeamRecord* opp = team_recordof(p)->opponent;
    return opp ? opp->ballPlayer : nullptr;
}
const PitchPoint& targetof(const PlayerRecord* p)
{
    return p->steer.target ? *p->steer.target : *loco_pos(&p->steer);
}
int32_t now() { return matchball.ticksSinceLaunch; }
bool movingaway(const PlayerRecord* p) { return p->steer.ballDist > p->steer.prevBallDist; }
bool airplay(const PlayerRecord* p) { return p->controller && (p->controller->options & 0x4); }
bool computerteam(const PlayerRecord* p) { return team_recordof(p)->humanCount == 0; }
// The opponents' half beyond the middle band.
bool attackingpart(const TeamRecord* t, int32_t z) { return z * team_attackdir(t) > pitchgeom.length / 8; }
// The middle band reaches an eighth of the length either side of z = 0, a quarter of the pitch in
// all, and belongs to neither part.
bool ownpart(const TeamRecord* t, int32_t z) { return z * team_attackdir(t) < -pitchgeom.length / 8; }

// The ball comes almost straight at a player running at it.
bool straightat(const PlayerRecord* p)
{
    const MatchBall& b = matchball;
    const SteeringBlock& s = p->steer;
    if (movingaway(p) || (b.velocity.x == 0 && b.velocity.z == 0))
        return false;
    const Angle travel = fx_atan2(b.velocity.x, b.velocity.z);
    // ballAngle points from the player to the ball, so a ball coming at him travels about 512
    // units away from it. The limits allow roughly two degrees of error on both the ball's line
    // and the player's run.
    return fx_abs(fx_anglewrap(travel - s.ballAngle)) > 506 && fx_abs(fx_anglewrap(s.ballAngle - s.moveDir)) <= 6;
}

// True means the player has already moved to state 769, so the caller must stop handling the chase
// at once.
bool volley(PlayerRecord* p, const PitchPoint& at, int32_t ticks)
{
    if (!plan_canvolley(p, &at, ticks))
        return false;
    pst_set(p, 769, 0, 0, 0, 0);
    return true;
}

// Step 1 of the chase: the messages, and the give-way rule.
void readmessages(PlayerRecord* p)
{
    uint32_t code = 0;
    const uint32_t kind = pst_readmessage(p, &code);
    uint32_t& step = p->stateWord1;
    // The keeper claims the ball anew every tick he goes for it: a claim
    // he has given up no longer holds a human chaser off the ball.
    p->stateWord0 &= ~TOLD_TO_STOP;
    if (kind == MSG_KEEPERCLAIM) {
        p->stateWord0 = TOLD_TO_STOP | code;
        return;
    }
    if (kind != MSG_DUEL)
        return;
    // A header message takes hold from any step, the others only from the step they answer, so a
    // late message cannot pull the player out of an unrelated one.
    if (code == DUEL_HEADER)
        step = STEP_HEADER;
    else if (code == DUEL_HEADHEIGHT && step == STEP_CHASE)
        step = STEP_MEET;
    else if (code == DUEL_WAIT && step == STEP_CHASE)
        step = STEP_WAIT;
    else if (code == DUEL_TURNAWAY && step == STEP_SHADOW)
        step = STEP_START;
    const PlayerRecord* o = opponentof(p);
    const TeamRecord* t = team_recordof(p);
    // Only a player without a controller gives way, and only to an opponent close to his target
    // and not losing the ball. An opponent who reports shadowing or turning away has given up the
    // ball himself; yielding to him too would leave it to nobody.
    if (p->controller || !o || o->steer.targetDist >= GIVEWAY_NEAR || movingaway(o) ||
        attackingpart(t, matchball.landingPoint.z) || step == STEP_START || step == STEP_SHADOW ||
        code == DUEL_SHADOW || code == DUEL_TURNAWAY)
        return;
    // Giving way needs the player to be nearer his own goal than the opponent, as the shadow step
    // places him on that side.
    if (p->steer.z * team_attackdir(t) >= o->steer.z * team_attackdir(t))
        return;
    const PitchPoint& ball = matchball.position;
    const int32_t d1 = fx_octdistto(ball, targetof(p)), d2 = fx_octdistto(ball, targetof(o));
    int32_t m = code == DUEL_MEETPASS ? 0 : 48, g = 80;
    if (t->aiLevel[1] == 0) {
        m *= 3;
        g = 240;
    }
    // Compares how far from the ball each means to meet it. With d1 = 300 and d2 = 240 the
    // difference of -60 is below -48 and he shadows. Within the margin he does so only if the ball
    // is over 128 away and the opponent is not g or more farther from his target. For a met pass m
    // is 0, so the first test alone decides.
    if (d2 - d1 < -m || (d2 - d1 < m && p->steer.ballDist > 128 && o->steer.targetDist - p->steer.targetDist < g))
        step = STEP_SHADOW;
}

struct Aim {
    PitchPoint at;
    // Chooses the steering in pst_chase: true runs with loco_stopat, false with plan_steerto.
    bool exact;
};

// Step 2's run for a low ball; false when the player left the state.
bool chaselow(PlayerRecord* p, Aim& aim)
{
    const MatchBall& b = matchball;
    TeamRecord* t = team_recordof(p);
    SteeringBlock& s = p->steer;
    // The player the ball was called for kicks it first time within 48 units, without passing
    // through the take of state 775.
    if (t->callPlayer == p && s.ballDist <= 48 && !(p->motion.seqFlags & SEQF_FLAG4)) {
        ball_setowner(p, 0);
        kick_perform(p, (int)t->callKind, b.position.y);
        pst_set(p, 768, 0, 0, 0, 0);
        return false;
    }
    int flag = 0;
    if (pst_lineballpoint(p, opponentof(p), &aim.at, &flag)) {
        aim.exact = flag != 0;
    } else {
        aim.exact = false;
        const bool sprinting = pst_sprinting(p) != 0;
        const Angle off = fx_abs(fx_anglewrap(s.moveDir - s.targetAngle));
        // Estimate of his average speed on the way: the mean of present and top speed, less a
        // charge for turning. With base 6 and speed 2 that is 4, then 3 at 300 units off the
        // target and 2 at 420. The floor of one unit keeps a zero or negative speed out of
        // pst_interceptpoint.
        Fixed speed = sprinting ? (s.sprintSpeed + s.speed) / 2 : (s.baseSpeed + s.speed) / 2;
        if (off >= 399)
            speed -= sprinting ? 3 * FX_ONE : 2 * FX_ONE;
        else if (off > 256)
            speed -= sprinting ? 2 * FX_ONE : FX_ONE;
        if (speed < FX_ONE)
            speed = FX_ONE;
        const int reach = pst_interceptpoint(loco_pos(&s), speed, &aim.at);
        // No meeting point found: run to where the ball lands instead.
        if (reach <= 0)
            aim.at = b.landingPoint;
        else if (computerteam(p) && volley(p, aim.at, reach - 1))
            return false;
        aim.exact = fx_octdistto(*loco_pos(&s), aim.at) > (sprinting ? 160 : 80);
    }
    if (straightat(p)) {
        aim = {b.position, true};
        p->stateWord1 = STEP_STRAIGHT;
    }
    return true;
}

// Step 5's choice of target by step; false when the player left the state.
bool choosetarget(PlayerRecord* p, Aim& aim)
{
    MatchBall& b = matchball;
    TeamRecord* t = team_recordof(p);
    SteeringBlock& s = p->steer;
    PlayerRecord* o = opponentof(p);
    const int32_t h = pst_ballheight();
    uint32_t& step = p->stateWord1;
    // Default for each step: one that only changes stateWord1 and breaks still has the landing
    // point to run to during this tick.
    aim = {b.landingPoint, false};
    switch (step) {
    case STEP_START:
        // Airborne ball with neither tick known: nothing to choose by yet, so START is kept and
        // tried again on the next call.
        if (b.flightTicks < 0 && b.headCrossTick < 0 && (b.position.y > 0 || b.velocity.y > 0))
            break;
        if (computerteam(p) && pst_goforheader(p, o))
            step = STEP_HEADER;
        else
            step = h < GROUND_CEILING && b.position.y < GROUND_CEILING ? STEP_CHASE : STEP_HEADHEIGHT;
        break;
    case STEP_HEADHEIGHT: {
        const int32_t ticks = b.headCrossTick - now();
        const PitchPoint& hp = b.headCrossPoint;
        const int32_t r = loco_reachdist(&s, s.runSpeed, fx_atan2(hp.x - s.x, hp.z - s.z), ticks, 0, 0);
        // The head-height point is worth going for only if he can cover the distance with at least
        // 49 units to spare.
        if (r - fx_octdistto(*loco_pos(&s), hp) < 49) {
            step = STEP_CHASE;
        } else {
            aim.at = hp;
            // Asks for a time slice four ticks before the ball reaches head height.
            match_addslice(ticks - 4);
            step = STEP_MEET;
        }
        break;
    }
    case STEP_CHASE: {
        pst_postduel(p, DUEL_CHASE);
        if (o && o->state == 772) {
            step = STEP_HEADER;
            break;
        }
        if (h < GROUND_CEILING)
            return chaselow(p, aim);
        const int32_t ticks = b.headCrossTick - now();
        if ((computerteam(p) || airplay(p)) && volley(p, b.headCrossPoint, ticks))
            return false;
        // Already there with more than 60 ticks in hand, so he waits for the ball instead of
        // running on the spot.
        if (s.targetDist < 16 && ticks > 60)
            step = STEP_WAIT;
        break;
    }
    case STEP_HEADER: {
        pst_postduel(p, DUEL_HEADER);
        if (now() >= b.highCrossTick) {
            pst_postduel(p, DUEL_CHASE);
            step = STEP_CHASE;
            break;
        }
        // A computer team draws on each tick and tries the volley when the low six bits are zero,
        // one value in 64. A team with a human uses no draw; the fixed 1 fails that test and
        // leaves only the air-play option.
        const uint32_t r = computerteam(p) ? rnd_match() : 1;
        if (((computerteam(p) && (r & 63) == 0) || airplay(p)) &&
            volley(p, b.highCrossPoint, b.highCrossTick - now()))
            return false;
        aim.at = b.highCrossPoint;
        if (fx_octdistto(*loco_pos(&s), aim.at) < 256 && t->humanCount == 0) {
            pst_set(p, 771, 0, 0, 0, 0);
            return false;
        }
        break;
    }
    case STEP_MEET: {
        pst_postduel(p, DUEL_HEADHEIGHT);
        const int32_t ticks = b.headCrossTick - now();
        if (ticks <= 0) {
            pst_postduel(p, DUEL_CHASE);
            step = STEP_CHASE;
            break;
        }
        if ((computerteam(p) || airplay(p)) && volley(p, b.headCrossPoint, ticks))
            return false;
        aim.at = b.headCrossPoint;
        // Hand-over to pst_intercept: close to the point, with over 60 ticks to prepare, and a
        // first-touch kick available.
        if (fx_octdistto(*loco_pos(&s), aim.at) <= 128 && ticks > 60 && pst_firsttouchkick(p, HEAD_LINE)) {
            pst_set(p, 778, 0, 0, 0, 0);
            return false;
        }
        break;
    }
    case STEP_WAIT:
        pst_postduel(p, DUEL_WAIT);
        if (movingaway(p)) {
            step = STEP_CHASE;
            break;
        }
        if (volley(p, b.headCrossPoint, b.headCrossTick - now()))
            return false;
        if (loco_turned(&s))
            aim.at = b.headCrossPoint;
        break;
    case STEP_STRAIGHT:
        pst_postduel(p, DUEL_CHASE);
        aim.at = b.position;
        // Once at the target but not facing the ball he is steered instead of stopped there.
        aim.exact = !(s.targetDist < 16 && !loco_facesball(&s));
        if (!straightat(p))
            step = STEP_CHASE;
        break;
    case STEP_SHADOW: {
        pst_postduel(p, DUEL_SHADOW);
        if (!o || o->state == PST_IDLE || o->state == PST_THINK) {
            step = STEP_START;
            break;
        }
        const PitchPoint& goal = pitchgeom.goalCentre[t->end & 1];
        const PitchPoint& ot = targetof(o);
        aim.at = ot;
        // Stands on the line from the opponent's target to the goal, 64 units off it, or 112 at
        // level 0, which leaves the opponent more room.
        fx_projectfrom(&ot, t->aiLevel[1] ? 64 : 112, fx_atan2(goal.x - ot.x, goal.z - ot.z), &aim.at);
        break;
    }
    default:
        step = STEP_START;
        break;
    }
    return true;
}

// Step 8: taking the ball.
void takeball(PlayerRecord* p)
{
    MatchBall& b = matchball;
    SteeringBlock& s = p->steer;
    TeamRecord* t = team_recordof(p);
    PlayerRecord* o = opponentof(p);
    if ((p->stateWord0 & TOLD_TO_STOP) || s.ballDist > TAKE_REACH || b.position.y >= GROUND_CEILING)
        return;
    // Leaves the ball to an opponent who is nearer, faces it within 120 degrees and comes at it
    // from about the same side, within 30 degrees.
    if (o && o->steer.ballDist < s.ballDist && o->state != PST_BALLCONTACT &&
        fx_abs(fx_anglewrap(o->steer.facing - o->steer.ballAngle)) <= 341 &&
        fx_abs(fx_anglewrap(o->steer.ballAngle - s.ballAngle)) <= 85)
        return;
    // Comes before the engage distance, so control can pass to this player while he is still
    // closing in. It also precedes the tests of p->controller below, which must see the result.
    if (!p->controller && t->humanCount && p->slot != 0 && !t->restartTaker && t->callPlayer != p)
        ctl_takefromfarthest(p, nullptr);
    // For the first 15 ticks after a launch a ball at 25 units per tick or more is too fast to
    // take.
    if (s.ballDist > pst_engagedistance(p) || (now() <= 15 && b.horizSpeed >= 25 * FX_ONE))
        return;
    const bool oNear = o && o->steer.ballDist <= 96;
    const bool oInBox = o && o->steer.ballDist <= 192;
    const bool ownHalf = s.z * team_attackdir(t) < 0;
    // Under pressure near his own goal a player without a controller passes at once instead of
    // bringing the ball under control in state 775.
    if (!p->controller && b.position.y < TOUCH_CEILING &&
        ((ownpart(t, s.z) && oNear) || (ownHalf && pitch_inanybox(loco_pos(&s)) && oInBox))) {
        ball_setowner(p, 0);
        pst_releasepass(p, 1);
        return;
    }
    pst_set(p, 775, 0, 0, 0, 0);
}

}  // namespace

// Decides whether an uncontrolled chaser should sprint for his target. `height` is the target's y:
// above zero, only a far target with the ball behind the player is worth it. Without an opposing
// ball player there is no race and the answer is 0.
int pst_chasesprint(PlayerRecord* player, int32_t height)
{
    const PlayerRecord* o = opponentof(player);
    if (!o)
        return 0;
    const SteeringBlock& s = player->steer;
    const TeamRecord* t = team_recordof(player);
    const int32_t dir = team_attackdir(t);
    if (height > 0) {
        if (s.targetDist <= 321)
            return 0;
        return (matchball.position.z - s.z) * dir < 0;
    }
    if (pitch_inanybox(loco_pos(&s)))
        return 1;
    if (plr_distance(player, o) <= 240 && o->steer.speed <= s.speed)
        return 1;
    if (o->steer.targetDist >= s.targetDist)
        return 0;
    // How much farther he has to run than the opponent. With 700 against 300 the difference is
    // 400: enough to try in his own half, where the limit is 480, but not in the attacking part,
    // where it is 320.
    const int32_t diff = s.targetDist - o->steer.targetDist;
    if ((o->steer.z - s.z) * dir < 0)
        return 1;
    if (s.z * dir < 0 && diff < 480)
        return 1;
    return attackingpart(t, s.z) && diff < 320;
}

void pst_chase(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    TeamRecord* t = team_recordof(player);
    // Has to run first: it renews the keeper's claim read on the next line and may change the step
    // that choosetarget acts on.
    readmessages(player);
    const bool told = (player->stateWord0 & TOLD_TO_STOP) != 0;
    // A keeper's claim sends only an uncontrolled player away. A human's player keeps running, but
    // takeball refuses him the ball while the claim stands.
    if (player->thinkDelay != 0 || matchclock.periodKind == PERIOD_SHOOTOUT || trainingstate.drillType == 3 ||
        (!player->controller && told)) {
        pst_reset(player);
        return;
    }
    if (b.owner == player) {
        pst_set(player, 776, 1, 0, 0, 0);
        return;
    }
    if (b.owner || matchstate.phase != PHASE_OPENPLAY) {
        pst_reset(player);
        return;
    }
    pst_aispeed(player);
    const int32_t h = pst_ballheight();
    // Leaves for the header state 772 while the ball is still above head line and before its tick,
    // if he is on the ground and the ball is not getting away. Teams without a human do this only
    // from the MEET step.
    if ((t->humanCount || player->stateWord1 == STEP_MEET) && h > HEAD_LINE && now() < b.headCrossTick &&
        s.y <= 0 && !movingaway(player) && plan_canheadball(player)) {
        pst_set(player, 772, 0, 0, 0, 0);
        return;
    }
    PlayerRecord* o = opponentof(player);
    if (t->callPlayer == player ||
        (o && pst_timetoreach(&s, &b.position) < pst_timetoreach(&o->steer, &b.position)))
        pst_startsprint(player);
    Aim aim{};
    // The state is checked as well as the result, so nothing below steers a player who has already
    // been moved to another state.
    if (!choosetarget(player, aim) || player->state != 777)
        return;
    if (player->controller && !(h > HEAD_LINE && b.lastKicker == player) && t->callPlayer != player &&
        matchstate.restartHelper != player && t->support != player) {
        PitchPoint pad;
        pst_humantarget(player, &pad);
        s.options |= 0x100000u;
        const ControllerRecord* c = player->controller;
        const Angle toAim = fx_atan2(aim.at.x - s.x, aim.at.z - s.z);
        const Angle padDir = fx_atan2(c->dirX, c->dirZ);
        // The computed aim helps a human only while his stick points within 85 units, about 30
        // degrees, of it. Otherwise his own target replaces it, and the TURNAWAY message lets an
        // opponent who was shadowing him start chasing again.
        if ((c->dirX == 0 && c->dirZ == 0) || fx_abs(fx_anglewrap(padDir - toAim)) > 85) {
            pst_postduel(player, DUEL_TURNAWAY);
            aim = {pad, false};
        }
    }
    // Clamped before the sprint decision and the steering, which both work on this point.
    pitch_clamp(&aim.at);
    if (!player->controller && pst_chasesprint(player, aim.at.y))
        pst_startsprint(player);
    if (aim.exact)
        loco_stopat(&s, &aim.at);
    else
        plan_steerto(player, &aim.at);
    // Last, because it can change the owner and the state; steering afterwards would act on a
    // player who is no longer chasing.
    takeball(player);
}

// Runs a prepared first-time kick in two lines of steps: 0, 1, 3 for a ball met at head height or
// high, and 0, 2, 4 for one met where it lands. He gets near, waits for the tick at which the
// motion must begin, then starts it and passes to state 768.
void pst_intercept(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    BallAction& a = player->action;
    if ((b.owner && b.owner != player) || matchstate.phase != PHASE_OPENPLAY) {
        pst_reset(player);
        return;
    }
    if (!player->controller) {
        uint32_t code = 0;
        if (pst_readmessage(player, &code) == MSG_DUEL && code == DUEL_HEADER && b.highCrossTick - now() > 60) {
            pst_set(player, 771, 0, 0, 0, 0);
            return;
        }
    }
    const int seq = a.motion;
    const bool high = seq == 2 || seq == 20 || seq == 21 || seq == 240;
    const PitchPoint& meet = high ? b.highCrossPoint : b.headCrossPoint;
    const int32_t meetTick = high ? b.highCrossTick : b.headCrossTick;
    // The point the interception runs to, kept in the state's argument words.
    PitchPoint to{(int32_t)player->stateArgA, 0, (int32_t)player->stateArgB};
    // The point lives in unsigned argument words between ticks, and the casts bring negative
    // coordinates back. Each change of `to` must be followed by this call or the next tick runs to
    // the old point.
    auto keep = [player, &to]() {
        player->stateArgA = (uint32_t)to.x;
        player->stateArgB = (uint32_t)to.z;
    };
    switch (player->stateWord1) {
    case 0: {
        const int32_t limit = player->controller ? 480 : 240;
        if (fx_octdistto(*loco_pos(&s), meet) > limit) {
            pst_reset(player);
            return;
        }
        const bool headFirst = fx_octdistto(*loco_pos(&s), b.headCrossPoint) < fx_octdistto(*loco_pos(&s), b.landingPoint);
        if ((headFirst || player->controller) && now() < b.headCrossTick) {
            kick_perform(player, player->intent, HEAD_LINE);
            a.deferredKind = player->intent;
            // Stands off from the meeting point by the action's own distance, on the reverse of
            // its angle, so that the motion carries him onto the ball.
            fx_projectfrom(&meet, a.measure, fx_anglewrap(a.angleOffset - 512), &to);
            keep();
            player->stateWord1 = 1;
        } else if (b.flightTicks - now() > 30) {
            to = b.landingPoint;
            keep();
            player->stateWord1 = 2;
        } else {
            pst_reset(player);
        }
        return;
    }
    case 1:
        pst_postduel(player, DUEL_HEADHEIGHT);
        plan_steerto(player, &to);
        if (fx_octdistto(*loco_pos(&s), to) > 15)
            return;
        if (now() > meetTick) {
            pst_reset(player);
            return;
        }
        // The motion must begin contactFrame ticks before the ball arrives: with meetTick 80,
        // contact at 12 and 50 now, the slice is 18 ticks ahead, at tick 68.
        match_addslice(meetTick - a.contactFrame - now());
        player->stateWord1 = 3;
        return;
    case 2: {
        pst_postduel(player, DUEL_CHASE);
        plan_steerto(player, &to);
        if (fx_octdistto(*loco_pos(&s), to) > 288)
            return;
        if (movingaway(player)) {
            pst_reset(player);
            return;
        }
        if (!player->controller || airplay(player)) {
            if (a.launchKind == LAUNCH_PASS)
                bact_kickto(&a, &a.targetRec, 0, nullptr, a.power, -1, 0, a.power > 0 ? 1 : 2, a.power > 0 ? 1 : 0,
                            0, 2);
            else
                bact_kickto(&a, &a.targetRec, 1, &a.target, a.power, a.target.y, 0, 3, 2, 0, 3);
        } else {
            static const int16_t humanKinds[3] = {5, 4, 6};
            // Intents 9, 10 and 11 become kinds 5, 4 and 6; with other intents the action stays as
            // it was.
            if (player->intent >= 9 && player->intent <= 11)
                kick_perform(player, humanKinds[player->intent - 9], 0);
        }
        // Worked out only now because the calls above may set up the action whose distance and
        // angle it reads.
        fx_projectfrom(&b.landingPoint, a.measure, fx_anglewrap(a.angleOffset - 512), &to);
        keep();
        match_addslice(b.flightTicks - a.contactFrame - now());
        player->stateWord1 = 4;
        return;
    }
    case 3:
    case 4: {
        const bool meeting = player->stateWord1 == 3;
        pst_postduel(player, meeting ? DUEL_HEADHEIGHT : DUEL_CHASE);
        if (fx_octdistto(*loco_pos(&s), to) <= (meeting ? 16 : 32))
            loco_stopat(&s, &to);
        else
            plan_steerto(player, &to);
        const int32_t at = (meeting ? meetTick : b.flightTicks) - a.contactFrame;
        if (now() < at)
            return;
        // At head height the start tick must be hit exactly, and one tick late gives the kick up.
        // On the ground a late start is accepted unless the ball is moving away and he is over 48
        // units from his spot.
        if (meeting ? now() > at : (movingaway(player) && fx_octdistto(*loco_pos(&s), to) > 48)) {
            pst_reset(player);
            return;
        }
        bact_start(&a);
        pst_set(player, 768, 0, 0, 0, 0);
        return;
    }
    default:
        return;
    }
}
