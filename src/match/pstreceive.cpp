// Receiving the ball and supporting the player on it: the support run
// (779), meeting a team-mate's pass first time (770), the header (771),
// bringing a dropping ball down at head height (772) and the first touch
// of an arriving ball by its height (775).
#include "match/pstreceive.h"

#include "match/ball.h"
#include "match/bact.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/kick.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"

// Push length by rating, read by pst_firsttouch after it clamps the rating to 0..19: rating 0
// gives 40, rating 19 gives 0.
const int32_t TouchPushTable[20] = {40, 38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 26, 8, 6, 4, 0};

namespace {

constexpr int SEQ_TOCONTACT = -100;
constexpr int SEQ_CHESTA = 5, SEQ_CHESTB = 6;
constexpr int SEQ_STANDPOSE = 358;
constexpr int SFX_TOUCH = 4, SFX_TRAP = 33;
// Starting from the first meeting tick, pst_planmeeting tries 2, 4 and so on up to 14 ticks later;
// 16 would pass the limit of 15 and ends the search.
constexpr int32_t MEET_POSTPONE = 2;
constexpr int32_t MEET_GIVEUP = 15;
constexpr int32_t HEADER_KICKHEIGHT = 178;
// Ball heights that choose the first touch: 114 and up is left alone, 86 to 113 goes to the chest,
// 33 to 85 is trapped and pushed on, and below 33 it is simply taken.
constexpr int32_t TOUCH_TOOHIGH = 114, TOUCH_CHEST = 86, TOUCH_LOW = 33;

// One motion for each sixteenth of a turn between the ball's travel and the wanted direction;
// entry 0 is onward with the ball, entry 8 back the way it came.
const int16_t ControlMotions[16] = {419, 418, 416, 416, 422, 422, 420, 420, 424, 421, 421, 423, 423, 417, 417, 419};

PlayerRecord* opponentof(const PlayerRecord* p)
{
    const TeamRecord* opp = team_recordof(p)->opponent;
    return opp ? opp->ballPlayer : nullptr;
}
// The clock of the ball's flight. flightTicks, headCrossTick, highCrossTick and a meeting's tick
// are on the same clock, so subtracting now() gives the ticks left.
int32_t now() { return matchball.ticksSinceLaunch; }
bool movingaway(const PlayerRecord* p) { return p->steer.ballDist > p->steer.prevBallDist; }
bool airplay(const PlayerRecord* p) { return p->controller && (p->controller->options & 0x4); }
bool looseinplay() { return !matchball.owner && matchstate.phase == PHASE_OPENPLAY; }
bool mayhead(const PlayerRecord* p) { return !(p->ratings && (p->ratings->status & RATE_LIMPING)); }
bool onground(const PlayerRecord* p) { return p->steer.y <= 0; }
Angle balltravel() { return fx_atan2(matchball.velocity.x, matchball.velocity.z); }

// A state's own point kept in its two argument words.
void keeppoint(PlayerRecord* p, const PitchPoint& at)
{
    p->stateArgA = (uint32_t)at.x;
    p->stateArgB = (uint32_t)at.z;
}
PitchPoint keptpoint(const PlayerRecord* p) { return {(int32_t)p->stateArgA, 0, (int32_t)p->stateArgB}; }

// The point is taken by value, so clamping it to the pitch leaves the caller's point, often one of
// the ball's own, unchanged.
void walkto(PlayerRecord* p, PitchPoint at)
{
    pitch_clamp(&at);
    plan_steerto(p, &at);
}

void facetheball(PlayerRecord* p) { p->steer.wantFacing = p->steer.ballAngle; }

void release(PlayerRecord* p) { ball_clearowner(p); }

void endmeeting(PlayerRecord* p)
{
    team_recordof(p)->callPlayer = nullptr;
    pst_reset(p);
}

// The predicted ball `tick` (match ticks of the flight) ahead of now; the
// landing point when not predicted.
PitchPoint ballat(int32_t tick)
{
    PitchPoint at = matchball.landingPoint;
    bpath_pos(tick - now(), 0, &at);
    return at;
}

}  // namespace

