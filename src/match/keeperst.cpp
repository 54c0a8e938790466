// The goalkeeper's own states: where he stands and which move he starts
// (512), holding and distributing the ball (513), the line at a deep free
// kick (514), the penalty stance (515), coming out (517), smothering (518),
// the block (519) and picking up a still ball (520).  The save moves they
// start live in their own module.
#include "match/fx.h"
#include "match/keeper.h"

#include "match/ball.h"
#include "match/bact.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/kick.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/move.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "match/train.h"
#include "system/matchset.h"

namespace {

// Player flags the keeper's states use.
constexpr uint32_t KF_POSE = 0x1;       // a reaction pose is held
// While this is set the movement step sets his facing. snaptoball, holdturn, holdwalk and
// smotherwait clear it before they set a facing of their own, which the step would otherwise turn
// away again.
constexpr uint32_t KF_TURNS = 0x10;     // the movement step turns him
constexpr uint32_t KF_SETPOS = 0x80;    // taking up a set position

constexpr uint32_t OPT_TURNBALL = 0x100000;
// Starting a move is tried only in open play with the ball within this distance; farther out he
// just takes his position.
constexpr int32_t NEAR_RANGE = 1680;
constexpr int32_t FAR_BALL = 2400;
// Above this height positioning uses the ball's highCrossPoint instead of the ball itself.
constexpr int32_t HIGH_BALL = 142;
constexpr int32_t SPRINT_GAP = 320;
constexpr int32_t SETPOS_NEAR = 144;   // nearer the steering target he is in place

enum : uint32_t {
    ST_GUARDLINE = 514,
    ST_HIGHCATCH = 521,
    ST_HIGHPUNCH = 522,
    ST_HIGHTIP = 523,
    ST_KICK = 768,
    ST_CONTROLHIGH = 772,
    ST_FIRSTTOUCH = 775,
    ST_FEET = 776
};

// Toward the pitch from the own goal: +1 for end 0, -1 for end 1.
int32_t pitchdir(const TeamRecord* t) { return t->end == 0 ? 1 : -1; }
// A keeper without ratings counts as skill 0, so outdistance gives him the plain eighth of the
// ball distance and the wide-ball spot its bare base depth.
int32_t skill8(const PlayerRecord* k) { return k->ratings ? k->ratings->skills[8] : 0; }

// Clears the state's argument words too, so a state entered here begins its own step count at
// zero.
void enter(PlayerRecord* k, uint32_t state) { pst_set(k, state, 0, 0, 0, 0); }
void countclaim(const PlayerRecord* k) { matchlog.teams[team_sideof(k)].stats.keeperClaims++; }

// The ball bearing, turned round when the option asks for it.
Angle ballfacing(const PlayerRecord* k)
{
    // Angles run 1024 to the turn, so adding 512 is a half turn; the wrap brings the sum back into
    // range.
    Angle a = k->steer.ballAngle;
    return matchsettings.optionbits & OPT_TURNBALL ? fx_anglewrap(a + 512) : a;
}

void snaptoball(PlayerRecord* k)
{
    // The flag has to go as well as the facing be set, and wantFacing is set with it so that no
    // turn is left over for later ticks.
    k->flags &= ~KF_TURNS;
    k->steer.facing = k->steer.wantFacing = ballfacing(k);
}

// The team's ball player is told to leave the ball to the keeper.
void claimball(PlayerRecord* k)
{
    // Posted again on each tick a claiming state runs. Nothing is sent when the team has no ball
    // player.
    if (k->team && k->team->ballPlayer)
        pst_post(k->team->ballPlayer, 1, MSG_KEEPERCLAIM, 3);
}

// The distance the keeper stands out toward a ball `d` away.
int32_t outdistance(const PlayerRecord* k, int32_t d) { return (int32_t)((int64_t)(d / 8) * (100 + skill8(k)) / 100); }

PitchPoint along(const PitchPoint& from, int32_t distance, Angle angle)
{
    // The start point's height is dropped and y is zeroed again after the projection, so the
    // result lies on the ground even when `from` is a ball in the air.
    PitchPoint p{from.x, 0, from.z};
    fx_projectfrom(&from, distance, angle, &p);
    p.y = 0;
    return p;
}

// The base depth of the wide-ball spot by how far the ball is along the
// pitch from the goal.
int32_t basedepth(int32_t dz)
{
    // Only the size of dz counts, so both ends share the table. A ball 600 along the pitch from
    // the goal gives 288, one at 2000 gives 720.
    dz = fx_abs(dz);
    return dz < 481 ? 144 : dz < 961 ? 288 : dz < 1441 ? 432 : dz < 1921 ? 576 : 720;
}

// ---- 512

// The first successful high-ball move, or 0; the opponent near the
// meeting point decides between the tip and the catch.
uint32_t highball(PlayerRecord* k)
{
    // The order of the tests, not of preference: ok[0] is the catch, ok[1] the tip, ok[2] the
    // punch. The choice below tries tip, catch, then punch.
    static const uint32_t order[3] = {ST_HIGHCATCH, ST_HIGHTIP, ST_HIGHPUNCH};
    bool ok[3] = {};
    PitchPoint meet{}, approach{}, ball{};
    int32_t spare = 0;
    for (int i = 0; i < 3; i++) {
        ok[i] = plan_highballtest(k, order[i], &approach, &spare, &ball) != 0;
        // When several moves pass, the point of the last one tested stays, and the nearest
        // opponent is measured from there.
        if (ok[i])
            meet = ball;
    }
    if (!ok[0] && !ok[1] && !ok[2])
        return 0;
    // Starts at the largest value, so with no opposing team nobody counts as near and the tip is
    // not chosen.
    int32_t nearest = 0x7FFFFFFF;
    if (k->team && k->team->opponent)
        team_nearesttopoint(&meet, k->team->opponent, -1, &nearest);
    // An opponent within 560 of the meeting point makes him tip the ball away rather than try to
    // hold it.
    if (nearest < 561 && ok[1])
        return ST_HIGHTIP;
    if (ok[0])
        return ST_HIGHCATCH;
    if (ok[2])
        return ST_HIGHPUNCH;
    // Reached only when the tip alone passed and no opponent is near: a claim is counted, no
    // high-ball move is chosen, and startmove goes on to its other tests.
    countclaim(k);
    return 0;
}

// The six moves in their order; 1 when one was started.
int startmove(PlayerRecord* k)
{
    // The first test that passes wins, so the order is the priority. Claims are counted here for
    // the save, the smother and the gather, while the high balls, coming out and the block start
    // without one.
    uint32_t state = highball(k);
    PitchPoint p{};
    int32_t a = 0, b = 0, c = 0;
    if (state) {
        enter(k, state);
        return 1;
    }
    if (plan_comeouttest(k, &p, &a)) {
        enter(k, PLAN_COMEOUT);
        return 1;
    }
    // Only a return of exactly 1 means a save was chosen, and `state` then holds the state to
    // enter.
    if (plan_choosesave(k, &state) == 1) {
        countclaim(k);
        enter(k, state);
        return 1;
    }
    if (plan_smothertest(k)) {
        countclaim(k);
        enter(k, PLAN_SMOTHER);
        return 1;
    }
    PitchPoint q{};
    if (plan_blocktest(k, &a, &p, &b, &q, &c)) {
        enter(k, PLAN_BLOCK);
        return 1;
    }
    if (plan_gathertest(k, &p, &a)) {
        countclaim(k);
        enter(k, PLAN_GATHER);
        return 1;
    }
    return 0;
}

// The shoot-out keeper waiting his turn stands beside the box.
void shootoutstance(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    // The end comes from the restart spot, not from the team's own end, so he waits at the goal
    // where the kicks are taken.
    const int32_t side = matchball.restartSpot.z < 0 ? -1 : 1;
    PitchPoint at{pitchgeom.boxHalfWidth + 48, 0, side * (pitchgeom.halfLength - 720)};
    if (fx_abs(s.z) < fx_abs(at.z))
        loco_stopat(&s, &at);
    // Still more than 320 away, he aims 320 deeper toward the goal line. On later ticks, once he
    // is closer, the stance itself is the target.
    if (s.targetDist > SPRINT_GAP) {
        at.z += side * SPRINT_GAP;
        loco_stopat(&s, &at);
    }
}

int32_t nearestball(const TeamRecord* t)
{
    // With no team or nobody nearest it answers 16000, which the callers' test against 160 reads
    // as nobody near the ball.
    return t && t->nearestToBall ? fx_octdistto(*loco_pos(&t->nearestToBall->steer), matchball.position) : 16000;
}

void position(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    const TeamRecord* t = k->team;
    PitchPoint at;
    keeper_positiontarget(k, &at);
    // More than 320 from his spot in open play he sprints. If the ball is also free and no player
    // of either team is within 160 of it, he turns into his run instead of watching the ball.
    if (matchstate.phase == PHASE_OPENPLAY && fx_octdistto(*loco_pos(&s), at) > SPRINT_GAP) {
        pst_startsprint(k);
        if (!matchball.owner && nearestball(t) > 160 && nearestball(t ? t->opponent : nullptr) > 160) {
            k->flags |= KF_TURNS;
            plan_steerto(k, &at);
            return;
        }
    }
    // Inside his own box he keeps his face to the ball while he moves. Outside it, at a kick-off
    // or without a team, the movement step turns him the way he runs.
    if (matchstate.phase != PHASE_KICKOFF && t && pitch_inbox((int)t->end, loco_pos(&s)))
        snaptoball(k);
    else
        k->flags |= KF_TURNS;
    plan_steerto(k, &at);
}

}  // namespace

