// General play: the message slot through which players coordinate, and the
// states that carry out kicks: the armed kick (768) with its referee calls
// after restart kicks, the jumping volley (769), stopping the ball and
// knocking it aside (773) or on (780), and the chase run once (782).
#include "match/fx.h"
#include "match/pstplay.h"

#include "match/ball.h"
#include "match/bact.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"

namespace {

// A loose ball ends the kick only when it lies beyond KICK_REACH and is still receding. Within
// KICK_NEAR and no higher than KICK_HIGH it can be struck. KICK_CONTACT is the tighter limit for
// kicks without a contact frame.
constexpr int32_t KICK_REACH = 128;
constexpr int32_t KICK_HIGH = 38;
constexpr int32_t KICK_NEAR = 96;
constexpr int32_t KICK_CONTACT = 32;
constexpr int32_t RUNUP_NEAR = 16;
// The ball must be strictly between these heights at contact, so 77 to 113 counts. A predicted
// ball above the upper one is waited for, one below the lower one ends the volley.
constexpr int32_t VOLLEY_LOW = 76, VOLLEY_HIGH = 114;
constexpr int32_t VOLLEY_CONTACT = 80;
constexpr int32_t KNOCK_NEAR = 67;
constexpr uint32_t KNOCK_TIMEOUT = 61;
constexpr int32_t KNOCKON_LENGTH = 320, KNOCKASIDE_LENGTH = 160;
constexpr int32_t BUSY_TICKS = 90;
constexpr int SEQ_VOLLEYA = 243;
constexpr int SEQ_TOCONTACT = -100;

PlayerRecord* opponentof(const PlayerRecord* p)
{
    // The rival is whoever the other side currently has as its ball player, so it can change from
    // tick to tick. Callers must cope with null.
    const TeamRecord* opp = team_recordof(p)->opponent;
    return opp ? opp->ballPlayer : nullptr;
}
const PitchPoint& targetof(const PlayerRecord* p)
{
    // Without a target the player's own position stands in, so distances between two players'
    // targets can be taken without a null check.
    return p->steer.target ? *p->steer.target : *loco_pos(&p->steer);
}
bool looseinplay() { return !matchball.owner && matchstate.phase == PHASE_OPENPLAY; }
void callref(int code, int team)
{
    if (refentry)
        refentry(code, team);
}

void stopatball(PlayerRecord* p) { loco_stopat(&p->steer, &matchball.position); }

// The kicker dribbles the ball up to the contact when the contact lies
// inside the motion.
void keepdribbling(PlayerRecord* p)
{
    // Callers run this after bact_start. Ownership is tested too, so a kicker who has not got the
    // ball never becomes its dribbler.
    if ((p->action.flags & BACT_CONTACTBEFOREEND) && matchball.owner == p)
        matchball.dribbler = p;
}

// Step 1: strike at once, the remaining run to the target spread over the
// motion unless the opponent is the nearer to a shared spot.
void strikenow(PlayerRecord* p)
{
    BallAction& a = p->action;
    // An action that is already pending keeps running; starting it again here would restart a kick
    // under way.
    if (!(a.flags & BACT_PENDING))
        bact_start(&a);
    const int32_t v = a.contactFrame;
    match_addslice(v);
    const PlayerRecord* o = opponentof(p);
    const int32_t d = o ? fx_octdistto(targetof(p), targetof(o)) : 0x7FFFFFFF;
    // The slide allowance grows with the time to contact: 1 tick gives 32, 5 ticks give 80, and 8
    // or more give the full 128.
    const int32_t limit = fx_clamp(v * 16, 32, 128);
    // Targets more than 32 apart are not contested, and with no opponent the huge distance passes
    // this test as well. For a shared spot only the player nearer to his own target slides, so the
    // two are not both drawn onto it.
    if (p->steer.targetDist < limit && (d > 32 || (d < 32 && o && p->steer.targetDist < o->steer.targetDist)))
        seq_slide(&p->motion, p->steer.targetDx, p->steer.targetDz, v > 0 ? v : 1);
}

// A kick made at once (no contact frame) is made within the contact
// distance: farther off he stops at the ball and waits (false); near
// enough the contact is made, with its offside mark.
bool contactnow(PlayerRecord* p)
{
    if (p->steer.ballDist > KICK_CONTACT) {
        stopatball(p);
        return false;
    }
    if (bact_contact(&p->action))
        pst_markoffside(p, &p->action.target);
    return true;
}

// Step 2: a loose ball in open play.  0 keeps waiting this tick, else the
// next step.
int openplaykick(PlayerRecord* p)
{
    // The checks run from giving up to kicking. The return value drives pst_kickball: -1 means the
    // state was already reset and no step may be written, 0 tries again next tick, 6 skips the
    // kick, 4 waits for the motion.
    MatchBall& b = matchball;
    BallAction& a = p->action;
    SteeringBlock& s = p->steer;
    PlayerRecord* o = opponentof(p);
    if (s.ballDist > KICK_REACH && s.ballDist > s.prevBallDist) {
        pst_reset(p);
        return -1;
    }
    // When pst_prefer picks the opponent, the ball is released and the action cancelled before the
    // step changes, so no pending kick survives into step 6.
    if (o && pst_prefer(p, o)) {
        ball_clearowner(p);
        p->thinkDelay = 0;
        bact_cancel(&a);
        return 6;
    }
    if (b.owner && b.owner != p) {
        bact_cancel(&a);
        return 6;
    }
    if (b.position.y > KICK_HIGH || s.ballDist > KICK_NEAR) {
        stopatball(p);
        return 0;
    }
    const int32_t v = a.contactFrame;
    if (v == -1) {
        if (!contactnow(p))
            return 0;
        bact_start(&a);
        keepdribbling(p);
        return 4;
    }
    PitchPoint l = *loco_pos(&s);
    // The spot the foot will reach is worked out from where the player stands, and the ball is
    // brought to it instead of the player to the ball. Clamping keeps that spot on the pitch.
    fx_projectfrom(loco_pos(&s), a.measure, a.angleOffset, &l);
    PitchPoint lc = l;
    pitch_clamp(&lc);
    // Cleared before the ball is moved; keepdribbling sets it again below only if this kick
    // qualifies.
    if (b.dribbler == p)
        b.dribbler = nullptr;
    if (v == 0)
        ball_place(&lc, 0, 0);
    else
        ball_launchat(p, &lc, v, 0);
    bact_start(&a);
    // The body slides by the same amount the clamp moved the contact spot, so foot and ball still
    // meet. If the spot was pulled in by 5 units, the player shifts 5 units over the v ticks.
    seq_slide(&p->motion, lc.x - l.x, lc.z - l.z, v > 0 ? v : 1);
    keepdribbling(p);
    match_addslice(v);
    return 4;
}

// Step 3: a dead ball: the run-up, then the kick.
int deadballkick(PlayerRecord* p)
{
    BallAction& a = p->action;
    SteeringBlock& s = p->steer;
    const PitchPoint& ball = matchball.position;
    // The flag stays off while he is still getting into place and comes back on only in the tick
    // the kick starts.
    p->flags &= ~PLF_STATE10;
    s.wantFacing = s.ballAngle;
    const int32_t v = a.contactFrame;
    if (v == -1) {
        if (!contactnow(p))
            return 0;
    } else {
        PitchPoint runup = ball;
        // The place to stand is found backwards from the ball. A full turn is 1024, so subtracting
        // 512 reverses the motion's offset: offset 0 puts him `measure` units away at angle 512,
        // from where the motion carries the foot to the ball.
        fx_projectfrom(&ball, a.measure, fx_anglewrap(a.angleOffset - 512), &runup);
        if (fx_octdistto(*loco_pos(&s), runup) > RUNUP_NEAR) {
            loco_stopat(&s, &runup);
            return 0;
        }
    }
    p->flags |= PLF_STATE10;
    bact_start(&a);
    keepdribbling(p);
    if (v != -1)
        match_addslice(v);
    return 4;
}

bool outsidepitch(const PitchPoint& at)
{
    // Both tests are strict, so a ball exactly on a line still counts as inside.
    return fx_abs(at.x) > pitchgeom.halfWidth || fx_abs(at.z) > pitchgeom.halfLength;
}

// Step 6: after the kick: the referee hears how a restart kick went.  0
// keeps waiting, else the next step.
int afterkick(PlayerRecord* p)
{
    MatchBall& b = matchball;
    const int team = team_sideof(p);
    const int32_t phase = matchstate.phase;
    if (phase == PHASE_OPENPLAY || phase == PHASE_OFFSIDE) {
        // A kicker who still owns the ball gives it up here. The referee is told to resume only if
        // he came from the keeper's ball state.
        if (b.owner == p) {
            if (p->prevState == PST_KEEPERBALL)
                callref(REF_RESUME, team);
            ball_clearowner(p);
        }
        return 7;
    }
    if (b.flags & BALL_CARRIED)
        return 0;
    // A free kick that leaves the pitch is not judged here; it falls through to the plain resume
    // below. For other restarts the call waits until bounceTicks reaches 1.
    if (outsidepitch(b.position) && phase != PHASE_FREEKICK) {
        if (b.bounceTicks < 1)
            return 0;
        if (p->prevState != PST_CORNER) {
            callref(REF_THROWIN, team);
        } else if (fx_abs(b.position.z) > pitchgeom.halfLength) {
            // After a corner the calls name the other side, 1 - team, while the throw-in call
            // above names the kicker's own side.
            callref(REF_GOALKICK, 1 - team);
        } else {
            // The exit point is held just outside the touchline. With a half width of 1000 and a
            // radius of 5 the edge is 1008, so a ball at x 1040 is recorded at 1008 and one at
            // -1040 at -1008.
            const int32_t edge = pitchgeom.halfWidth + b.radius + 3;
            b.exitPoint = {fx_clamp(b.position.x, -edge, edge), b.position.y, b.position.z};
            callref(REF_THROWIN, 1 - team);
        }
        return 7;
    }
    callref(REF_RESUME, team);
    ball_clearowner(p);
    return 7;
}

void followthrough(PlayerRecord* p)
{
    loco_headto(&p->steer, &matchball.position);
    // Step 7 repeats each tick until the motion is back in its run cycle. In a shootout no reset
    // follows, so the kicker stays in this step.
    if (!(p->motion.seqFlags & SEQF_RUNCYCLE))
        return;
    if (p->prevState == PST_KICKOFF && team_recordof(p)->playerCount > 1)
        p->thinkDelay = 0;
    if (matchclock.periodKind != PERIOD_SHOOTOUT)
        pst_reset(p);
}

// The volley's shot once the ball is at the foot.
void volleyshot(PlayerRecord* p)
{
    MatchBall& b = matchball;
    const TeamRecord* t = team_recordof(p);
    // Three draws are made in a fixed order: sideways aim, depth of aim, then the kick's random
    // part. Both branches below draw exactly once, so the generator advances equally for human and
    // computer players.
    ball_setowner(p, 0);
    int32_t tx;
    if (p->controller) {
        const uint32_t r = rnd_match();
        // A human's stick direction is scaled by 48 to 160 in steps of 16; a centred stick aims at
        // x 0. The computer aims anywhere from -127 to 128.
        tx = (int32_t)((r & 7) + 3) * p->controller->dirX * 16;
    } else {
        const uint32_t r = rnd_match();
        tx = 128 - (int32_t)(r & 255);
    }
    const uint32_t rz = rnd_match();
    const int32_t goalZ = t->end == 0 ? pitchgeom.halfLength : -pitchgeom.halfLength;
    // The aim lies 0, 48, 96 or 144 units short of the goal line, on the pitch side at either end.
    const int32_t tz = goalZ - (goalZ > 0 ? 1 : -1) * (int32_t)(rz & 3) * 48;
    Angle rel = fx_anglewrap(fx_atan2(tx - b.position.x, tz - b.position.z) - p->steer.facing);
    // The shot can leave at most 142 units, about 50 degrees, to either side of the way he faces,
    // however far off the goal lies.
    rel = fx_clamp(rel, -142, 142);
    const Angle dir = fx_anglewrap(p->steer.facing + rel);
    int32_t power = 2 * (p->steer.speed >> 16) + (b.horizSpeed >> 16);
    if (power > 30)
        power = 30;
    // Contact height scales the power, best at 48 and falling by one per unit. At height 80 the
    // factor is 64, so power 20 and a skill of 8 give 512 + 1280 = 1792, under the cap of 1920.
    int32_t m = 96 - fx_abs(48 - b.position.y);
    if (m < 10)
        m = 10;
    const int32_t skill = p->ratings ? p->ratings->skills[12] : 0;
    int32_t length = skill * 64 + power * m;
    if (length > 1920)
        length = 1920;
    msv_AEV_notetouch(p, 3);
    msv_AEV_crowdreact(0);
    PitchPoint end{0, 0, 0};
    const PitchPoint origin{0, 0, 0};
    // Projecting from a zero origin turns length and angle into an x and z offset, the form
    // bact_kickto takes.
    fx_projectfrom(&origin, length, dir, &end);
    const PointDelta rec{length, end.x, end.z, dir};
    const uint32_t rp = rnd_match();
    bact_kickto(&p->action, &rec, 0, nullptr, (int32_t)(rp & 63) + b.position.y, -1, 0, 4, 16, 0, 3);
    pst_set(p, 768, 0, 0, 0, 0);
}

// Stops the ball at the feet and knocks it along `dir`.
void knock(PlayerRecord* p, Angle dir, int32_t length, int motionClass)
{
    ball_stop();
    PitchPoint end{0, 0, 0};
    const PitchPoint origin{0, 0, 0};
    fx_projectfrom(&origin, length, dir, &end);
    const PointDelta rec{length, end.x, end.z, dir};
    // The length also selects the fifth argument: only KNOCKON_LENGTH gets 18. Making the two
    // knock lengths equal would give the sideways knock that value too.
    bact_kickto(&p->action, &rec, 0, nullptr, length == KNOCKON_LENGTH ? 18 : 32, -1, 0, 11, motionClass, 0, 0);
    pst_set(p, 768, 0, 0, 0, 0);
}

// The shared start of 773 and 780: 1 when the ball is at the feet in step 0.
bool knockready(PlayerRecord* p)
{
    // A true result means the caller may knock in this tick. On false the state may already have
    // been reset, so callers must return without touching the player.
    if (matchball.owner != p || matchstate.phase != PHASE_OPENPLAY) {
        pst_reset(p);
        return false;
    }
    stopatball(p);
    if (p->stateWord1 == 0 && p->steer.ballDist < KNOCK_NEAR)
        return true;
    if (p->stateTicks > KNOCK_TIMEOUT)
        pst_reset(p);
    return false;
}

}  // namespace

