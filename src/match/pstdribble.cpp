// Running with the ball and turning with it: see pstdribble.h.
#include "match/pstdribble.h"

#include "cmn/fixmath.h"
#include "database/fcdbview.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/bphys.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/kick.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/move.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/pstonball.h"
#include "match/pstrelease.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

// Each row is a motion, three ranges and the condition bits for pst_skillconditions. Most rows
// come in mirrored pairs. A range whose low end exceeds its high end wraps through the half turn:
// 469 to -469 means within 43 units of straight behind.
const SkillMove pstskillmoves[PST_SKILLMOVES] = {
    {109, -128, -57, 64, 240, 128, 384, 45},   {110, 57, 128, 64, 240, -384, -128, 43},
    {112, -128, -57, 64, 240, 128, 384, 43},   {111, 57, 128, 64, 240, -384, -128, 45},
    {107, -43, 43, 64, 176, 469, -469, 0},     {106, -43, 43, 64, 176, 469, -469, 0},
    {117, -100, 100, 80, 288, -512, -398, 8},  {116, -100, 100, 80, 288, 398, 512, 8},
    {125, -57, 57, 128, 240, 469, -469, 8},    {124, -57, 57, 128, 240, 469, -469, 8},
    {119, 0, 85, 96, 240, -512, -370, 32},     {118, -85, 0, 96, 240, 370, 512, 32},
    {126, -128, -14, 48, 192, 341, 512, 104},  {127, 14, 128, 48, 192, -512, -341, 104},
    {437, -256, -128, 32, 160, -512, 512, 16}, {436, 128, 256, 32, 160, -512, 512, 16},
    {115, -384, 384, 32, 288, -512, 512, 48},
};