// Four cases in order: manual control, a far ball, a wide ball near the goal line, and otherwise a
// spot on the line from the goal centre to the ball. `out` is written in each of them.
void keeper_positiontarget(PlayerRecord* k, PitchPoint* out)
{
    const MatchBall& b = matchball;
    const TeamRecord* t = k->team;
    const PitchPoint& goal = pitchgeom.goalCentre[t && t->end == 1 ? 1 : 0];
    const int32_t dir = t ? pitchdir(t) : 1;
    // Under manual control the target is the ground point below the ball, with no clamp to the
    // pitch.
    if (plan_manualactive(k)) {
        *out = {b.position.x, 0, b.position.z};
        return;
    }
    // A far ball puts him an eighth of its distance out, raised by his skill: at 3200 with skill
    // 15 that is 400 * 115 / 100 = 460.
    if (k->steer.ballDist > FAR_BALL) {
        PointDelta d{};
        *out = along(goal, outdistance(k, k->steer.ballDist), fx_diffangle(&goal, &b.position, &d));
        pitch_clamp(out);
        return;
    }
    // A high ball is judged by its crossing point rather than by the spot it is now passing over.
    const PitchPoint& ref = b.position.y > HIGH_BALL ? b.highCrossPoint : b.position;
    const int32_t dx = ref.x - goal.x, dz = ref.z - goal.z, d = fx_octdist(dx, dz);
    const int32_t base = basedepth(dz);
    // A ball out wide and within 864 of the goal line along the pitch leaves him almost central.
    // With the ball at x = 1600, base 144 and skill 10 he stands at x = 50 and 80 + 144 = 224 out
    // from the line.
    if (fx_abs(b.position.x) > 1439 && plan_ownhalf(t ? t->end : 0, b.position.z) &&
        fx_abs(b.position.z - goal.z) <= 864) {
        *out = {b.position.x / 32, 0, goal.z + dir * ((skill8(k) * 16) / 2 + base)};
        return;
    }
    const Angle facing = dir > 0 ? 0 : 512;
    // A reference point exactly on the goal centre has no direction, so straight up the pitch is
    // used.
    const Angle a = dx == 0 && dz == 0 ? facing : fx_atan2(dx, dz);
    // The angle off the straight line up the pitch, from 0 for a central ball to 256 for one level
    // with the goal line. It raises the least distance, so he stands farther out for a ball at the
    // side.
    const int32_t folded = fx_abs(fx_anglewrap(a - facing));
    const int32_t least = pitchgeom.goalHalfWidth - 280 + folded;
    int32_t reach = outdistance(k, d);
    // The skill-based distance counts only while it is above that least value, so a ball very
    // close to goal cannot draw him back onto the goal centre.
    reach = reach < least ? least : reach;
    *out = along(goal, reach, a);
    pitch_clamp(out);
}