void pst_post(PlayerRecord* to, uint32_t code, uint32_t kind, uint32_t priority)
{
    // The slot holds one message. A waiting one of higher priority wins and the new one is
    // dropped; equal or higher priority overwrites. With priority 2 waiting, a duel message at 1
    // is lost.
    if ((to->playFlags >> MSG_PRIORITYSHIFT) > priority)
        return;
    to->playWordA = code;
    to->playWordC = 1;
    to->playFlags = priority << MSG_PRIORITYSHIFT | kind;
}

void pst_postduel(PlayerRecord* from, uint32_t code)
{
    if (PlayerRecord* o = opponentof(from))
        pst_post(o, code, MSG_DUEL, 1);
}

uint32_t pst_readmessage(PlayerRecord* player, uint32_t* code)
{
    // With nothing unread the result is 0 and `code` is left unwritten, so callers must test the
    // result first.
    if (!player->playWordC)
        return 0;
    const uint32_t kind = player->playFlags & MSG_KINDMASK;
    player->playWordC = 0;
    // Storing the bare kind clears the priority bits. Otherwise a message already read would go on
    // blocking lower ones.
    player->playFlags = kind;
    *code = player->playWordA;
    return kind;
}

int32_t pst_ballheight()
{
    const MatchBall& b = matchball;
    // The larger of the present height and the bounce height is used, so a ball at 10 with a
    // bounce height of 90 counts as 90 and is not taken for a low one.
    return b.position.y > b.bounceHeight ? b.position.y : b.bounceHeight;
}