namespace {

constexpr uint32_t STATE_KICK = 768, STATE_DRIBBLE = 776;
constexpr uint32_t STEP_DIRECTION = 0, STEP_FIRSTTOUCH = 2;
constexpr uint32_t FIRSTTOUCH_TICKS = 9;
constexpr int32_t HIGH_BALL = 76, LOW_BALL = 32, TOUCH_BALL = 19;
constexpr int32_t COMPUTER_REACH = 95, HUMAN_REACH = 66, TOUCH_REACH = 66, CLOSING_REACH = 47;
constexpr Fixed HALF = FX_ONE / 2, SLOW = 19660;
constexpr uint32_t PLF_LOOKUP = 0x20000, PLF_CAPPEDRUN = 0x40000, PLF_PADSPEED = 0x100000;
constexpr uint32_t PLF_UPDATESPEED = 0x20;
constexpr int32_t LINE_MARGIN = 96, TURN_MARGIN = 320;
constexpr Fixed TOUCH_FAST = 0x3D47A;

// By game speed 0..3: the touch factor of a ball below 19 (sprinting, not),
// the close-touch factor of a sprinting player by dribble class.
const Fixed TouchFactor[4][2] = {{85196, 98304}, {88473, 95027}, {85196, 88473}, {81920, 88473}};
const Fixed CloseFactor[4][4] = {{88473, 88473, 91750, 91750},
                                 {81920, 81920, 91750, 91750},
                                 {79953, 79953, 88473, 88473},
                                 {78643, 78643, 85196, 85196}};
// Indexed by dribble class, 0 the best: a better dribbler must have the ball nearer before a touch
// counts as close.
const int32_t CloseDistance[4] = {47, 60, 65, 70};
// By the second AI level, 0..2: what a control turn's draw plus rating has to beat.
const int32_t SkillBase[3] = {0, 7, 18};

const PitchPoint* pos(const PlayerRecord* p) { return loco_pos(&p->steer); }
// Wrapping makes angles across the half turn compare correctly: -500 and 500 are 24 apart, not
// 1000.
int32_t gap(int32_t a, int32_t b) { return fx_abs(fx_anglewrap(a - b)); }
Fixed fxmul(Fixed a, Fixed b) { return (Fixed)(((int64_t)a * b) >> 16); }
bool running(const PlayerRecord* p) { return (p->motion.seqFlags & SEQF_RUNCYCLE) != 0; }
// Open play is part of the test, so in any other phase nobody counts as owning the ball here.
bool owns(const PlayerRecord* p) { return matchball.owner == p && matchstate.phase == PHASE_OPENPLAY; }
Angle balltravel() { return fx_atan2(matchball.velocity.x, matchball.velocity.z); }
// Clamped because it indexes the four-row touch tables.
int gamespeed() { return matchsettings.gamespeed < 0 ? 0 : matchsettings.gamespeed > 3 ? 3 : matchsettings.gamespeed; }

// The upper half of the options is mirrored in the motion's locoFlags, so options set during a
// dribble go through here to keep the two in step.
void setoptions(PlayerRecord* p, uint32_t bits)
{
    p->steer.options |= bits;
    if (p->steer.motion)
        p->steer.motion->locoFlags = p->steer.options >> 16;
}

void stopatball(PlayerRecord* p) { loco_stopat(&p->steer, &matchball.position); }

// The ball `ticks` ahead on its path, or where it is when the path has no
// such sample.
PitchPoint ballahead(int32_t ticks)
{
    PitchPoint at = matchball.position;
    if (ticks > 0)
        bpath_pos(ticks, 1, &at);
    return at;
}

// The wanted step lives in the shared on-ball decision, not in the player. wanteddirection settles
// it and the touch and turn code reads it later in the same tick. A length of zero in x and z
// means no direction is wanted.
OnBallDecision& step() { return onballdecision; }
bool hasstep() { return step().stepX != 0 || step().stepZ != 0; }
void clearstep() { step().stepLength = step().stepX = step().stepZ = step().stepAngle = 0; }
void setstep(const PlayerRecord* p, int32_t length, Angle a)
{
    PolarVector v;
    pst_polar(p, length, a, &v);
    step().stepLength = v.length >> 16;
    step().stepX = v.x >> 16;
    step().stepZ = v.z >> 16;
    step().stepAngle = fx_anglewrap(a);
}

// A human's pad: its direction and length (32 full), false when it
// points nowhere.
bool paddirection(const PlayerRecord* p, Angle* angle, int32_t* length)
{
    // Leaves the outputs alone when it returns false. pst_controlturn relies on that to keep the
    // movement direction as its default.
    const ControllerRecord* c = p->controller;
    if (!c)
        return false;
    if (c->analogue) {
        if (c->stickLength == 0)
            return false;
        *angle = c->stickAngle;
        // The stick length is 16.16, so half deflection gives 16. The floor of 1 keeps a slight
        // push from counting as no direction.
        int32_t l = (int32_t)(((int64_t)c->stickLength * 32) >> 16);
        *length = l < 1 ? 1 : l > 32 ? 32 : l;
        return true;
    }
    if (!c->dirX && !c->dirZ)
        return false;
    *angle = fx_atan2(c->dirX, c->dirZ);
    *length = 32;
    return true;
}

// The opponents' half beyond the middle band, with the ball within the
// goal's half-width: the lines do not bend a step there.
bool attackingpart(const PlayerRecord* p)
{
    const TeamRecord* t = p->team;
    int32_t z = t->end == 0 ? p->steer.z : -p->steer.z;
    return z > pitchgeom.length / 8 && fx_abs(matchball.position.x) <= pitchgeom.goalHalfWidth;
}

// A pad direction near a line is turned along it, off the line.
Angle offthelines(const PlayerRecord* p, Angle a)
{
    const PitchGeometry& g = pitchgeom;
    const PitchPoint& b = matchball.position;
    // Angle 0 runs along +z and 256 along +x. Only shallow angles towards the line are turned: at
    // the low-x line -50 becomes 14, while -200 passes unchanged and lets the player run the ball
    // out.
    if (fx_abs(b.x) > g.halfWidth - LINE_MARGIN) {
        if (b.x <= 0) {
            if (a >= -84 && a <= -1)
                a = 14;
            else if (a < -427)
                a = 498;
        } else {
            if (a >= 1 && a <= 84)
                a = -14;
            else if (a > 427)
                a = -498;
        }
    }
    // Same idea at the goal lines. It sees the angle after the touchline correction, so in a
    // corner both can apply.
    if (fx_abs(b.z) > g.halfLength - LINE_MARGIN && !attackingpart(p)) {
        if (b.z < 0) {
            if (a >= 257 && a <= 340)
                a = 242;
            else if (a >= -340 && a <= -257)
                a = -242;
        } else {
            if (a >= 172 && a <= 255)
                a = 270;
            else if (a >= -255 && a <= -172)
                a = -270;
        }
    }
    return a;
}

// Step 0: the wanted direction.  True when the tick is over (a computer
// carrier acted).
bool wanteddirection(PlayerRecord* p, const PitchPoint& ahead)
{
    SteeringBlock& s = p->steer;
    if (!p->controller) {
        // Out of touching range there is nothing to decide: he runs to meet the ball and the step
        // from earlier stays as it was.
        if (running(p) && s.ballDist > COMPUTER_REACH) {
            plan_steerto(p, &ahead);
            return false;
        }
        if (pst_onballdecide(p)) {
            return true;
        }
        return false;
    }
    if (running(p) && s.ballDist > HUMAN_REACH) {
        plan_steerto(p, &ahead);
        return false;
    }
    Angle a = 0;
    int32_t length = 0;
    if (!paddirection(p, &a, &length)) {
        // With the pad released the step is cleared, which touch later reads as a wish to stand.
        clearstep();
        return false;
    }
    setstep(p, length, offthelines(p, fx_anglewrap(a)));
    return false;
}

// The first tick on the run: a ball behind the wanted direction is knocked
// ahead of the runner.  True when it was.
bool firsttouch(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    if (p->stateArgA != 0)
        return false;
    // Set before the tests, so a tick that fails them uses up the chance too.
    p->stateArgA = 1;
    if (!running(p) || matchball.position.y >= LOW_BALL || (!hasstep() && s.speed <= HALF))
        return false;
    Angle d = step().stepAngle;
    int32_t n = TOUCH_REACH;
    bool moving = false;
    if (s.speed > HALF) {
        // At speed the knock follows his run, not the wanted direction, because he cannot change
        // course within one touch.
        d = s.moveDir;
        moving = true;
    } else if (s.speed > SLOW && gap(step().stepAngle, s.moveDir) <= 171) {
        moving = true;
    }
    if (moving)
        n = ((4 * (int64_t)s.speed + 2 * FX_ONE) >> 16) + TOUCH_REACH;
    if (moving && pst_sprinting(p) && s.speedClass == 0)
        n += 32;
    // The ball is already within about 60 degrees of straight ahead, so no knock is needed.
    if (gap(s.ballAngle, d) <= 171)
        return false;
    PitchPoint to;
    fx_projectfrom(pos(p), n, d, &to);
    to.y = 0;
    if (fx_abs(to.x) > pitchgeom.halfWidth || fx_abs(to.z) > pitchgeom.halfLength)
        return false;
    // The ball and the player are sent to the same point, the ball to arrive in 10 ticks. The step
    // word and start tick then make pst_dribble leave both alone for 9 ticks.
    ball_launchat(p, &to, 10, 0);
    match_addslice(10);
    loco_stopat(&s, &to);
    p->stateWord1 = STEP_FIRSTTOUCH;
    p->stateWord0 = p->stateTicks;
    return true;
}

// A standing player waits at the ball while its turn plays on toward the
// wanted direction.
bool turning(PlayerRecord* p)
{
    // While the sequence carries this flag the turn must play on, whatever is wanted.
    if (p->motion.seqFlags & SEQF_FLAG4)
        return true;
    bool near;
    if (!hasstep()) {
        int32_t now = seq_channeltime(&p->motion), end = seq_channelend(&p->motion);
        // With nothing wanted, he waits if the turn had no direction to begin with, or once it is
        // past halfway.
        near = p->lastTurnDir == PST_NODIRECTION || (end > 0 && now * 2 > end);
    } else {
        // A turn towards nearly the wanted direction is allowed to finish. Otherwise the caller
        // goes on and may start a new one.
        near = p->lastTurnDir != PST_NODIRECTION && gap(step().stepAngle, p->lastTurnDir) < 57;
    }
    return near;
}

// The turn test: a turn from the step table when the wanted direction is
// far from the facing.  True when one plays.
bool turntest(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    int kind = 0;
    int32_t dir = PST_NODIRECTION;
    if (!hasstep()) {
        if (matchball.horizSpeed < HALF)
            return false;
        // A moving ball with no wanted direction: turn after the ball. This writes the shared
        // step, so even if no turn plays, the touch that follows pushes along the ball's travel
        // instead of standing.
        kind = 3;
        setstep(p, 32, balltravel());
    } else {
        dir = step().stepAngle;
    }
    const int32_t d = fx_anglewrap(step().stepAngle - s.facing);
    int index;
    // From about 120 degrees a full turn, from about 70 a side turn, with the sign choosing the
    // side. Anything smaller is left to the touch itself.
    if (fx_abs(d) >= 342) {
        index = d > 0 ? 4 : 3;
        kind = kind ? kind : 1;
    } else if (fx_abs(d) >= 200) {
        index = d > 0 ? 2 : 1;
        kind = kind ? kind : 2;
    } else {
        return false;
    }
    // A turn of this kind has just been played, so he stays at the ball rather than starting it
    // over.
    if (!running(p) && p->lastTurnKind == kind) {
        stopatball(p);
        return true;
    }
    // On the run, turns are allowed only in speed class 0.
    if (running(p) && s.speedClass != 0)
        return false;
    if (!seq_playstep(&p->motion, index, s.facing))
        return false;
    // These depend on the sequence just started: the velocity is chosen by its number, and
    // pst_turnball measures it and reads its start heading.
    pst_turnvelocity(seq_playing(&p->motion), s.facing, p);
    p->lastTurnDir = dir;
    p->lastTurnKind = kind;
    pst_turnball(p);
    return true;
}

// The dribbling value is the view's ball-control byte (the control skill
// before the ratings clamp and boost it) as a percentage: the class limits
// 56, 80 and 96 lie on the percentage scale, which a bare rating never
// reaches.
int dribbleclass(const PlayerRecord* p)
{
    const int v = plr_skillpercent(PV_byte(p->view, 28));
    return v < 56 ? 3 : v < 80 ? 2 : v < 96 ? 1 : 0;
}

// Step 6: the touch that keeps the ball ahead of the runner.
void touch(PlayerRecord* p, const PitchPoint& ahead, bool sprinting, int cls, bool close)
{
    SteeringBlock& s = p->steer;
    MatchBall& b = matchball;
    // The ball is coming to him but still out of close reach, so he runs on and saves the touch.
    if (s.ballDist < s.prevBallDist && s.ballDist > CLOSING_REACH) {
        plan_steerto(p, &ahead);
        return;
    }
    if (!hasstep()) {
        // Standing is heading for his own spot, which slows him to a halt; a
        // stop there would keep him running on the spot at full speed.
        const PitchPoint here = *pos(p);
        loco_headto(&s, &here);
        return;
    }
    Angle dir = step().stepAngle;
    if (s.speed > SLOW) {
        // One touch bends the run by at most 85 units, about 30 degrees. A sharper change takes
        // several touches.
        const int32_t off = fx_anglewrap(dir - s.moveDir);
        if (off > 85)
            dir = fx_anglewrap(s.moveDir + 85);
        else if (off < -85)
            dir = fx_anglewrap(s.moveDir - 85);
    }
    int k = pst_touchshift(sprinting);
    // A ball 10 away adds 10 to the shift; one from 47 away adds nothing.
    if (close)
        k += (50 - s.ballDist) / 4;
    // Worked out wide: a touch from right beside the ball shifts far.
    const int64_t vx = (int64_t)step().stepX * ((int64_t)1 << k) + s.velX;
    const int64_t vz = (int64_t)step().stepZ * ((int64_t)1 << k) + s.velZ;
    const int64_t ax = vx < 0 ? -vx : vx, az = vz < 0 ? -vz : vz;
    // Approximate length of the vector: the larger part plus half the smaller.
    int64_t v = ax + az - ((ax < az ? ax : az) >> 1);
    // At most 1.65 times his speed, with that speed itself limited to his base speed.
    const Fixed most = fxmul(72090, (s.speed < s.baseSpeed ? s.speed : s.baseSpeed) * 3 / 2);
    // The floor comes first, so a slow runner's ceiling can bring the touch back below 2.
    if (v < 2 * FX_ONE)
        v = 2 * FX_ONE;
    if (v > most)
        v = most;
    if (sprinting) {
        p->flags &= ~PLF_CAPPEDRUN;
    } else if ((p->flags & PLF_CAPPEDRUN) || ((p->flags & PLF_LOOKUP) && s.targetDist < 64 && v > TOUCH_FAST)) {
        p->flags = (p->flags & ~PLF_CAPPEDRUN) | ((p->flags & PLF_LOOKUP) ? PLF_CAPPEDRUN : 0);
    }
    Fixed speed = (Fixed)v;
    if (b.position.y < TOUCH_BALL) {
        speed = fxmul(speed, TouchFactor[gamespeed()][sprinting ? 0 : 1]);
        if (sprinting)
            bphys_setfastspin(1);
    }
    // Stops a touch from running away from him: no faster than two and a quarter times his present
    // speed.
    const Fixed cap = (Fixed)(((int64_t)s.speed * 9) / 4);
    if (speed > cap)
        speed = cap;
    if (sprinting && close)
        speed = fxmul(speed, CloseFactor[gamespeed()][cls]);
    ball_push(p, dir, speed);
    // The fast spin is meant for this one push, so it is cleared straight after.
    bphys_setfastspin(0);
    // Looked up again after the push, since `ahead` describes the path the ball had before it.
    const PitchPoint after = ballahead(5);
    loco_stopat(&s, &after);
}

// Steps 4 to 6 once the wanted direction is known.
void touches(PlayerRecord* p, const PitchPoint& ahead)
{
    SteeringBlock& s = p->steer;
    // The order matters: a first touch takes the tick, a turn still playing comes next, then the
    // reach test, and a new turn is tried before a plain touch.
    if (firsttouch(p))
        return;
    if (!running(p)) {
        if (turning(p)) {
            stopatball(p);
            return;
        }
    }
    if (running(p) && s.ballDist > TOUCH_REACH) {
        plan_steerto(p, &ahead);
        return;
    }
    p->flags |= PLF_PADSPEED;
    const bool sprinting = pst_sprinting(p) != 0;
    // The class is read only where sprinting is tested too, so 0 serves as a filler when he is
    // not.
    const int cls = sprinting ? dribbleclass(p) : 0;
    const bool close = s.ballDist < (sprinting ? CloseDistance[cls] : CLOSING_REACH);
    if (turntest(p))
        return;
    // He is off the run cycle and no turn applies, so he is put into the standing sequence before
    // the touch and gives up being the dribbler.
    if (!running(p)) {
        seq_play(&p->motion, SEQ_STANDING, nullptr, s.moveDir);
        if (matchball.dribbler == p)
            matchball.dribbler = nullptr;
    }
    touch(p, ahead, sprinting, cls, close);
}

// Step 1: what ends the run before any touch.  True when the player left.
bool leaves(PlayerRecord* p)
{
    TeamRecord* t = p->team;
    MatchBall& b = matchball;
    // A waiting command from a human restart taker makes this player kick at once.
    if (t->restartTaker && t->restartTaker->controller && t->commandWord) {
        kick_perform(p, (int)t->commandWord, b.position.y);
        pst_set(p, STATE_KICK, 0, 0, 0, 0);
        return true;
    }
    if (p->steer.ballDist > 192) {
        pst_reset(p);
        return true;
    }
    // A call for the ball is answered only after a flagged sequence is over, so it does not cut a
    // turn short.
    if (t->callPlayer == p && !(p->motion.seqFlags & SEQF_FLAG4)) {
        kick_perform(p, (int)t->callKind, b.position.y);
        pst_set(p, STATE_KICK, 0, 0, 0, 0);
        return true;
    }
    // The opponents' ball player is better placed, so ownership is given up before the reset, and
    // the delay is cleared so he thinks again at once.
    PlayerRecord* rival = t->opponent ? t->opponent->ballPlayer : nullptr;
    if (rival && pst_prefer(p, rival)) {
        ball_clearowner(p);
        p->thinkDelay = 0;
        pst_reset(p);
        return true;
    }
    // A computer player in slot 0 does not run on with the ball but looks for a pass.
    if (p->slot == 0 && !p->controller) {
        bact_init(&p->action, p);
        pst_releasepass(p, PST_RELEASE_RUN);
        return true;
    }
    return false;
}

} // namespace