// Runs each tick he has no move going. The earlier checks return at once, so a held pose, a deep
// free kick or a shoot-out keeps him from starting any save move.
void keeper_decide(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    plan_keeperpossession(k);
    if (s.targetDist < SETPOS_NEAR)
        k->flags &= ~KF_SETPOS;
    if (k->flags & KF_POSE) {
        // Steering to his own position keeps him where he is until the pose is over.
        plan_steerto(k, loco_pos(&s));
        return;
    }
    if (plan_freekickdeep(k)) {
        enter(k, ST_GUARDLINE);
        return;
    }
    if (matchclock.periodKind == PERIOD_SHOOTOUT) {
        shootoutstance(k);
        // Arrived at his stance, the stop point hands the steering back to
        // the head point the set-up left, far off: measured against that
        // alone he would never count as in place, and the restart would
        // wait for its cap.  The stance itself counts.
        if (s.targetDist < SETPOS_NEAR)
            k->flags &= ~KF_SETPOS;
        return;
    }
    if (matchstate.phase == PHASE_OPENPLAY && s.ballDist <= NEAR_RANGE) {
        // With the ball near but no move possible, control falls through to position; the
        // still-ball branch belongs to the other case and is not tried on that tick.
        if (startmove(k))
            return;
    } else if (plan_ballstill()) {
        plan_forget(k);
        plan_switchtonearest(k);
    }
    position(k);
}

// ---- 514

void keeper_guardline(PlayerRecord* k)
{
    // Tested again each tick, so he leaves the line as soon as the deep free kick no longer holds.
    if (!plan_freekickdeep(k)) {
        pst_reset(k);
        return;
    }
    SteeringBlock& s = k->steer;
    const TeamRecord* t = k->team;
    PitchPoint at = pitchgeom.goalCentre[t->end == 1 ? 1 : 0];
    at.z += pitchdir(t) * 48;
    plan_steerto(k, &at);
    // Until he is within 16 of the point he counts as taking up a set position. After that the
    // flag is dropped only once his motion is back in the run cycle, not on the tick he arrives.
    if (k->stateWord1 == 0) {
        k->flags |= KF_SETPOS;
        if (fx_octdistto(*loco_pos(&s), at) < 16)
            k->stateWord1 = 1;
    } else if (k->motion.seqFlags & SEQF_RUNCYCLE) {
        k->flags &= ~KF_SETPOS;
    }
}

// ---- 515

namespace {

// Pad direction codes 0..8 to keypad digits, by the keeper's end.
const uint8_t PenaltyDigits[2][9] = {{2, 2, 3, 6, 9, 8, 7, 4, 1}, {2, 2, 1, 4, 7, 8, 9, 6, 3}};

// A keeper of a team with human controllers gets one for the kick.
void penaltycontroller(PlayerRecord* k)
{
    // Called on every tick of the state, but it does nothing once he has a controller, so a switch
    // is tried again only while none has come through.
    TeamRecord* t = k->team;
    if (!t || !t->humanCount || k->controller)
        return;
    ControllerRecord* c = foulrecord.offenderController;
    if (matchstate.phase == PHASE_SHOOTOUT || matchsettings.matchtype == MATCHTYPE_TRAINING) {
        ctl_switchto(k, 0);
    } else if (c && c->player && c->player->team == t) {
        // When the foul's controller is on one of this team's players, it passes straight from
        // that player to the keeper.
        ctl_handover(c->player, k);
    } else {
        ctl_switchto(k, t->switchCount);
        // The turn count moves on only in step 0, which lasts one call, so repeated tries on later
        // ticks pick the same turn.
        if (k->stateWord1 == 0)
            t->switchCount++;
    }
}

PitchPoint penaltyline(const PlayerRecord* k)
{
    (void)k;
    // As in the shoot-out stance, the goal is the one on the restart spot's side, whichever end
    // the team has.
    const int32_t side = matchball.restartSpot.z < 0 ? -1 : 1;
    return {0, 0, side * (pitchgeom.halfLength - 32)};
}

// He walks to the line: a head-to point, so he slows down and halts on it.
// From the halfway side he first stops beside the spot; arriving there hands
// the steering back to the line.
void penaltystart(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    const MatchBall& b = matchball;
    k->flags |= KF_SETPOS;
    k->team->ballPlayer = k;
    plan_forplayer(k)->presetSide = 5;
    const PitchPoint line = penaltyline(k);
    plan_steerto(k, &line);
    const int32_t side = line.z < 0 ? -1 : 1;
    // In a shoot-out he may have a long way to come: with more than a quarter of the pitch to go
    // he is set down at the quarter point first and walks from there.
    if (matchclock.periodKind == PERIOD_SHOOTOUT && s.targetDist > pitchgeom.length / 4) {
        const PitchPoint quarter{0, 0, side * (pitchgeom.length / 4)};
        loco_setpos(&s, &quarter);
    }
    if (fx_abs(s.z) < fx_abs(b.restartSpot.z)) {
        // The stop point is 160 to the side of the spot, so his way to the goal does not lead over
        // the ball.
        const PitchPoint beside{b.restartSpot.x + 160, 0, b.restartSpot.z};
        loco_stopat(&s, &beside);
    }
    k->stateWord1 = 1;
}

void penaltyarrive(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    // He must be both within 8 of the line point and nearly at rest; distance alone would end the
    // walk while he was still moving through it.
    if (!s.target || s.targetDist >= 8 || s.speed >= LOCO_STILL)
        return;
    k->flags &= ~KF_SETPOS;
    // The target is copied out first, because loco_setpos works on the same steering block that
    // holds the pointer.
    const PitchPoint at = *s.target;
    loco_setpos(&s, &at);
    k->stateWord1 = 2;
}

}  // namespace