void pst_extendbusy() { matchclock.restartBusyUntil = matchclock.totalTicks + BUSY_TICKS; }

void pst_kickball(PlayerRecord* player)
{
    BallAction& a = player->action;
    // Steps chain within one tick: each returns its successor and the loop goes on until one has
    // to wait. An immediate contact in step 0 can thus reach the referee calls of step 6 in the
    // same tick.
    for (;;) {
        int next = 0;
        switch (player->stateWord1) {
        case 0:
            if (a.motion == 16) {
                if ((a.flags & BACT_PENDING) && bact_contact(&a))
                    pst_markoffside(player, &a.target);
                next = 5;
            } else if (a.kickClass == 4 || a.kickClass == 5 || a.kickClass == 6 ||
                       (matchball.owner == player && (matchball.flags & BALL_CONTROLLED))) {
                next = 1;
            } else {
                next = matchstate.phase == PHASE_OPENPLAY ? 2 : 3;
            }
            break;
        case 1:
            strikenow(player);
            next = 4;
            break;
        case 2:
            next = openplaykick(player);
            break;
        case 3:
            next = deadballkick(player);
            break;
        case 4:
            // The wait ends when the action is no longer pending or another motion has replaced
            // it. Cancelling then clears the leftovers, and step 5 runs on the next tick.
            if ((a.flags & BACT_PENDING) && seq_playing(&player->motion) == a.motion)
                return;
            bact_cancel(&a);
            player->stateWord1 = 5;
            return;
        case 5:
            next = 6;
            break;
        case 6:
            next = afterkick(player);
            break;
        case 7:
            followthrough(player);
            return;
        default:
            return;
        }
        // A step may have moved the player into another state. Writing stateWord1 then would
        // corrupt that state's own step counter.
        if (next <= 0 || player->state != 768)
            return;
        player->stateWord1 = (uint32_t)next;
    }
}