// Finds a tick and point of the ball's flight that the player can reach in time. The caller must
// have set m.toMarkA, the ticks the kick motion needs before its mark. On 0 the player has already
// been put into state 777, so the caller must return without touching his state.
int pst_planmeeting(PlayerRecord* p, PassMeeting& m)
{
    MatchBall& b = matchball;
    SteeringBlock& s = p->steer;
    const int32_t n = m.toMarkA;
    // Too little flight is left for the motion plus 4 ticks, so a later landing is sought. With 20
    // ticks gone, flightTicks 30 and n 10, only 10 remain of the 14 needed, and the search starts
    // from tick 34.
    if (b.flightTicks - now() < n + 4) {
        const int32_t after = now() + n + 4;
        const int landing = fx_firstabove((const int16_t*)b.path.landingList, b.path.landingCount, after);
        m.tick = landing >= 0 ? landing : after;
        TeamRecord* t = team_recordof(p);
        // The call must last at least until the meeting, or it could run out while the player is
        // still on his way.
        if ((int32_t)t->callTimer < m.tick)
            t->callTimer = (uint32_t)m.tick;
        m.point = ballat(m.tick);
    } else {
        m.tick = b.flightTicks;
        m.point = b.landingPoint;
    }
    const int32_t first = m.tick;
    // The path is predicted only BPATH_SLOTS ticks ahead; a postponed meeting at or past that has
    // no position to aim for.
    const int32_t last = now() + BPATH_SLOTS;
    for (;;) {
        const Angle to = fx_atan2(m.point.x - s.x, m.point.z - s.z);
        const int32_t reach = loco_reachdist(&s, s.runSpeed, to, m.tick - now(), 0, 0);
        if (fx_octdistto(*loco_pos(&s), m.point) - reach <= 0)
            return 1;
        m.tick += MEET_POSTPONE;
        if (m.tick > first + MEET_GIVEUP || m.tick >= last) {
            pst_set(p, 777, 0, 0, 0, 0);
            return 0;
        }
        m.point = ballat(m.tick);
    }
}

// Picks the motion that brings a high ball down. Pad bit 0x400 wins even without a direction,
// while 0x800 counts only with one. Without a controller the direction comes from
// pst_firsttouchdir.
int pst_controlmotion(PlayerRecord* player)
{
    Angle wanted;
    if (const ControllerRecord* c = player->controller) {
        if (c->pad & 0x400)
            return 418;
        if (c->dirX == 0 && c->dirZ == 0)
            return 424;
        if (c->pad & 0x800)
            return 419;
        wanted = fx_atan2(c->dirX, c->dirZ);
    } else {
        wanted = pst_firsttouchdir(player);
    }
    // Adding 32 centres each 64-unit sector on its direction: a difference of 500 gives 532 >> 6 =
    // 8, motion 424, and 1000 gives 16, which the mask wraps to entry 0, motion 419.
    const uint32_t sector = ((uint32_t)((wanted - balltravel()) & 1023) + 32) >> 6;
    return ControlMotions[sector & 15];
}

// Follows the run that the owner's action describes, recomputing the point on each call, and gives
// up as soon as no team-mate owns the ball.
void pst_support(PlayerRecord* player)
{
    MatchBall& b = matchball;
    player->steer.options |= LOCO_FACEMOVE;
    PlayerRecord* owner = b.owner;
    if (!owner || owner == player || team_recordof(owner) != team_recordof(player)) {
        pst_reset(player);
        return;
    }
    player->flags &= ~PLF_STATE10;
    facetheball(player);
    const BallAction& a = owner->action;
    PitchPoint to;
    if (a.targetMode == 1) {
        to = a.target;
    } else {
        // Without an absolute target the run is an offset: from the owner himself in open play,
        // otherwise from the restart spot.
        to = matchstate.phase == PHASE_OPENPLAY ? *loco_pos(&owner->steer) : b.restartSpot;
        to.x += a.targetRec.dx;
        to.z += a.targetRec.dz;
    }
    PitchPoint held = to;
    // The wanted point may be offside; pst_holdline brings it back before he is sent there.
    pst_holdline(player, &to, &held);
    walkto(player, held);
}