// The result is a power of two: each step doubles the push. On a wet pitch a sprinter's is four
// times the dry one, a runner's twice.
int pst_touchshift(int sprinting)
{
    const bool dry = matchsettings.pitchwetness == 0 || matchsettings.weather == 1;
    return dry ? 10 : sprinting ? 12 : 11;
}

void pst_dribble(PlayerRecord* p)
{
    // Must come before the ownership test, which demands open play and would reset the player at
    // the kick-off.
    if (matchstate.phase == PHASE_KICKOFF)
        return;
    if (!owns(p)) {
        pst_reset(p);
        return;
    }
    if (leaves(p))
        return;
    SteeringBlock& s = p->steer;
    MatchBall& b = matchball;
    setoptions(p, 0x1000041);
    // Too high to play. While the ball comes nearer or keeps its distance, he heads for a point up
    // to 32 short of it on his own side; once it draws away, he goes to the ball itself.
    if (b.position.y > HIGH_BALL) {
        if (s.ballDist <= s.prevBallDist) {
            PitchPoint to;
            fx_projectfrom(&b.position, s.ballDist < 32 ? s.ballDist : 32, fx_anglewrap(s.ballAngle + 512), &to);
            loco_headto(&s, &to);
        } else {
            stopatball(p);
        }
        return;
    }
    const PitchPoint ahead = ballahead(5);
    if (p->flags & PLF_LOOKUP)
        setoptions(p, 0x8000000);
    // The ball is still on its way from the first touch, so nothing may disturb it.
    if (p->stateWord1 == STEP_FIRSTTOUCH) {
        if (p->stateTicks - p->stateWord0 < FIRSTTOUCH_TICKS)
            return;
        p->stateWord1 = STEP_DIRECTION;
    }
    if (wanteddirection(p, ahead))
        return;
    touches(p, ahead);
}