void pst_volley(PlayerRecord* player)
{
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    // Checked every tick, so the volley is dropped as soon as anyone owns the ball or play stops.
    // A shot taken sets an owner itself, but has moved on to state 768 by then.
    if (!looseinplay()) {
        pst_reset(player);
        return;
    }
    s.options |= LOCO_FACEMOVE;
    if (s.targetDist < 128) {
        if (player->ratings)
            player->ratings->sprintLeft = 0;
    } else {
        pst_startsprint(player);
    }
    const int32_t h = pst_ballheight();
    BallAction& a = player->action;
    switch (player->stateWord1) {
    case 0: {
        if (h <= 75) {
            stopatball(player);
            pst_set(player, 777, 0, 0, 0, 0);
            return;
        }
        if (player->slot == 0 && pst_keepercanhandle(player)) {
            pst_reset(player);
            return;
        }
        // The draw comes after both early exits, so it is spent only when a volley is really
        // armed. It picks sequence 243 or 244.
        const uint32_t r = rnd_match();
        const int id = seq_resolve(SEQ_VOLLEYA + (int)(r & 1));
        int32_t dist = 0, ang = 0;
        const int ticks = seq_measure(id, 0, SEQ_TOCONTACT, 0, 1, &dist, &ang);
        bact_arm(&a, id, ticks, dist, ang);
        // This clamps the ball's own crossing point in place, so other readers of it see the
        // clamped value too.
        pitch_clamp(&b.headCrossPoint);
        plan_steerto(player, &b.headCrossPoint);
        player->stateWord1 = 1;
        return;
    }
    case 1: {
        if (h <= 75) {
            stopatball(player);
            pst_set(player, 777, 0, 0, 0, 0);
            return;
        }
        if (h < VOLLEY_HIGH) {
            PitchPoint at = b.position;
            pst_interceptpoint(loco_pos(&s), (s.runSpeed + s.speed) / 2, &at);
            plan_steerto(player, &at);
        } else {
            const PitchPoint& hp = b.headCrossPoint;
            const Angle back = fx_atan2(s.x - hp.x, s.z - hp.z);
            PitchPoint at = hp;
            // He heads for a spot short of the crossing point by the motion's reach, on the side
            // he comes from, so that his foot and not his body arrives under the ball.
            fx_projectfrom(&hp, a.measure, fx_anglewrap(back - a.motionFacing), &at);
            plan_steerto(player, &at);
        }
        PitchPoint q;
        // The ball is looked up as many ticks ahead as the motion needs to reach contact, so the
        // motion starts early enough to meet it.
        if (bpath_pos(a.contactFrame, 0, &q) != 2 || q.y > VOLLEY_HIGH)
            return;
        if (q.y < VOLLEY_LOW || fx_abs(q.z) > pitchgeom.halfLength) {
            pst_reset(player);
            return;
        }
        const int32_t d = fx_octdistto(*loco_pos(&s), q);
        // The predicted ball may be up to 48 nearer or 160 farther than the motion's reach. With a
        // reach of 100 that allows 52 to 260; the slide below makes up the difference.
        if (d < a.measure - 48 || d > a.measure + 160)
            return;
        const Angle toq = fx_atan2(q.x - s.x, q.z - s.z);
        const Angle attack = team_recordof(player)->end == 0 ? 0 : 512;
        // Only the computer is held to this: it gives up a volley pointing more than 242 units,
        // about 85 degrees, away from the goal it attacks.
        if (!player->controller && fx_abs(fx_anglewrap(toq - attack)) > 242) {
            pst_reset(player);
            return;
        }
        const Angle a1 = fx_anglewrap(toq - a.motionFacing);
        PitchPoint r = *loco_pos(&s);
        fx_projectfrom(loco_pos(&s), a.measure, a1, &r);
        seq_play(&player->motion, a.motion, nullptr, fx_anglewrap(a1 - a.motionFacing));
        match_addslice(a.contactFrame);
        // The motion would end at r while the ball will be at q, so the gap is spread over the
        // ticks to contact. The last argument is kept at 1 or more.
        seq_slide(&player->motion, q.x - r.x, q.z - r.z, a.contactFrame > 0 ? a.contactFrame : 1);
        player->stateWord1 = 2;
        return;
    }
    case 2: {
        if (b.lastKicker == player) {
            player->stateWord1 = 3;
            return;
        }
        if ((int32_t)player->stateTicks < a.contactFrame)
            return;
        PitchPoint foot;
        seq_contactpoint(&player->motion, &foot);
        const int32_t y = b.position.y;
        // The prediction is checked against the real ball, which may have been deflected since. A
        // miss lets the motion play out in step 3 without a shot.
        if (fx_octdistto(foot, b.position) <= VOLLEY_CONTACT && y > VOLLEY_LOW && y < VOLLEY_HIGH) {
            volleyshot(player);
            return;
        }
        player->stateWord1 = 3;
        return;
    }
    default:
        if (player->motion.seqFlags & SEQF_RUNCYCLE)
            pst_reset(player);
        return;
    }
}