int keeper_penaltydigit(uint32_t end, int32_t code)
{
    // The range check keeps the code inside the nine-entry row; a negative or too large value
    // reads entry 0 instead.
    if (code < 0 || code > 8)
        code = 0;
    return PenaltyDigits[end == 1 ? 1 : 0][code];
}

// Steps 0 and 1 return before the phase is looked at, so he picks a side and dives only once he
// stands on the line. From step 2 he waits for open play and decides on its first tick.
void keeper_penalty(PlayerRecord* k)
{
    penaltycontroller(k);
    SteeringBlock& s = k->steer;
    KeeperPlan* plan = plan_forplayer(k);
    switch (k->stateWord1) {
    case 0:
        penaltystart(k);
        return;
    case 1:
        penaltyarrive(k);
        return;
    default:
        break;
    }
    // The point mirrored to the other half at the same x makes him look straight up the pitch.
    const PitchPoint across{s.x, 0, -s.z};
    loco_facepoint(&s, &across);
    if (!k->controller)
        plan->presetSide = plan_presetside(k);
    if (matchstate.phase != PHASE_OPENPLAY)
        return;
    // The computer draws one of the nine codes, 0 to 8, when the kick is taken, and this replaces
    // the side preset while waiting. A human's code is read on that same tick.
    const int32_t code = k->controller ? k->controller->padDirCode : (int32_t)(rnd_match() % 9);
    plan->presetSide = keeper_penaltydigit(k->team->end, code);
    uint32_t state = 0;
    // The choice is made once: with no save to play he drops back to his normal state instead of
    // trying again from the stance.
    if (plan_choosesave(k, &state) == 1)
        enter(k, state);
    else
        pst_reset(k);
}

// ---- 517

void keeper_comeout(PlayerRecord* k)
{
    PitchPoint at{};
    int32_t ticks = 0;
    // The meeting is worked out anew each tick, so he follows a ball that changes course and gives
    // up when it can no longer be reached.
    if (!plan_comeouttest(k, &at, &ticks)) {
        pst_reset(k);
        return;
    }
    claimball(k);
    if (k->steer.ballDist > pst_engagedistance(k)) {
        pst_startsprint(k);
        plan_steerto(k, &at);
        return;
    }
    snaptoball(k);
    msv_AEV_keepercomment(k, 10, 0);
    // Close enough, he plays the ball himself: a meeting point above 85 is taken as a high
    // control, a lower one as a first touch.
    enter(k, at.y > 85 ? ST_CONTROLHIGH : ST_FIRSTTOUCH);
}

// ---- keeper_fallangle

Angle keeper_fallangle(const PlayerRecord* keeper, const PlayerRecord* other, int32_t height)
{
    const SteeringBlock& k = keeper->steer;
    const SteeringBlock& o = other->steer;
    if (height < 58 || (k.x == o.x && k.z == o.z))
        return o.moveDir;
    return plr_angleto(keeper, other);
}

// ---- 513