void pst_turnball(PlayerRecord* p)
{
    const PitchGeometry& g = pitchgeom;
    SteeringBlock& s = p->steer;
    MatchBall& b = matchball;
    int32_t dist = 0, ang = 0;
    // k is the number of ticks to the mark in the turn; dist and ang say where the mark lies from
    // the player.
    const int k = seq_measure(seq_playing(&p->motion), 0, SEQ_MARKA, 0, 1, &dist, &ang);
    const Angle heading = (int16_t)p->motion.startHeading;
    // With room around him the ball is sent to where the mark will be. Within 320 of a line the
    // player is moved to the ball instead: it is slowed if needed, and the sequence slides so that
    // its mark meets it in k ticks.
    if (fx_abs(s.z) < g.halfLength - TURN_MARGIN && fx_abs(s.x) < g.halfWidth - TURN_MARGIN) {
        PitchPoint to;
        fx_projectfrom(pos(p), dist, fx_anglewrap(heading + ang), &to);
        to.y = 0;
        ball_launchat(p, &to, k, 2);
    } else {
        const Fixed most = s.baseSpeed / 2 < s.speed ? s.baseSpeed / 2 : s.speed;
        if (b.horizSpeed > most)
            ball_push(p, balltravel(), most);
        const PitchPoint meet = ballahead(k);
        PitchPoint root;
        // The offset is turned by half a circle because this works back from the ball to the
        // player.
        fx_projectfrom(&meet, dist, fx_anglewrap(heading - 512 + ang), &root);
        seq_slide(&p->motion, root.x - s.x, root.z - s.z, k);
    }
    if (b.owner == p)
        b.dribbler = p;
}