// Runs in three steps held in stateWord1: 0 prepares the kick and plans the meeting, 1 waits for
// the tick at which the motion must start, 2 sees the motion through. The checks above the switch
// run on every call, so a lost ball or a lost call ends any step.
void pst_meetpass(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    TeamRecord* t = team_recordof(player);
    BallAction& a = player->action;
    PassMeeting& m = pstmeeting[team_sideof(player)];
    const uint32_t step = player->stateWord1;
    // Being the restartHelper matters only until the motion starts; after that the last step makes
    // its own check. Owning the ball also keeps him in the state.
    if ((b.owner && b.owner != player) || (matchstate.restartHelper != player && step <= 1 && b.owner != player)) {
        endmeeting(player);
        return;
    }
    s.options |= LOCO_FACEMOVE;
    pst_postduel(player, DUEL_MEETPASS);
    // A human restart taker's waiting command becomes this player's call, valid for 120 ticks.
    // Without it a player not yet called would be sent to state 777 below.
    if (!player->controller && t->restartTaker && t->restartTaker->controller && t->callPlayer != player &&
        t->commandWord) {
        t->callPlayer = player;
        t->callKind = t->commandWord;
        t->callTimer = 120;
    }
    if (t->callPlayer == player)
        pst_startsprint(player);
    // The ball is already at his feet and within about 70 degrees of his front while the planned
    // point is still over 80 away. Its horizontal speed is taken off, its vertical speed kept, and
    // the meeting planned again; the switch reads stateWord1 afresh, so step 0 runs in this same
    // call.
    if (step == 1 && s.ballDist <= 48 && s.targetDist > 80 && fx_abs(fx_anglewrap(s.facing - s.ballAngle)) <= 199) {
        const FixedPoint up{0, b.velocity.y, 0};
        ball_launchvel(player, &up, 0, 0, 0);
        player->stateWord1 = 0;
    }
    if (t->callPlayer != player) {
        pst_set(player, 777, 0, 0, 0, 0);
        return;
    }
    switch (player->stateWord1) {
    case 0: {
        if (player->motion.seqFlags & SEQF_FLAG4)
            return;
        if (!player->controller && !t->restartTaker) {
            t->callPlayer = nullptr;
            pst_set(player, 777, 0, 0, 0, 0);
            return;
        }
        // The order matters: kick_perform chooses the motion, its mark gives toMarkA, and
        // pst_planmeeting needs that. A negative mark counts as 0.
        kick_perform(player, (int)t->callKind, 0);
        a.deferredKind = (int32_t)t->callKind;
        const int32_t mark = seq_markA(a.motion);
        m.toMarkA = mark > 0 ? mark : 0;
        if (!pst_planmeeting(player, m))
            return;
        int32_t dist = 0, ang = 0;
        seq_measure(a.motion, 0, SEQ_TOCONTACT, 0, 0, &dist, &ang);
        PitchPoint root = m.point;
        // The motion carries the contact point away from his feet by dist at ang. Going the same
        // distance back from the ball (512 is half a turn) gives the spot to stand on, so that the
        // foot arrives where the ball is.
        fx_projectfrom(&m.point, dist, fx_anglewrap(ang + a.motionFacing - 512), &root);
        pitch_clamp(&root);
        loco_stopat(&s, &root);
        s.wantFacing = a.motionFacing;
        // Step 1 starts the motion only when exactly toMarkA ticks are left, so a slice is asked
        // for at that tick. With the meeting at 60, now 40 and 8 ticks to the mark, that is 12
        // ticks on.
        match_addslice(m.tick - now() - m.toMarkA);
        player->stateWord1 = 1;
        return;
    }
    case 1: {
        const int32_t n = m.toMarkA;
        const int32_t left = m.tick - now();
        if (left > n)
            return;
        // The slide can make up about 6 units per tick, with 40 allowed for short motions: n 8
        // accepts 48, n 5 accepts 40. Farther off, or with fewer than n ticks left, the prepared
        // kick is cancelled.
        const int32_t close = 6 * n > 40 ? 6 * n : 40;
        if (left == n && s.targetDist < close) {
            bact_start(&a);
            seq_slide(&player->motion, s.targetDx, s.targetDz, n > 0 ? n : 1);
            match_addslice(n);
            player->stateWord1 = 2;
            return;
        }
        bact_cancel(&a);
        pst_set(player, 777, 0, 0, 0, 0);
        return;
    }
    default:
        // The call and the restart taker are cleared together, so neither can start another
        // meeting once this one is over.
        if (now() > m.tick || matchstate.restartHelper != player) {
            t->callPlayer = nullptr;
            t->restartTaker = nullptr;
            player->thinkDelay = 0;
            pst_reset(player);
        }
        return;
    }
}