namespace {

constexpr int32_t HOLD_WALK = 144;
// How long a computer keeper may stay in the state before holdcommands ends the wait, even if his
// walk is not finished.
constexpr uint32_t HOLD_TICKS = 120;
constexpr int32_t HOLD_LONGEST = 3456;

// The values of stateWord1 while he holds the ball. The last one is handled by the switch's
// default case, so any other value also releases the ball.
enum : uint32_t { HOLD_START, HOLD_TURN, HOLD_WALKOUT, HOLD_FACE, HOLD_BOUNCE, HOLD_WAIT, HOLD_RELEASE };

void standstill(PlayerRecord* k)
{
    const PitchPoint here = *loco_pos(&k->steer);
    loco_headto(&k->steer, &here);
}

// With the movement step's turn off the holder sets his facing himself:
// he faces the point at once (stays as he is when he stands on it).
void turnto(PlayerRecord* k, const PitchPoint& at)
{
    SteeringBlock& s = k->steer;
    // A point equal to his own position gives no direction, so the call is left out then.
    if (at.x != s.x || at.z != s.z)
        loco_place(&s, nullptr, &at);
    s.wantFacing = s.facing;
}
uint32_t clockseconds() { return (uint32_t)matchclock.periodSeconds; }
bool leads(const PlayerRecord* k)
{
    const int t = team_sideof(k);
    return matchlog.score[t] > matchlog.score[1 - t];
}
// A point `d` in front of the own goal line.
int32_t outfromline(const TeamRecord* t, int32_t d) { return pitchgeom.goalCentre[t->end == 1 ? 1 : 0].z + pitchdir(t) * d; }

void holdstart(PlayerRecord* k)
{
    standstill(k);
    keeperhold.walked = 0;
    // Taken together with the reset of `walked`, or the first step would be measured from where
    // the previous holder last stood. The walk to the spot in HOLD_WALKOUT already counts toward
    // the 144.
    keeperhold.last = *loco_pos(&k->steer);
    k->flags &= ~KF_SETPOS;
    matchstate.setPieceTakerA = k;
    matchstate.setPieceTakerB = nullptr;
    plan_forplayer(k)->guardMark = 1;
    if (!k->controller && k->team->humanCount)
        ctl_takefromfarthest(k, nullptr);
    // holdcommands reads this field, so a command left from an earlier set piece would end the
    // wait at once.
    matchstate.setPieceCommand = 0;
    k->stateWord1 = HOLD_TURN;
}

// Put down at the feet: a computer keeper too wide to carry the ball on.
void putdown(PlayerRecord* k)
{
    ball_setowner(k, 1);
    ball_clearowner(k);
    plan_keeperrelease(k);
    enter(k, ST_FEET);
}

void holdturn(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    const TeamRecord* t = k->team;
    const int32_t half = pitchgeom.boxHalfWidth - 320;
    k->flags &= ~KF_TURNS;
    // Only a computer keeper puts the ball down here. One with a controller is brought in by the
    // clamp on x below.
    if (!k->controller && fx_abs(s.x) > half) {
        putdown(k);
        return;
    }
    // Depth is measured into the pitch from his own goal line, whichever end it is. He goes to
    // between 320 and 544 out: from 100 he walks to 320, from 700 back to 544.
    const int32_t line = outfromline(t, 0), depth = (s.z - line) * pitchdir(t);
    const PitchPoint to{fx_clamp(s.x, -half, half), 0, outfromline(t, fx_clamp(depth, 320, 544))};
    turnto(k, to);
    loco_headto(&s, &to);
    k->stateWord1 = HOLD_WALKOUT;
}

void holdface(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    standstill(k);
    turnto(k, pitchgeom.centreSpot);
    // Only a computer keeper whose team leads, outside training, bounces the ball to use up time.
    // The random draw is made in this branch alone.
    if (!k->controller && matchsettings.matchtype != MATCHTYPE_TRAINING && leads(k)) {
        const int bounce = seq_resolve(rnd_match() & 1 ? 219 : 220);
        seq_play(&k->motion, bounce, nullptr, s.facing);
        k->stateWord1 = HOLD_BOUNCE;
        return;
    }
    // Ten clock seconds from here; after a bounce it is two, counted from the end of the bounce.
    keeperhold.releaseTime = clockseconds() + 10;
    k->stateWord1 = HOLD_WAIT;
}

void holdbounce(PlayerRecord* k)
{
    standstill(k);
    if (matchball.position.y < 17)
        msv_AEV_playsfxat(&matchball.position, 2);
    // The bounce is over when his motion is back in the run cycle, so its length is that of the
    // sequence and not a fixed count.
    if (k->motion.seqFlags & SEQF_RUNCYCLE) {
        keeperhold.releaseTime = clockseconds() + 2;
        k->stateWord1 = HOLD_WAIT;
    }
}

// A human's drop: the ball to his feet, his hands spent.
void holddrop(PlayerRecord* k)
{
    KeeperPlan* plan = plan_forplayer(k);
    plan->guardMark = 1;
    ball_setcontrolled(0);
    matchball.dribbler = nullptr;
    ball_drop();
    plan_keeperrelease(k);
    plan->handlingSpent = 1;
    refentry(REF_RESUME, team_sideof(k));
    enter(k, ST_FEET);
}

// 1 when the wait is over this tick.
bool holdcommands(PlayerRecord* k)
{
    // A keeper without a controller ignores the command altogether; he waits out his ticks or
    // finishes his walk. With one, command 11 drops the ball and 4 or 12 to 16 release it.
    const int32_t cmd = matchstate.setPieceCommand;
    if (!k->controller) {
        if (matchstate.flags & MSF_CONTROLLERSCHANGED && k->team->humanCount)
            ctl_takefromfarthest(k, nullptr);
        return k->stateTicks >= HOLD_TICKS;
    }
    if (cmd == 11) {
        holddrop(k);
        // Not a release: holddrop has already changed his state, and holdwait sees that and stops.
        return false;
    }
    return cmd == 4 || (cmd >= 12 && cmd <= 16);
}

// Walking the ball out: 16 units a tick until 144 have been walked.
void holdwalk(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    const TeamRecord* t = k->team;
    const ControllerRecord* c = k->controller;
    // The distance is used up: a computer keeper releases the ball, while a human one stays in the
    // wait and can only turn with the pad.
    if (keeperhold.walked >= HOLD_WALK) {
        plan_forplayer(k)->guardMark = 1;
        if (!c)
            k->stateWord1 = HOLD_RELEASE;
        else if (c->padDirX || c->padDirZ)
            loco_facedir(&s, c->padDirX, c->padDirZ);
        return;
    }
    k->flags &= ~KF_TURNS;
    turnto(k, pitchgeom.centreSpot);
    PitchPoint to = *loco_pos(&s);
    if (!c) {
        const int32_t front = outfromline(t, pitchgeom.boxDepth);
        // Within 288 of the box's front line the computer stops early. Marking the whole distance
        // as walked makes the next tick release the ball.
        if (fx_abs(front - s.z) <= 288) {
            keeperhold.walked = HOLD_WALK;
            standstill(k);
            return;
        }
        to.z += pitchdir(t) * 16;
    } else if (c->padDirX || c->padDirZ) {
        fx_projectfrom(loco_pos(&s), 16, fx_atan2(c->padDirX, c->padDirZ), &to);
        // Keeps the human's step at least 48 in front of his goal line. With the line at z = -2400
        // and the pitch toward +z, a step to -2360 is set back to -2352; multiplying by the
        // direction makes the same test work at the other end.
        const int32_t inside = outfromline(t, 48);
        if ((to.z - inside) * pitchdir(t) < 0)
            to.z = inside;
    }
    loco_headto(&s, &to);
}

void holdwait(PlayerRecord* k)
{
    // Time up is turned into command 16, the same value a human can give, so both go through one
    // path. In training there is no limit.
    if (clockseconds() >= keeperhold.releaseTime && matchsettings.matchtype != MATCHTYPE_TRAINING)
        matchstate.setPieceCommand = 16;
    if (holdcommands(k)) {
        k->stateWord1 = HOLD_RELEASE;
        return;
    }
    // holdcommands may have dropped the ball and changed his state; walking on would steer a
    // keeper who no longer holds it.
    if (k->state != PST_KEEPERBALL)
        return;
    holdwalk(k);
    // Checked after the walk: if the ball is no longer his, he resets and the referee state is
    // told to resume play.
    if (matchball.owner != k) {
        pst_reset(k);
        refentry(REF_RESUME, team_sideof(k));
        return;
    }
    plan_clampkeepertarget(k);
}

// The pass target cut to `longest`.
void limit(PointDelta* rec, int32_t longest)
{
    // The distance test also keeps out zero, which would divide by zero. Cut to 2400, a pass of
    // 4000 with dx 1000 comes down to dx 600, and its direction stays the same.
    if (rec->dist <= longest || rec->dist <= 0)
        return;
    rec->dx = (int32_t)((int64_t)rec->dx * longest / rec->dist);
    rec->dz = (int32_t)((int64_t)rec->dz * longest / rec->dist);
    rec->dist = longest;
}

void humankick(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    TeamRecord* t = k->team;
    const int32_t cmd = matchstate.setPieceCommand, length = pitchgeom.length, y = matchball.position.y;
    PointDelta rec{};
    int32_t power = 0, type = 8, style = 1;
    if (t->playerCount < 2) {
        // Nobody to pass to: he kicks the way he faces, at least a third of the pitch length and
        // less than two thirds. The inner test keeps the modulus from being zero.
        const int32_t third = length / 3;
        const int32_t d = third + (int32_t)(rnd_match() % (uint32_t)(third > 0 ? third : 1));
        // The polar vector comes back in 16.16 fixed point, so the shift by 16 returns it to pitch
        // units.
        PolarVector v{};
        fx_polar(d * FX_ONE, s.facing, &v);
        rec = {d, v.x >> 16, v.z >> 16, s.facing};
        power = d / 8 + d / 2;
    } else if (cmd == 4 || cmd == 16) {
        // A pass to a chosen receiver, who becomes the team's support. Power is three sixteenths
        // of the distance: 1600 gives 100 + 200 = 300, after the cut to 3456.
        t->support = kick_choosereceiver(k, &rec, 2, 0, cmd == 16, nullptr);
        limit(&rec, HOLD_LONGEST);
        power = rec.dist / 16 + rec.dist / 8;
    } else {
        kick_choosereceiver(k, &rec, 0, 1, 0, nullptr);
        style = 10;
        // Commands 12 to 15. From a quarter of the pitch length on, the target is cut to 2400 and
        // power is a thirty-second of the distance plus the ball's height, at most 75 + y; nearer
        // ones use 32 + y.
        if (rec.dist >= length / 4) {
            limit(&rec, 2400);
            type = 9;
            power = rec.dist / 32 + y;
        } else {
            type = 10;
            power = y + 32;
        }
        loco_facedir(&s, rec.dx, rec.dz);
    }
    bact_kickto(&k->action, &rec, 0, nullptr, power, -1, 0, type, style, 0, 0);
    enter(k, ST_KICK);
}

void holdrelease(PlayerRecord* k)
{
    msv_AEV_notetouch(k, 14);
    standstill(k);
    if (!k->controller)
        pst_releasepass(k, PST_RELEASE_KEEPER);
    else
        humankick(k);
}

}  // namespace