// Stores the velocity for the ball after the turn and how long it is held back. Motions not listed
// leave both as they were.
void pst_turnvelocity(int motion, Angle angle, PlayerRecord* p)
{
    Angle dir;
    switch (motion) {
    case 109:
    case 111:
    case 119:
        dir = angle + 28;
        break;
    case 110:
    case 112:
    case 118:
        dir = angle - 28;
        break;
    case 122:
    case 124:
        dir = angle + 128;
        break;
    case 123:
    case 125:
        dir = angle - 128;
        break;
    default:
        return;
    }
    const bool fast = motion == 109 || motion == 110 || motion == 118 || motion == 119;
    const int32_t turn = p->ratings ? p->ratings->skills[2] : 0;
    const int32_t hold = p->ratings ? p->ratings->skills[10] : 0;
    // Rating 0 keeps the base of 10 or 8; rating 19 raises 10 to about 13.7. A player without
    // ratings counts as 0.
    const Fixed speed = fxmul(fast ? 10 * FX_ONE : 8 * FX_ONE, FX_ONE + 1275 * turn);
    MatchBall& b = matchball;
    // From 45 ticks at rating 0 to 60 at rating 19.
    b.velocityHoldTicks = (int32_t)(((int64_t)45 * (FX_ONE + 1200 * hold)) >> 16);
    Fixed sn, cs;
    fixsincos(fx_anglewrap(dir), &sn, &cs);
    b.savedVelocity = FixedPoint{fxmul(speed, sn), 0, fxmul(speed, cs)};
}