// Walks under the ball, prepares the header once he is close, then waits on the chosen spot until
// the time left equals the motion's time to contact, when state 768 carries it out.
void pst_headball(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    BallAction& a = player->action;
    const TeamRecord* t = team_recordof(player);
    if (!mayhead(player) || (player->slot == 0 && pst_keepercanhandle(player)) || !looseinplay()) {
        pst_reset(player);
        return;
    }
    // Tried on every call, so even a header already prepared gives way to a volley when one
    // becomes possible.
    if ((t->humanCount == 0 || player->intent == 14 || airplay(player)) &&
        plan_canvolley(player, &b.headCrossPoint, b.headCrossTick - now())) {
        pst_set(player, 769, 0, 0, 0, 0);
        return;
    }
    pst_postduel(player, DUEL_HEADER);
    switch (player->stateWord1) {
    case 0:
        walkto(player, b.highCrossPoint);
        player->stateWord1 = 1;
        return;
    case 1: {
        // Over 336 away, or with fewer than 10 ticks left, there is no time to get into place and
        // prepare.
        if (s.targetDist > 336 || b.highCrossTick - now() < 10) {
            pst_reset(player);
            return;
        }
        if (s.targetDist > 112) {
            walkto(player, b.highCrossPoint);
            return;
        }
        if ((movingaway(player) && !player->controller) || !onground(player))
            return;
        // pst_firsttimeball chooses for a computer player, and for an airplay human whose intent
        // is not 14; other humans get the kick they asked for, at header height.
        if (!player->controller || (airplay(player) && player->intent != 14))
            pst_firsttimeball(player);
        else
            kick_perform(player, player->intent, HEADER_KICKHEIGHT);
        // Nothing was asked of the foot or head: no header to wait for.
        if (!(a.flags & BACT_PREPARED)) {
            pst_reset(player);
            return;
        }
        PitchPoint to = b.highCrossPoint;
        fx_projectfrom(&b.highCrossPoint, a.measure, fx_anglewrap(a.angleOffset - 512), &to);
        pitch_clamp(&to);
        // Step 2 needs this spot again on later calls, so it is kept in the state's arguments.
        keeppoint(player, to);
        plan_steerto(player, &to);
        facetheball(player);
        match_addslice(b.highCrossTick - now() - a.contactFrame);
        player->stateWord1 = 2;
        return;
    }
    default: {
        const PitchPoint to = keptpoint(player);
        if (fx_octdistto(*loco_pos(&s), to) <= 32)
            loco_stopat(&s, &to);
        // Also true when the moment has already passed, so a late call still starts the header.
        if (b.highCrossTick - now() <= a.contactFrame) {
            pst_set(player, 768, 1, 0, 0, 0);
            return;
        }
        facetheball(player);
        return;
    }
    }
}

