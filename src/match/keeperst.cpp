// The goalkeeper's own states: where he stands and which move he starts
// (512), holding and distributing the ball (513), the line at a deep free
// kick (514), the penalty stance (515), coming out (517), smothering (518),
// the block (519) and picking up a still ball (520).  The save moves they
// start live in their own module.
#include "match/keeper.h"

#include "match/ball.h"
#include "match/bact.h"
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
#include "match/teamq.h"
#include "match/train.h"
#include "system/matchset.h"

namespace {

// Player flags the keeper's states use.
constexpr uint32_t KF_POSE = 0x1;       // a reaction pose is held
constexpr uint32_t KF_TURNS = 0x10;     // the movement step turns him
constexpr uint32_t KF_SETPOS = 0x80;    // taking up a set position

constexpr uint32_t OPT_TURNBALL = 0x100000;
constexpr int32_t NEAR_RANGE = 1680;
constexpr int32_t FAR_BALL = 2400;
constexpr int32_t HIGH_BALL = 142;
constexpr int32_t SPRINT_GAP = 320;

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

MatchBall& B() { return matchball; }
int teamindex(const PlayerRecord* p) { return team_indexof(p) & 1; }
// Toward the pitch from the own goal: +1 for end 0, -1 for end 1.
int32_t pitchdir(const TeamRecord* t) { return t->end == 0 ? 1 : -1; }
int32_t octdist(const PitchPoint& a, const PitchPoint& b) { return fx_octdist(b.x - a.x, b.z - a.z); }
int32_t skill8(const PlayerRecord* k) { return k->ratings ? k->ratings->skills[8] : 0; }

void enter(PlayerRecord* k, uint32_t state) { pst_set(k, state, 0, 0, 0, 0); }
void countclaim(const PlayerRecord* k) { matchlog.teams[teamindex(k)].stats.keeperClaims++; }

// The ball bearing, turned round when the option asks for it.
Angle ballfacing(const PlayerRecord* k)
{
    Angle a = k->steer.ballAngle;
    return matchsettings.optionbits & OPT_TURNBALL ? fx_anglewrap(a + 512) : a;
}

void snaptoball(PlayerRecord* k)
{
    k->flags &= ~KF_TURNS;
    k->steer.facing = k->steer.wantFacing = ballfacing(k);
}

// The team's ball player is told to leave the ball to the keeper.
void claimball(PlayerRecord* k)
{
    if (k->team && k->team->ballPlayer)
        pst_post(k->team->ballPlayer, 1, MSG_KEEPERCLAIM, 3);
}

// The distance the keeper stands out toward a ball `d` away.
int32_t outdistance(const PlayerRecord* k, int32_t d) { return (int32_t)((int64_t)(d / 8) * (100 + skill8(k)) / 100); }

PitchPoint along(const PitchPoint& from, int32_t distance, Angle angle)
{
    PitchPoint p{from.x, 0, from.z};
    fx_projectfrom(&from, distance, angle, &p);
    p.y = 0;
    return p;
}

// The base depth of the wide-ball spot by how far the ball is along the
// pitch from the goal.
int32_t basedepth(int32_t dz)
{
    dz = fx_abs(dz);
    return dz < 481 ? 144 : dz < 961 ? 288 : dz < 1441 ? 432 : dz < 1921 ? 576 : 720;
}

// ---- 512

// The first successful high-ball move, or 0; the opponent near the
// meeting point decides between the tip and the catch.
uint32_t highball(PlayerRecord* k)
{
    static const uint32_t order[3] = {ST_HIGHCATCH, ST_HIGHTIP, ST_HIGHPUNCH};
    bool ok[3] = {};
    PitchPoint meet{}, approach{}, ball{};
    int32_t spare = 0;
    for (int i = 0; i < 3; i++) {
        ok[i] = plan_highballtest(k, order[i], &approach, &spare, &ball) != 0;
        if (ok[i])
            meet = ball;
    }
    if (!ok[0] && !ok[1] && !ok[2])
        return 0;
    int32_t nearest = 0x7FFFFFFF;
    if (k->team && k->team->opponent)
        team_nearesttopoint(&meet, k->team->opponent, -1, &nearest);
    if (nearest < 561 && ok[1])
        return ST_HIGHTIP;
    if (ok[0])
        return ST_HIGHCATCH;
    if (ok[2])
        return ST_HIGHPUNCH;
    countclaim(k);
    return 0;
}

// The six moves in their order; 1 when one was started.
int startmove(PlayerRecord* k)
{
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
    const int32_t side = B().restartSpot.z < 0 ? -1 : 1;
    PitchPoint at{pitchgeom.boxHalfWidth + 48, 0, side * (pitchgeom.halfLength - 720)};
    if (fx_abs(s.z) < fx_abs(at.z))
        loco_stopat(&s, &at);
    if (s.targetDist > SPRINT_GAP) {
        at.z += side * SPRINT_GAP;
        loco_stopat(&s, &at);
    }
}

int32_t nearestball(const TeamRecord* t)
{
    return t && t->nearestToBall ? octdist(*loco_pos(&t->nearestToBall->steer), B().position) : 16000;
}

void position(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    const TeamRecord* t = k->team;
    PitchPoint at;
    keeper_positiontarget(k, &at);
    if (matchstate.phase == PHASE_OPENPLAY && octdist(*loco_pos(&s), at) > SPRINT_GAP) {
        pst_startsprint(k);
        if (!B().owner && nearestball(t) > 160 && nearestball(t ? t->opponent : nullptr) > 160) {
            k->flags |= KF_TURNS;
            plan_steerto(k, &at);
            return;
        }
    }
    if (matchstate.phase != PHASE_KICKOFF && t && pitch_inbox((int)t->end, loco_pos(&s)))
        snaptoball(k);
    else
        k->flags |= KF_TURNS;
    plan_steerto(k, &at);
}

}  // namespace