// Picks a turn by how the player faces the goal he attacks. The variant decides the side: the
// motions returned for a non-zero one leave at +28 in pst_turnvelocity, the others at -28.
int16_t pst_turnmotion(PlayerRecord* p, uint32_t variant)
{
    const PitchPoint& goal = pitchgeom.goalCentre[p->team->end ^ 1];
    const Angle to = fx_atan2(goal.x - p->steer.x, goal.z - p->steer.z);
    const int32_t d = fx_anglewrap(p->steer.facing - to);
    if (fx_abs(d) > 256)
        return variant ? 119 : 118;
    if (d >= 0)
        return variant ? 111 : 110;
    return variant ? 109 : 112;
}

int pst_skillrange(int32_t v, int32_t low, int32_t high)
{
    // A plain range includes its ends. A wrapped one leaves them out: for 469 to -469, 480 fits
    // but 469 does not.
    if (low < high)
        return v >= low && v <= high;
    return v > low || v < high;
}

// All the conditions whose bits are set must hold; the first that fails ends the test. No bits set
// means the move fits anywhere.
int pst_skillconditions(const PlayerRecord* p, const PlayerRecord* opp, uint32_t bits)
{
    const PitchGeometry& g = pitchgeom;
    const bool end1 = p->team->end == 1;
    const int32_t x = p->steer.x, z = p->steer.z;
    for (int bit = 0; bit < 8; bit++) {
        if (!(bits & (1u << bit)))
            continue;
        bool ok = true;
        switch (bit) {
        case 0: {
            // In his own half the move is allowed only in the third nearest his goal line.
            const bool ownHalf = end1 ? z >= 0 : z < 0;
            ok = !ownHalf || (int64_t)fx_abs(z) * 3 >= (int64_t)g.halfLength * 2;
            break;
        }
        case 1:
            // Bits 1 and 2 name the sides of the pitch as seen by the player's team, so they swap
            // with the end.
            ok = (x < 0) == end1;
            break;
        case 2:
            ok = (x > 0) == end1;
            break;
        case 3:
            // Facing the half circle towards the goal he attacks.
            ok = (fx_abs(p->steer.facing) > 256) == end1;
            break;
        case 4:
            ok = opp && move_iskind1(opp);
            break;
        case 5:
            // Within three quarters of the half-width. Together with bit 6 it leaves a strip from
            // half to three quarters of the way out.
            ok = (int64_t)fx_abs(x) * 4 <= (int64_t)g.halfWidth * 3;
            break;
        case 6:
            ok = (int64_t)fx_abs(x) * 2 >= g.halfWidth;
            break;
        default: {
            const int32_t chanceRnd = rnd_match();
            // A 5 in 100 chance. Being the last bit, it draws only when the others have passed.
            ok = chanceRnd % 100 < 5;
            break;
        }
        }
        if (!ok)
            return 0;
    }
    return 1;
}