void pst_controlhigh(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    BallAction& a = player->action;
    TeamRecord* t = team_recordof(player);
    PlayerRecord* o = opponentof(player);
    // In a team without humans, an opponent close to his own spot will get there first. Waiting to
    // bring the ball down would lose it, so he goes for the header instead.
    if (!player->controller && t->humanCount == 0 && o && (o->state == 769 || o->state == 771 || o->state == 772) &&
        o->steer.targetDist < 64 && s.targetDist > o->steer.targetDist + 16) {
        pst_set(player, 771, 0, 0, 0, 0);
        return;
    }
    if (matchstate.phase != PHASE_OPENPLAY || !mayhead(player) || t->ballPlayer != player) {
        pst_reset(player);
        return;
    }
    pst_postduel(player, DUEL_HEADHEIGHT);
    switch (player->stateWord1) {
    case 0:
        walkto(player, b.headCrossPoint);
        player->stateWord1 = 1;
        return;
    case 1: {
        if (b.owner || now() > b.headCrossTick) {
            pst_reset(player);
            return;
        }
        if (s.targetDist > 112) {
            walkto(player, b.headCrossPoint);
            return;
        }
        if (movingaway(player) || !onground(player))
            return;
        const int motion = pst_controlmotion(player);
        player->intent = (int16_t)motion;
        int32_t dist = 0, ang = 0;
        const int k = seq_measure(motion, 0, SEQ_TOCONTACT, 0, 0, &dist, &ang);
        bact_arm(&a, motion, k, dist, ang);
        const int32_t ticks = b.headCrossTick - now();
        // The motion needs k ticks to contact; with fewer left he could not meet the ball at head
        // height.
        if (k > ticks) {
            pst_reset(player);
            return;
        }
        PitchPoint to = b.headCrossPoint;
        // The spot lies dist short of the crossing point on his side, so the motion's own movement
        // brings him to the ball.
        fx_projectfrom(&b.headCrossPoint, dist, fx_anglewrap(s.ballAngle - 512), &to);
        walkto(player, to);
        match_addslice(ticks - k);
        facetheball(player);
        player->stateWord1 = 2;
        return;
    }
    case 2: {
        if (b.headCrossTick - now() > a.contactFrame) {
            facetheball(player);
            return;
        }
        // The motion is chosen again here, so a human can change direction until it starts.
        seq_play(&player->motion, pst_controlmotion(player), nullptr, s.ballAngle);
        const int32_t v = a.contactFrame;
        // The slide is limited to 16 units per tick of the motion, held between 32 and 128: 4
        // ticks allow 64, 10 ticks allow 128. Beyond that he plays the motion where he is.
        if (s.targetDist < (v * 16 < 32 ? 32 : v * 16 > 128 ? 128 : v * 16))
            seq_slide(&player->motion, s.targetDx, s.targetDz, v > 0 ? v : 1);
        match_addslice(v);
        player->stateWord1 = 3;
        return;
    }
    case 3: {
        if (b.owner || matchstate.phase != PHASE_OPENPLAY) {
            player->stateWord1 = 4;
            return;
        }
        if (seq_channeltime(&player->motion) < a.contactFrame)
            return;
        const int32_t above = b.position.y - s.y;
        // Contact is judged by where the ball really is: 76 to 130 above his own height and at
        // most 77 away. Otherwise he has missed it, plays a standing pose, and step 4 ends the
        // state without the ball.
        if (above >= 76 && above <= 130 && s.ballDist <= 77) {
            if (player->slot == 0)
                plan_keeperrelease(player);
            ball_setowner(player, 0);
            b.dribbler = player;
            matchstate.restartHelper = nullptr;
            t->support = nullptr;
            msv_AEV_playsfxat(&b.position, SFX_TOUCH);
            if (t->humanCount && !t->restartTaker)
                ctl_takefromfarthest(player, nullptr);
            loco_headto(&s, &b.position);
        } else {
            seq_play(&player->motion, SEQ_STANDPOSE, nullptr, s.moveDir);
        }
        player->stateWord1 = 4;
        return;
    }
    default:
        if (!(player->motion.seqFlags & SEQF_RUNCYCLE))
            return;
        // He owns the ball but it is still dropping; he stays with it until it is at 31 or lower
        // before going on to state 776.
        if (b.owner == player && b.position.y > 31) {
            loco_headto(&s, &b.position);
        } else if (b.owner == player) {
            msv_AEV_passreceived(player);
            pst_set(player, 776, 0, 0, 0, 0);
        } else {
            matchstate.restartHelper = nullptr;
            t->support = nullptr;
            pst_reset(player);
        }
        return;
    }
}