void keeper_positiontarget(PlayerRecord* k, PitchPoint* out)
{
    const MatchBall& b = B();
    const TeamRecord* t = k->team;
    const PitchPoint& goal = pitchgeom.goalCentre[t && t->end == 1 ? 1 : 0];
    const int32_t dir = t ? pitchdir(t) : 1;
    if (plan_manualactive(k)) {
        *out = {b.position.x, 0, b.position.z};
        return;
    }
    if (k->steer.ballDist > FAR_BALL) {
        PointDelta d{};
        *out = along(goal, outdistance(k, k->steer.ballDist), fx_diffangle(&goal, &b.position, &d));
        pitch_clamp(out);
        return;
    }
    const PitchPoint& ref = b.position.y > HIGH_BALL ? b.highCrossPoint : b.position;
    const int32_t dx = ref.x - goal.x, dz = ref.z - goal.z, d = fx_octdist(dx, dz);
    const int32_t base = basedepth(dz);
    if (fx_abs(b.position.x) > 1439 && plan_ownhalf(t ? t->end : 0, b.position.z) &&
        fx_abs(b.position.z - goal.z) <= 864) {
        *out = {b.position.x / 32, 0, goal.z + dir * ((skill8(k) * 16) / 2 + base)};
        return;
    }
    const Angle facing = dir > 0 ? 0 : 512;
    const Angle a = dx == 0 && dz == 0 ? facing : fx_atan2(dx, dz);
    const int32_t folded = fx_abs(fx_anglewrap(a - facing));
    const int32_t least = pitchgeom.goalHalfWidth - 280 + folded;
    int32_t reach = outdistance(k, d);
    reach = reach < least ? least : reach;
    *out = along(goal, reach, a);
    pitch_clamp(out);
}