void keeper_hold(PlayerRecord* k)
{
    // Checked before each step, so losing the ball or the dribble at any point ends the hold.
    if (matchball.owner != k || matchball.dribbler != k || !k->team) {
        pst_reset(k);
        return;
    }
    switch (k->stateWord1) {
    case HOLD_START:
        holdstart(k);
        break;
    case HOLD_TURN:
        holdturn(k);
        break;
    case HOLD_WALKOUT:
        if (k->steer.targetDist < 8) {
            standstill(k);
            k->stateWord1 = HOLD_FACE;
        }
        break;
    case HOLD_FACE:
        holdface(k);
        break;
    case HOLD_BOUNCE:
        holdbounce(k);
        break;
    case HOLD_WAIT:
        holdwait(k);
        break;
    default:
        holdrelease(k);
        // Returns past the distance update below, since the ball has been sent on and the hold is
        // finished.
        return;
    }
    // The distance comes from where he really got to, not from the step asked for, so being held
    // up does not use up his walk.
    const PitchPoint& at = *loco_pos(&k->steer);
    keeperhold.walked += fx_octdistto(keeperhold.last, at);
    keeperhold.last = at;
}

// ---- 518

namespace {

// The attacker's shot quality by his shooting range rating.
const int32_t ShotQuality[20] = {2, 3, 3, 3, 5, 5, 5, 7, 7, 9, 12, 15, 20, 22, 24, 24, 25, 26, 26, 26};

constexpr uint32_t ST_FALL = 129;
constexpr int32_t FALL_HEIGHT = 49;

// Keeps the index inside the 20 entries that the rating tables have.
int rating(int32_t v) { return v < 0 ? 0 : v > 19 ? 19 : v; }

PlayerRecord* attackerof()
{
    const MatchBall& b = matchball;
    // With a loose ball this is its last owner, who may be the keeper himself, or nobody at all;
    // callers must allow for both.
    return b.owner ? b.owner : b.prevOwner;
}

// The smother's meeting: where the ball will be at contact (P) and where
// the run starts (S).
struct Smother {
    uint32_t sequence;
    Angle runDirection;
    int32_t frames, run;
    PitchPoint meet, start;
};

Smother smotherplan(PlayerRecord* k, const PlayerRecord* attacker)
{
    const KeeperMove& r = keepersmother;
    const MatchBall& b = matchball;
    const bool a = plan_sideof(k, &b.position) != 0;
    Smother m{a ? r.sequenceA : r.sequenceB, (Angle)(int16_t)(a ? r.runDirectionA : r.runDirectionB),
              r.framesToContact, r.runDistance, b.position, {}};
    if (attacker) {
        // The ball is taken to travel with the attacker, so it is moved by his speed over the
        // frames to contact. Speeds are 16.16: 8 units a frame over 12 frames puts it 96 farther
        // on.
        m.meet.x += (int32_t)(((int64_t)attacker->steer.velX * m.frames) >> 16);
        m.meet.z += (int32_t)(((int64_t)attacker->steer.velZ * m.frames) >> 16);
    }
    PitchPoint ahead{};
    // The ball's predicted path supplies only the height of the meeting; without a result of 2 the
    // present height stays.
    if (bpath_pos(m.frames, 0, &ahead) == 2)
        m.meet.y = ahead.y;
    const PitchPoint& goal = pitchgeom.goalCentre[k->team->end == 1 ? 1 : 0];
    PointDelta d{};
    // The run starts on the goal side of the meeting, the motion's own run distance back toward
    // the goal centre.
    m.start = along(m.meet, m.run, fx_diffangle(&m.meet, &goal, &d));
    return m;
}

// The keeper's reflex beats the shot at a kicking attacker.
bool reflex(const PlayerRecord* k, const PlayerRecord* attacker)
{
    const PlayerRatings* kr = k->ratings;
    const int32_t chance = kr ? ReactionTable[rating((kr->skills[3] + kr->shootingRange) / 2)] : 1;
    const int32_t quality = attacker->ratings ? ShotQuality[rating(attacker->ratings->shootingRange)] : 2;
    // All three numbers are drawn before any is tested, so each call uses the same count of random
    // numbers whatever the outcome.
    const uint32_t a = rnd_match(), b = rnd_match(), c = rnd_match();
    return (int32_t)(a & 63) < chance && (int32_t)(b % (uint32_t)chance) < (int32_t)(c % (uint32_t)quality);
}

// Not ready yet: wait facing the ball where the attacker will come.
void smotherwait(PlayerRecord* k, PlayerRecord* attacker, const Smother& m)
{
    SteeringBlock& s = k->steer;
    PitchPoint at = m.start, entry{};
    int32_t ticks = 0;
    // If the attacker is still outside the box and the keeper cannot sprint to the entry point in
    // time, he keeps his normal position instead of going to the start of the run.
    if (!plan_manualrush(k) && attacker && !pitch_inbox((int)k->team->end, loco_pos(&attacker->steer)) &&
        plan_boxentry(attacker, &ticks, &entry)) {
        PointDelta d{};
        const Angle toward = fx_diffangle(loco_pos(&s), &entry, &d);
        if (loco_reachdist(&s, s.sprintSpeed, toward, ticks, 1, 0) < d.dist)
            keeper_positiontarget(k, &at);
    }
    k->flags &= ~KF_TURNS;
    s.wantFacing = ballfacing(k);
    loco_stopat(&s, &at);
}

// The limits are 96 inside the box's side lines but 96 beyond its front line, and not behind the
// goal line.
bool inbox(const TeamRecord* t, const PitchPoint& p)
{
    const int32_t depth = (p.z - outfromline(t, 0)) * pitchdir(t);
    return fx_abs(p.x) <= pitchgeom.boxHalfWidth - 96 && depth >= 0 && depth <= pitchgeom.boxDepth + 96;
}

void smotherlaunch(PlayerRecord* k, const Smother& m)
{
    SteeringBlock& s = k->steer;
    PitchPoint root{}, mark{};
    Angle facing = s.facing;
    plan_runpoint(k, &m.start, &m.meet, m.frames * 5, &root, &facing);
    // The spot where the motion would reach its mark must lie in his box; if not, or if there is
    // none, he tries another move instead of starting this one.
    if (!plan_markpoint((int)m.sequence, &root, &m.meet, 0, 0, &mark) || !inbox(k->team, mark)) {
        move_try(k, 1);
        return;
    }
    // The motion runs at its own angle to his facing, so that angle is taken off to make the run
    // itself point along `facing`. The slide then makes up the gap between him and the planned
    // root over the frames to contact.
    seq_play(&k->motion, (int)m.sequence, keeper_followup, fx_anglewrap(facing - m.runDirection));
    seq_slide(&k->motion, root.x - s.x, root.z - s.z, m.frames);
    msv_AEV_bumpsfx(loco_pos(&s));
    match_addslice(m.frames);
    k->stateWord1 = 1;
}

void smotherstart(PlayerRecord* k)
{
    KeeperPlan* plan = plan_forplayer(k);
    // Must be read while the ball still has its present owner; the plan is then built from his
    // speed.
    PlayerRecord* attacker = attackerof();
    const Smother m = smotherplan(k, attacker);
    plan->saveState = PLAN_SMOTHER;
    plan->smotherSequence = m.sequence;
    const PitchPoint& at = *loco_pos(&k->steer);
    const int32_t toMeet = fx_octdistto(at, m.meet);
    // A ball above 31 rules the smother out. Below that he must be within 24 of the start, or
    // already nearer the meeting than the start is and within the motion's run.
    bool ready = matchball.position.y <= 31 &&
                 (fx_octdistto(at, m.start) <= 24 || (toMeet < fx_octdistto(m.start, m.meet) && toMeet <= m.run));
    if (matchball.position.y <= 31 && attacker && attacker->state == ST_KICK && !matchstate.restartHelper) {
        // The reflex is called before the distance test, so its random numbers are drawn for any
        // such kick, near or far.
        if (reflex(k, attacker) && toMeet <= 336)
            ready = true;
        uint32_t state = 0;
        // With more than 240 to the meeting a dive or other save is preferred, even if the smother
        // was ready.
        if (toMeet > 240 && plan_choosesave(k, &state) == 1) {
            enter(k, state);
            return;
        }
    }
    if (ready)
        smotherlaunch(k, m);
    else
        smotherwait(k, attacker, m);
}

// The ball won at the attacker's feet: he goes down, and so does an
// opponent right beside a ball the keeper had last.
void smothered(PlayerRecord* k)
{
    MatchBall& b = matchball;
    // Both this and `loose` are read before ball_setowner below, which makes the keeper the owner
    // and would hide who had the ball.
    PlayerRecord* attacker = attackerof();
    const bool loose = !b.owner && b.prevOwner == k;
    keeper_countsave(k, false);
    // When the keeper had the loose ball last, the attacker found is himself; the team test keeps
    // him from being sent to the ground.
    if (attacker && attacker->team != k->team)
        pst_set(attacker, ST_FALL, 0, 0, FALL_HEIGHT, (uint32_t)keeper_fallangle(k, attacker, b.position.y));
    if (loose && k->team->opponent) {
        int32_t d = 0;
        PlayerRecord* o = team_nearesttopoint(&b.position, k->team->opponent, -1, &d);
        const int32_t h = b.position.y < 114 ? b.position.y : 114;
        // Only an opponent within 62 of the ball goes down. His fall height is the ball's own,
        // capped at 114, unlike the fixed 49 given to the attacker.
        if (o && o != attacker && d < 63)
            pst_set(o, ST_FALL, 0, 0, (uint32_t)h, (uint32_t)keeper_fallangle(k, o, h));
    }
    ball_setowner(k, 1);
    b.dribbler = k;
    msv_AEV_keepercomment(k, 6, 2);
}

}  // namespace