void pst_knockon(PlayerRecord* player)
{
    if (!knockready(player))
        return;
    Angle dir = player->steer.facing;
    if (PlayerRecord* o = opponentof(player)) {
        // This reverses the opponent's bearing to the ball. It replaces the facing only if the two
        // differ by at most 100 and he is within 640 of the ball: a bearing of 500 reverses to
        // -12, which a player facing 0 accepts.
        const Angle away = fx_anglewrap(o->steer.ballAngle + 512);
        if (fx_abs(fx_anglewrap(away - dir)) <= 100 && o->steer.ballDist <= 640)
            dir = away;
    }
    knock(player, dir, KNOCKON_LENGTH, 13);
    pst_extendbusy();
}

void pst_knockaside(PlayerRecord* player)
{
    if (!knockready(player))
        return;
    // Drawn only once the ball is at his feet, so waiting ticks use up no random numbers. The low
    // bit picks a quarter turn to one side or the other.
    const uint32_t r = rnd_match();
    knock(player, fx_anglewrap(player->steer.facing + ((r & 1) ? 256 : -256)), KNOCKASIDE_LENGTH, 12);
}

void pst_chaseonce(PlayerRecord* player)
{
    pst_set(player, 777, 1, 0, 0, 0);
    pst_reset(player);
}