int16_t pst_skillmove(PlayerRecord* p, PlayerRecord* opp, int32_t distance, Angle approach, Angle oppAngle)
{
    // At the lowest level no skill move is offered; -1 is also the answer when no row fits.
    if (p->team->aiLevel[0] == 0)
        return -1;
    int16_t choice = -1;
    int32_t found = 0;
    for (const SkillMove& r : pstskillmoves) {
        if (!pst_skillrange(fx_anglewrap(approach), r.approachLow, r.approachHigh) ||
            !pst_skillrange(distance, r.distanceMin, r.distanceMax) ||
            !pst_skillrange(fx_anglewrap(oppAngle), r.facingLow, r.facingHigh) ||
            !pst_skillconditions(p, opp, r.bits))
            continue;
        found++;
        // Every candidate draws, the first too, so each is equally likely.
        const int32_t pickRnd = rnd_match();
        // The third candidate replaces the choice one time in three, which leaves the first two a
        // third each.
        if (pickRnd % found == 0)
            choice = (int16_t)r.motion;
    }
    return choice;
}

int pst_skillbeatstackle(const PlayerRecord* holder, const PlayerRecord* tackler)
{
    // Set or cleared by the draw in pst_controlturn, so the moves below beat a tackle only after a
    // turn that passed it.
    if (!(matchstate.flags & MSF_CONTROLTURNSKILL))
        return 0;
    const int id = seq_playing(&holder->motion);
    if (move_iskind0(tackler))
        return id == 108 || id == 115 || id == 126 || id == 127;
    if (move_iskind1(tackler))
        return id == 115 || id == 116 || id == 117;
    return 0;
}