namespace {

// Step 0 of the first touch: by the ball's height.  The next step, or -1
// when the player left the state.
int touchbyheight(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    if (player->slot == 0)
        plan_keeperrelease(player);
    const int32_t h = b.position.y;
    if (h >= TOUCH_TOOHIGH) {
        release(player);
        pst_reset(player);
        return -1;
    }
    if (h >= TOUCH_CHEST) {
        release(player);
        // True when the ball comes within 128 units (45 degrees) of straight at his front; a ball
        // from the side or behind cannot be taken on the chest.
        const bool straight = fx_abs(fx_anglewrap(balltravel() - s.facing)) > 384;
        if (!loco_facesball(&s) || !straight) {
            pst_reset(player);
            return -1;
        }
        match_addslice(b.headCrossTick - now() - 2);
        return 1;
    }
    if (h < TOUCH_LOW) {
        msv_AEV_playsfxat(&b.position, SFX_TRAP);
        msv_AEV_passreceived(player);
        ball_setowner(player, 0);
        return 6;
    }
    ball_setowner(player, 0);
    // More than about 120 degrees off his front the ball is behind him and cannot be trapped, so
    // the ownership just taken is given back.
    if (fx_abs(fx_anglewrap(s.facing - s.ballAngle)) > 340) {
        release(player);
        pst_reset(player);
        return -1;
    }
    msv_AEV_playsfxat(&b.position, SFX_TRAP);
    return 4;
}

// Step 1: the chest.
int touchchest(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    // Zero here means the ball travels straight at him; up to 45 degrees either side is accepted.
    if (!loco_facesball(&s) || fx_abs(fx_anglewrap(balltravel() - s.ballAngle + 512)) > 128) {
        release(player);
        pst_reset(player);
        return -1;
    }
    const uint32_t r = rnd_match();
    const int motion = seq_resolve((r & 3) ? SEQ_CHESTA : SEQ_CHESTB);
    int32_t dist = 0, ang = 0;
    int k = seq_measure(motion, 0, SEQ_TOCONTACT, 0, 0, &dist, &ang);
    if (k < 0)
        k = 0;
    seq_play(&player->motion, motion, nullptr, s.ballAngle);
    PitchPoint root = *loco_pos(&s);
    fx_projectfrom(loco_pos(&s), dist, fx_anglewrap(s.ballAngle + ang), &root);
    PitchPoint q = b.position;
    bpath_pos(k, 0, &q);
    const int32_t lead = b.radius + 16;
    // Moves the target from the ball's centre to where his body should be at contact: radius plus
    // 16 from the ball, on his side.
    fx_projectfrom(&q, lead, fx_atan2(s.x - q.x, s.z - q.z), &q);
    if (fx_octdistto(root, q) <= 64) {
        seq_slide(&player->motion, q.x - root.x, q.z - root.z, k > 0 ? k : 1);
    } else {
        // The motion would end over 64 from the ball, too far to slide. The ball is put in front
        // of him instead, and k 0 makes the contact immediate.
        PitchPoint front{0, b.position.y, 0};
        fx_projectfrom(loco_pos(&s), lead, s.facing, &front);
        ball_place(&front, 0, 0);
        k = 0;
    }
    bact_arm(&player->action, motion, k, dist, ang);
    match_addslice(k);
    return 2;
}

// The push of a trapped ball: (length along `dir`) as a launch.
void push(PlayerRecord* player, int32_t length, Angle dir, Fixed perUnit, Fixed vy, bool addRun)
{
    PitchPoint v{0, 0, 0};
    const PitchPoint origin{0, 0, 0};
    fx_projectfrom(&origin, length, dir, &v);
    FixedPoint vel{v.x * perUnit, vy, v.z * perUnit};
    if (addRun) {
        vel.x += player->steer.velX;
        vel.z += player->steer.velZ;
    }
    ball_launchvel(player, &vel, 0, 0, 0);
}

}  // namespace