void keeper_decide(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    plan_keeperpossession(k);
    if (s.targetDist < 144)
        k->flags &= ~KF_SETPOS;
    if (k->flags & KF_POSE) {
        plan_steerto(k, loco_pos(&s));
        return;
    }
    if (plan_freekickdeep(k)) {
        enter(k, ST_GUARDLINE);
        return;
    }
    if (matchclock.periodKind == PERIOD_SHOOTOUT) {
        shootoutstance(k);
        return;
    }
    if (matchstate.phase == PHASE_OPENPLAY && s.ballDist <= NEAR_RANGE) {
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
    if (!plan_freekickdeep(k)) {
        pst_reset(k);
        return;
    }
    SteeringBlock& s = k->steer;
    const TeamRecord* t = k->team;
    PitchPoint at = pitchgeom.goalCentre[t->end == 1 ? 1 : 0];
    at.z += pitchdir(t) * 48;
    plan_steerto(k, &at);
    if (k->stateWord1 == 0) {
        k->flags |= KF_SETPOS;
        if (octdist(*loco_pos(&s), at) < 16)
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
    TeamRecord* t = k->team;
    if (!t || !t->humanCount || k->controller)
        return;
    ControllerRecord* c = foulrecord.offenderController;
    if (matchstate.phase == PHASE_SHOOTOUT || matchsettings.matchtype == MATCHTYPE_TRAINING) {
        ctl_switchto(k, 0);
    } else if (c && c->player && c->player->team == t) {
        ctl_handover(c->player, k);
    } else {
        ctl_switchto(k, t->switchCount);
        if (k->stateWord1 == 0)
            t->switchCount++;
    }
}

PitchPoint penaltyline(const PlayerRecord* k)
{
    (void)k;
    const int32_t side = B().restartSpot.z < 0 ? -1 : 1;
    return {0, 0, side * (pitchgeom.halfLength - 32)};
}

void penaltystart(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    const MatchBall& b = B();
    k->flags |= KF_SETPOS;
    k->team->ballPlayer = k;
    plan_forplayer(k)->presetSide = 5;
    const PitchPoint line = penaltyline(k);
    loco_stopat(&s, &line);
    const int32_t side = line.z < 0 ? -1 : 1;
    if (matchclock.periodKind == PERIOD_SHOOTOUT && octdist(*loco_pos(&s), line) > pitchgeom.length / 4) {
        const PitchPoint quarter{0, 0, side * (pitchgeom.length / 4)};
        loco_setpos(&s, &quarter);
        loco_stopat(&s, &line);
    }
    if (fx_abs(s.z) < fx_abs(b.restartSpot.z)) {
        const PitchPoint beside{b.restartSpot.x + 160, 0, b.restartSpot.z};
        loco_stopat(&s, &beside);
    }
    k->stateWord1 = 1;
}

void penaltyarrive(PlayerRecord* k)
{
    SteeringBlock& s = k->steer;
    if (s.targetDist >= 8 || s.speed >= LOCO_STILL || !s.target)
        return;
    const PitchPoint line = penaltyline(k);
    // Past the ball first, then on to the line.
    if (s.target->x != line.x || s.target->z != line.z) {
        loco_stopat(&s, &line);
        return;
    }
    k->flags &= ~KF_SETPOS;
    loco_setpos(&s, &line);
    k->stateWord1 = 2;
}

}  // namespace

int keeper_penaltydigit(uint32_t end, int32_t code)
{
    if (code < 0 || code > 8)
        code = 0;
    return PenaltyDigits[end == 1 ? 1 : 0][code];
}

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
    const PitchPoint across{s.x, 0, -s.z};
    loco_facepoint(&s, &across);
    if (!k->controller)
        plan->presetSide = plan_presetside(k);
    if (matchstate.phase != PHASE_OPENPLAY)
        return;
    const int32_t code = k->controller ? k->controller->padDirCode : (int32_t)(rnd_match() % 9);
    plan->presetSide = keeper_penaltydigit(k->team->end, code);
    uint32_t state = 0;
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