void pst_controlturn(PlayerRecord* p)
{
    if (!owns(p)) {
        pst_reset(p);
        return;
    }
    setoptions(p, 0x1);
    SteeringBlock& s = p->steer;
    // The turn has started. He stays with the ball until the run cycle is back, then sprints off
    // into a dribble.
    if (p->stateWord1 != 0) {
        stopatball(p);
        if (!running(p))
            return;
        msv_AEV_setlastturner(p);
        pst_startsprint(p);
        pst_set(p, STATE_DRIBBLE, 0, 0, 0, 0);
        return;
    }
    Angle angle = s.moveDir;
    int32_t length = 0;
    paddirection(p, &angle, &length);
    const int id = seq_resolve(p->intent);
    int32_t dist = 0, ang = 0;
    int k = seq_measure(id, 0, SEQ_MARKA, 0, 1, &dist, &ang);
    // Where the ball will be when the turn reaches its mark. The root worked back from it is where
    // the player has to be for the two to meet.
    const PitchPoint ball = ballahead(k);
    PitchPoint root;
    fx_projectfrom(&ball, dist, fx_anglewrap(angle + ang + 512), &root);
    root.y = 0;
    // Too far to slide into place: with k at 10 the limit is 96. He sprints for the spot, and the
    // test is made afresh on the next tick.
    if (fx_octdist(root.x - s.x, root.z - s.z) > (3 * k + 18) * 2) {
        p->flags &= ~PLF_UPDATESPEED;
        pst_startsprint(p);
        s.runSpeed = s.sprintSpeed;
        loco_headto(&s, &root);
        return;
    }
    p->flags |= PLF_UPDATESPEED;
    const int32_t level = p->team->aiLevel[1] > 2 ? 2 : (int32_t)p->team->aiLevel[1];
    // Every control turn counted so far adds 4, so repeating them gets steadily harder.
    const int32_t base = SkillBase[level] + 4 * matchstate.controlTurnCount;
    const int32_t skillRnd = rnd_match();
    const int32_t control = p->ratings ? p->ratings->skills[3] : 0;
    // At level 1 after two turns the base is 15; a rating of 10 then needs a draw of 6 or more, 10
    // chances in 16.
    if (base < (skillRnd & 15) + control)
        matchstate.flags |= MSF_CONTROLTURNSKILL;
    else
        matchstate.flags &= ~MSF_CONTROLTURNSKILL;
    // Counted whether or not the draw succeeded.
    matchstate.controlTurnCount += 1;
    seq_play(&p->motion, id, nullptr, angle);
    pst_turnvelocity(id, angle, p);
    // Slides the sequence just started, so it has to follow seq_play.
    seq_slide(&p->motion, root.x - s.x, root.z - s.z, k);
    if (matchball.owner == p)
        matchball.dribbler = p;
    p->stateWord1 = 1;
}