void keeper_smother(PlayerRecord* k)
{
    KeeperPlan* plan = plan_forplayer(k);
    if (k->stateWord1 == 0) {
        // Only step 0 repeats this test. Once the motion has started, step 1 follows it to the end
        // or until it is aborted.
        if (!plan_smothertest(k)) {
            pst_reset(k);
            return;
        }
        claimball(k);
        smotherstart(k);
        return;
    }
    if (k->stateWord1 == 1) {
        claimball(k);
        int done = 0, contact = 0, aborted = 0;
        keeper_moveprogress(k, plan->smotherSequence, &done, &contact, &aborted);
        if (aborted) {
            pst_reset(k);
            return;
        }
        // Contact is handled before `done`, as both can come on the same tick and the ball must be
        // his before recovery starts.
        if (contact)
            smothered(k);
        if (done)
            k->stateWord1 = 2;
        return;
    }
    keeper_recover(k, &plan->diveRetry);
}

// ---- 519

void keeper_block(PlayerRecord* k)
{
    KeeperPlan* plan = plan_forplayer(k);
    SteeringBlock& s = k->steer;
    // The later step is looked at first, so the claim on the ball is no longer posted while he
    // recovers.
    if (k->stateWord1 >= 2) {
        keeper_recover(k, &plan->blockFailed);
        return;
    }
    claimball(k);
    if (k->stateWord1 == 1) {
        int done = 0, contact = 0, aborted = 0;
        keeper_moveprogress(k, plan->saveSequence, &done, &contact, &aborted);
        if (aborted) {
            pst_reset(k);
            return;
        }
        if (contact) {
            ball_setowner(k, 1);
            matchball.dribbler = k;
            msv_AEV_keepercomment(k, 7, 0);
        }
        if (done)
            k->stateWord1 = 2;
        return;
    }
    int32_t ticks = 0, spare = 0, sequence = 0;
    PitchPoint ball{}, start{};
    // The test failing ends the state only if he does not own the ball; with it he stays here and
    // tries again next tick.
    if (!plan_blocktest(k, &ticks, &ball, &spare, &start, &sequence)) {
        if (matchball.owner != k)
            pst_reset(k);
        return;
    }
    // While there is time to spare he runs to the start point, and the meeting is planned afresh
    // on the next tick.
    if (spare > 0) {
        pst_startsprint(k);
        plan_steerto(k, &start);
        return;
    }
    int32_t dist = 0, offset = 0;
    seq_measure(sequence, 0, SEQ_CONTACT, 0, 1, &dist, &offset);
    PointDelta d{};
    const Angle aim = fx_diffangle(&start, &ball, &d);
    // The angle from the root to the motion's contact point is taken off the aim, so that the
    // contact point, not his facing, lines up with the ball.
    seq_play(&k->motion, sequence, nullptr, fx_anglewrap(aim - offset));
    plan->saveSequence = (uint32_t)sequence;
    // `spare` is zero or below by now, so the slide lasts at least `ticks`: 12 and -2 give 14.
    const int32_t over = ticks - spare;
    seq_slide(&k->motion, start.x - s.x, start.z - s.z, over);
    match_addslice(over);
    k->stateWord1 = 1;
}