void pst_firsttouch(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    TeamRecord* t = team_recordof(player);
    int rating = player->ratings ? player->ratings->skills[10] : 0;
    rating = rating < 0 ? 0 : rating > 19 ? 19 : rating;
    const int32_t l = TouchPushTable[rating];
    if ((b.owner && b.owner != player) || matchstate.phase != PHASE_OPENPLAY) {
        pst_reset(player);
        return;
    }
    PlayerRecord* o = opponentof(player);
    // The opponent is better placed, so the ball is given up and thinkDelay cleared to let him
    // react at once.
    if (o && pst_prefer(player, o)) {
        release(player);
        player->thinkDelay = 0;
        pst_reset(player);
        return;
    }
    for (;;) {
        // A step answers -1 when the player has left the state, 0 to wait for the next call, or
        // the number of the next step, which runs at once in this loop.
        int next = -1;
        switch (player->stateWord1) {
        case 0:
            next = touchbyheight(player);
            break;
        case 1:
            next = touchchest(player);
            break;
        case 2: {
            if (seq_channeltime(&player->motion) < player->action.contactFrame) {
                next = 0;
                break;
            }
            if (b.velocity.x != 0 && b.velocity.z != 0 &&
                fx_abs(fx_anglewrap(balltravel() - fx_anglereverse(s.facing))) > 114) {
                pst_reset(player);
                return;
            }
            ball_setowner(player, 0);
            msv_AEV_playsfxat(&b.position, SFX_TOUCH);
            const uint32_t r = rnd_match();
            // Rating 0 pushes 72 or, on an odd draw, 52; rating 19 always 32. The downward speed
            // brings the ball off the chest to the ground.
            push(player, (l >> (r & 1)) + 32, s.facing, FX_ONE / 32, -3 * FX_ONE, false);
            next = 3;
            break;
        }
        case 3:
            if (player->motion.seqFlags & SEQF_RUNCYCLE) {
                pst_set(player, 776, 0, 0, 0, 0);
                return;
            }
            next = 0;
            break;
        case 4: {
            const uint32_t r = rnd_match();
            // Rating 0 gives 44, or 6 on an odd draw; the added 4 keeps some push even at rating
            // 19.
            const int32_t length = (l >> ((r & 1) ? 4 : 0)) + 4;
            Angle dir = s.ballAngle;
            if (s.speed > 7 * FX_ONE / 2)
                dir = s.moveDir;
            else if (s.speed > 3 * FX_ONE / 2)
                dir = fx_anglewrap((s.moveDir + s.ballAngle) / 2);
            // His own kick of fewer than 11 ticks ago is still moving the ball, so it is not
            // pushed a second time.
            if (!(b.lastKicker == player && b.ticksSinceLaunch < 11))
                push(player, length, dir, 1024, 0, true);
            next = 5;
            break;
        }
        case 5:
            if (player->stateTicks > 15) {
                pst_set(player, 776, 0, 0, 0, 0);
                return;
            }
            next = 0;
            break;
        default: {
            // A ball getting away is slowed to 4 units per tick along its own direction, height
            // speed unchanged: at 8 both parts are halved. The 64-bit product avoids overflow.
            if (s.ballDist > 66 && b.horizSpeed > 4 * FX_ONE) {
                const FixedPoint slow{(Fixed)((int64_t)b.velocity.x * (4 * FX_ONE) / b.horizSpeed), b.velocity.y,
                                      (Fixed)((int64_t)b.velocity.z * (4 * FX_ONE) / b.horizSpeed)};
                ball_launchvel(player, &slow, 0, 0, 0);
            }
            // A waiting call turns the touch into a first-time kick once the ball is within 192;
            // until then he keeps walking to it.
            if (t->callPlayer == player && !(player->motion.seqFlags & SEQF_FLAG4)) {
                if (s.ballDist <= 192) {
                    ball_setowner(player, 0);
                    kick_perform(player, (int)t->callKind, b.position.y);
                    pst_set(player, 768, 0, 0, 0, 0);
                    return;
                }
                next = 0;
                break;
            }
            pst_set(player, 776, 0, 0, 0, 0);
            return;
        }
        }
        // A step may have changed the state itself; writing stateWord1 after that would disturb
        // the new state.
        if (next < 0 || player->state != 775)
            return;
        if (next == 0)
            break;
        const bool fromHeight = player->stateWord1 == 0;
        player->stateWord1 = (uint32_t)next;
        // The chest waits for the ball's crossing it has cut the step at.
        if (fromHeight && next == 1)
            return;
    }
    // Reached when a step has to wait: he keeps closing on the ball meanwhile.
    walkto(player, b.position);
}