// ---- 520

namespace {

constexpr int SEQ_PICKUP = 319;

void pickupstart(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    MatchBall& b = matchball;
    const int sequence = seq_resolve(SEQ_PICKUP);
    int32_t dist = 0, offset = 0;
    // Ticks until the hands meet the ball, with the contact's distance and angle from the root;
    // the ball is then looked up that far ahead, so he bends to where it will be.
    const int32_t ticks = seq_measure(sequence, 0, SEQ_CONTACT, 0, 1, &dist, &offset);
    PitchPoint ball = b.position;
    if (ticks > 0)
        bpath_pos(ticks, 0, &ball);
    PitchPoint start{};
    plan_approachpoint(k, sequence, &ball, 0, 0, nullptr, &start);
    if (fx_octdistto(*loco_pos(&s), start) > 8) {
        plan_steerto(k, &start);
        // While he walks up, a ball moving faster than one unit a tick on either axis loses a
        // tenth of its ground speed each tick: 10 becomes 9. Its vertical speed is kept, and the
        // 64-bit product keeps the fixed-point value from overflowing.
        if (fx_abs(b.velocity.x) > FX_ONE || fx_abs(b.velocity.z) > FX_ONE) {
            FixedPoint v{(Fixed)((int64_t)b.velocity.x * 9 / 10), b.velocity.y, (Fixed)((int64_t)b.velocity.z * 9 / 10)};
            ball_launchvel(nullptr, &v, 0, 0, 0);
        }
        return;
    }
    PitchPoint root{};
    Angle facing = s.facing;
    const int32_t lead = ticks > 0 ? ticks : 0;
    plan_runpoint(k, &start, &ball, lead * 5, &root, &facing);
    seq_play(&k->motion, sequence, nullptr, fx_anglewrap(facing - offset));
    match_addslice(lead);
    seq_slide(&k->motion, root.x - s.x, root.z - s.z, lead);
    plan_forplayer(k)->saveSequence = (uint32_t)sequence;
    // Step 1 is not used here; keeper_pickup knows only 0, 2 and the final wait.
    k->stateWord1 = 2;
}

}  // namespace

void keeper_pickup(PlayerRecord* k)
{
    const MatchBall& b = matchball;
    // Tested on every tick, the motion included: he may pick up only a ball that is his and lies
    // in his own box.
    if (b.owner != k || !pitch_inbox((int)k->team->end, &b.position)) {
        pst_reset(k);
        return;
    }
    if (k->stateWord1 == 0) {
        pickupstart(k);
        return;
    }
    if (k->stateWord1 == 2) {
        int done = 0, contact = 0, aborted = 0;
        keeper_moveprogress(k, (uint32_t)seq_resolve(SEQ_PICKUP), &done, &contact, &aborted);
        if (aborted) {
            pst_reset(k);
            return;
        }
        if (contact && b.owner == k) {
            ball_setowner(k, 1);
            matchball.dribbler = k;
        }
        if (done)
            k->stateWord1 = 3;
        return;
    }
    // He waits for the motion to return to the run cycle before the hold begins, so holdstart does
    // not cut into the end of the pick-up.
    if (k->motion.seqFlags & SEQF_RUNCYCLE) {
        refentry(REF_KEEPERBALL, team_sideof(k));
        enter(k, PST_KEEPERBALL);
    }
}
