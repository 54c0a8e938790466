// The computer ball carrier's decision: see pstonball.h.
#include "match/pstonball.h"

#include "cmn/fixmath.h"
#include "database/fcdbview.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/bpath.h"
#include "match/bphys.h"
#include "match/match.h"
#include "match/move.h"
#include "match/pass.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/shot.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamq.h"

// Decides, for a computer ball carrier, between shooting, crossing, passing, clearing and keeping
// the ball. pst_onballdecide fills a Carrier with the situation and then tries rule functions in a
// fixed order, from crosses and clear runs on goal to the rules for pressure; a rule answers NEXT
// to let the following one try. A final 1 means a kick or turn state was started, 0 that a dribble
// step was left in onballdecision. Pass evaluation runs at most once per decision and is shared
// through the Carrier. Shots and passes go out through pst_onballkick, steps through dribbleend.
void (*pst_clearancehook)(const PlayerRecord* player) = nullptr;

namespace {

constexpr uint32_t STATE_KICK = 768;
constexpr uint32_t STATE_TURN = 781;
constexpr uint32_t WING_PLAY = 0x200;
constexpr int32_t FAR = 2400;

const int32_t LevelBonus[3] = {30, 20, 0};
const int32_t ShotBase[5] = {135, 140, 145, 155, 170};
// Both sector tables are indexed by where the challenger stands around the carrier's direction of
// motion, in eighths of a turn: 0 is straight ahead and 4 straight behind, so a challenger in
// front counts as close from farther away.
const int32_t RoomBySector[8] = {384, 336, 288, 288, 192, 288, 288, 336};
const int32_t CloseBySector[8] = {288, 288, 240, 240, 192, 240, 240, 288};
const int32_t RatingSpreadTable[20] = {1, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 11, 13, 15, 18, 19, 20, 21, 22};

// Clamps to 0..19, the index range of the twenty-entry rating table.
int rating(int v) { return v < 0 ? 0 : v > 19 ? 19 : v; }
int32_t clampv(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// The size of the shorter turn between two angles, on a circle of 1024: 500 and -500 are 24 apart,
// not 1000.
int32_t gap(int32_t a, int32_t b) { return fx_abs(fx_anglewrap(a - b)); }
const PitchPoint* pos(const PlayerRecord* p) { return loco_pos(&p->steer); }

// A Fixed value to whole units, rounded alike on both sides of zero so
// that mirrored positions get mirrored steps.
int32_t whole(Fixed v) { return v < 0 ? -((-(int64_t)v + 0x8000) >> 16) : (int32_t)(((int64_t)v + 0x8000) >> 16); }

// The length is shifted to 16.16 fixed point for fx_polar4, so it has to stay below 32768.
OnBallStep polar(int32_t length, Angle angle)
{
    PolarVector v;
    fx_polar4(length << 16, angle, &v);
    return {length, whole(v.x), whole(v.z), fx_anglewrap(angle)};
}

Angle stepangle(const OnBallStep& s) { return fx_atan2(s.x, s.z); }

// A z of exactly 0 belongs to the half of the team with end 1: the team with end 0 is then in the
// opponents' half and the other in its own.
bool inoppside(const TeamRecord* t, int32_t z) { return t->end == 0 ? z >= 0 : z < 0; }
// How far z lies from halfway toward the team's own goal.
int32_t depthof(const TeamRecord* t, int32_t z) { return t->end == 0 ? -z : z; }
int32_t attackline(const TeamRecord* t) { return pitchgeom.goalLine[t->end ^ 1]; }
Angle upfield(const TeamRecord* t) { return t->end == 0 ? 0 : 512; }
Angle owngoal(const TeamRecord* t) { return t->end == 0 ? 512 : 0; }
bool computerteam(const TeamRecord* t) { return t->humanCount == 0; }

// Lies outside the 0 and 1 that end a decision, so a rule can hand on to the next one.
enum : int { NEXT = -1 };

// The working data of a single decision, built on the stack by pst_onballdecide. situation must
// fill it before a rule runs; chaser may stay null, and the rules reached through ruleownhalf and
// rulemain rely on it being set.
struct Carrier {
    PlayerRecord* p;
    TeamRecord* t;
    TeamRecord* o;
    int level;
    bool takerHuman;
    int32_t passGood, passOk, passMin, shotBase, shotNeed;
    int32_t keeperDist, keeperNear;
    PlayerRecord* chaser;
    Angle chaserAngle;
    int32_t chaserDist;
    bool deep, advanced, inOppHalf, inOppBox, ballInOwnBox;
    OnBallStep step;
    int32_t nearCount;
    ShotCandidate shots[SHOT_CANDIDATES];
    int bestShot;                   // -1 none
    bool outnumbered;
    int32_t rdepth;
    bool evaluated;
    // The count returned by pass_evaluateall. At 0 the candidate records are empty, so
    // passselected checks it before using an index.
    int filled;
    PassCandidate cands[TEAM_PLAYERS];
    PassBest best;
    // patience serves as a limit on ticks of ownership in rulepatience and on the number of
    // dribble touches in rulepressed. These four are set by patienceandroom and hold zeros before
    // it.
    int32_t patience, rel, sector, room;
};

int32_t chaserballdist(const Carrier& c) { return c.chaser->steer.ballDist; }
int32_t shotscore(const Carrier& c) { return c.bestShot >= 0 ? c.shots[c.bestShot].score : 0; }

void evaluate(Carrier& c)
{
    // Several rules ask for the candidates in turn; the flag lets them call freely without
    // repeating the evaluation.
    if (c.evaluated)
        return;
    c.evaluated = true;
    bphys_setbouncespin(0, 1.0f);
    c.filled = pass_evaluateall(c.p, c.cands, &c.best, -1);
}

int32_t score(const Carrier& c, int i) { return c.cands[i].score; }
int kindbest(const Carrier& c, int k) { return c.best.byClass[k][0]; }
int selected(Carrier& c)
{
    evaluate(c);
    // The second choice wins if it reaches passGood by itself; otherwise the first is returned
    // whatever its score, so callers that need a minimum must test it.
    return score(c, c.best.best[1]) >= c.passGood ? c.best.best[1] : c.best.best[0];
}

void delta(const PlayerRecord* p, const int32_t* target, PointDelta* out)
{
    PitchPoint to{target[0], target[1], target[2]};
    out->angle = 0;
    fx_octdiffangle(pos(p), &to, out);
}

PlayerRecord* nearestmate(const Carrier& c, const PitchPoint* point)
{
    return team_nearesttopoint(point, c.t, (int)c.p->roleSlot, nullptr);
}

int shoot(Carrier& c)
{
    // Callers must have checked that bestShot is not -1, as it indexes the array directly.
    const ShotCandidate& s = c.shots[c.bestShot];
    PitchPoint aim{s.target[0], s.target[1], s.target[2]};
    c.t->support = nearestmate(c, &aim);
    OnBallKick k{};
    k.kind = 3;
    k.subKind = 2;
    k.strength = s.strength;
    delta(c.p, s.target, &k.offset);
    // Points into the Carrier, so it is valid only while this decision runs; pst_onballkick reads
    // it before returning.
    k.aim = s.target;
    k.team = c.t;
    k.inOppHalf = c.inOppHalf;
    pst_onballkick(c.p, &k);
    return 1;
}

int cross(Carrier& c, int i)
{
    PassCandidate& r = c.cands[i];
    OnBallKick k{};
    if (r.score > c.passMin) {
        delta(c.p, r.target, &k.offset);
        // A weak cross is lifted to 228, but a strength of 0 is left alone because it selects kind
        // 2 below.
        if (r.strength >= 1 && r.strength <= 227)
            r.strength = 228;
        k.strength = r.strength;
    } else {
        // The two values are dropped, yet the draws still take their place in the match's random
        // sequence.
        int32_t discardA = rnd_match(), discardB = rnd_match();
        (void)discardA;
        (void)discardB;
        delta(c.p, r.target, &k.offset);
        // Without a good candidate the strength grows with distance: 1600 gives 100 + 142 = 242.
        k.strength = (k.offset.dist >> 4) + 142;
    }
    k.kind = k.strength != 0 ? 1 : 2;
    k.subKind = k.strength != 0 ? 7 : 0;
    k.team = c.t;
    k.inOppHalf = c.inOppHalf;
    pst_onballkick(c.p, &k);
    return 1;
}

int evade(Carrier& c)
{
    // This only fills c.step and perhaps the player's intent; nothing moves until the caller goes
    // on to dribbleend.
    pst_evade(c.p, c.chaser, c.chaserDist, c.chaserAngle, c.outnumbered, &c.step);
    return NEXT;
}

// baseSpeed is fixed point, hence the 65536. A missing or motionless player gets a time so large
// that he loses the race.
double racetime(const PlayerRecord* q, const PitchPoint* pt)
{
    if (!q)
        return 1e300;
    int32_t d = fx_octdist(pt->x - q->steer.x, pt->z - q->steer.z);
    if (q->steer.baseSpeed <= 0)
        return 1e300;
    return (double)d * 65536.0 / (double)q->steer.baseSpeed;
}

// A ball played into the space ahead of the receiver, when the nearest
// opponent to that space would get there clearly later.
bool throughpoint(Carrier& c, int i, const PointDelta& offset, int32_t ahead, int32_t margin, double factor,
                  PlayerRecord** opp, PitchPoint* pt)
{
    const PitchGeometry& g = pitchgeom;
    *pt = PitchPoint{c.cands[i].target[0], c.cands[i].target[1],
                     c.cands[i].target[2] + (c.t->end == 0 ? ahead : -ahead)};
    // The opponent is looked up only for the 1200 attempt and the 480 attempt reuses him, so the
    // longer one has to be tried first with the same opp variable.
    if (ahead == 1200)
        *opp = team_nearesttopoint(pt, c.o, TEAMQ_NOSLOT, nullptr);
    if (pitch_inbox((int)c.o->end, pt) || fx_abs(offset.dz) >= 1440 || fx_abs(pt->z) >= g.halfLength - margin)
        return false;
    double tOpp = racetime(*opp, pt);
    double tMate = racetime(c.t->players[i], pt);
    // The factor scales the team-mate's time: at 0.5, a mate needing 40 ticks requires the
    // opponent to need more than 20.
    return tOpp > factor * tMate;
}

void through(Carrier& c, int i, const PitchPoint& pt, OnBallKick& k)
{
    k.offset.dz = pt.z - matchball.position.z;
    // Halving both parts keeps the direction but shortens the ball. With dx 400 and dz 600, 600 is
    // under 800, so the offset becomes 200 and 300. Angle and distance are therefore computed
    // afterwards.
    if (fx_abs(k.offset.dz) < 2 * fx_abs(k.offset.dx)) {
        k.offset.dz /= 2;
        k.offset.dx /= 2;
    }
    c.cands[i].target[2] = pt.z;
    k.offset.angle = fx_atan2(k.offset.dx, k.offset.dz);
    k.offset.dist = fx_octdist(k.offset.dx, k.offset.dz);
    bphys_setbouncespin(1, 1.0f);
    k.strength = k.offset.dist > 1440 ? k.offset.dist >> 3 : -1;
    // Replaces the support set by pass, since another team-mate may be nearer the new point.
    c.t->support = nearestmate(c, &pt);
}

// The clearance of a carrier in its own box with nothing on: upfield, bent
// away from a challenger close by.  NEXT when it dribbles on instead.
int clearance(Carrier& c, OnBallKick& k)
{
    const PitchGeometry& g = pitchgeom;
    // Clearing needs at least two in the opponents' goalSideCount, and either a deep carrier or a
    // ball above 76. Failing that, he evades.
    if (c.o->goalSideCount < 2 || (!c.deep && matchball.position.y <= 76)) {
        evade(c);
        return NEXT;
    }
    OnBallStep v;
    if (matchball.position.y >= 114) {
        v = polar(1440, upfield(c.t));
        k.subKind = 6;
    } else {
        v = polar(g.halfWidth, pst_clearancedir(c.p, c.chaser, c.chaserAngle));
    }
    k.offset = PointDelta{fx_octdist(v.x, v.z), v.x, v.z, v.angle};
    k.strength = 228;
    PitchPoint to{c.p->steer.x + v.x, c.p->steer.y, c.p->steer.z + v.z};
    c.t->support = nearestmate(c, &to);
    if (pst_clearancehook)
        pst_clearancehook(c.p);
    // Here 1 means that k is ready; the caller still has to make the kick.
    return 1;
}

int pass(Carrier& c, int i)
{
    evaluate(c);
    PlayerRecord* partner = c.t->restartTaker;
    // A computer team's remembered one-two partner overrides the requested receiver when his lane
    // value is above 50.
    if (computerteam(c.t) && partner && partner->team == c.t && partner->index < TEAM_PLAYERS &&
        c.cands[partner->index].laneValue > 50)
        i = (int)partner->index;
    OnBallKick k{};
    k.team = c.t;
    k.inOppHalf = c.inOppHalf;
    k.subKind = 0;
    int32_t sc = score(c, i);
    bool own = !c.inOppHalf && pitch_inanybox(pos(c.p));
    bool clear = false;
    if (own && c.chaser) {
        // In his own box with a challenger about, a carrier whose pass scores 0 or less clears. A
        // positive score below passMin clears in 1 case of 16, and a better one is passed.
        if (sc <= 0) {
            clear = true;
        } else if (sc < c.passMin) {
            int32_t clearRnd = rnd_match();
            clear = (clearRnd & 15) == 0;
        }
    }
    if (clear) {
        if (clearance(c, k) == NEXT)
            return NEXT;
    } else {
        delta(c.p, c.cands[i].target, &k.offset);
        k.strength = c.cands[i].strength;
        // Must come before the lead test, which reads support.
        c.t->support = c.t->players[i];
        const int32_t* tg = c.cands[i].target;
        bool ahead = c.t->end == 0 ? tg[2] >= c.p->steer.z : tg[2] <= c.p->steer.z;
        bool lead = c.t->support && c.t->attackMode != 1 && ahead;
        if (lead && matchball.position.y <= 76) {
            PlayerRecord* opp = nullptr;
            PitchPoint pt;
            // The longer lead is tried first; the shorter one accepts an opponent who is
            // relatively quicker, with 0.25 in place of 0.5.
            if (throughpoint(c, i, k.offset, 1200, 720, 0.5, &opp, &pt) ||
                throughpoint(c, i, k.offset, 480, 480, 0.25, &opp, &pt))
                through(c, i, pt, k);
        }
    }
    // Derived last, because the clearance, the candidate and the through ball each set their own
    // strength.
    k.kind = k.strength != 0 ? 1 : 2;
    pst_onballkick(c.p, &k);
    return 1;
}

// Pass(the selected pass); with no team-mate evaluated at all the carrier
// turns away instead of passing to an empty record.
int passselected(Carrier& c)
{
    // selected has to run before filled is tested, as it triggers the evaluation that sets the
    // count.
    int i = selected(c);
    if (c.filled == 0) {
        evade(c);
        return NEXT;
    }
    return pass(c, i);
}

int dribbleend(Carrier& c);

// Every Evade of the rules ends at the dribble end stage; so does a pass
// that became a turn instead.
int finish(Carrier& c, int r) { return r == NEXT ? dribbleend(c) : r; }

int dribbleend(Carrier& c)
{
    const PitchGeometry& g = pitchgeom;
    PlayerRecord* p = c.p;
    OnBallDecision& d = onballdecision;
    // A non-negative intent is a skill move chosen by pst_evade in this same decision, since
    // situation resets it to -1. It takes precedence over the plain step: a knock-on pushes the
    // ball 384 along the direction of motion, other moves go to the turn state.
    if (p->intent >= 0) {
        d.dribbleCount += 1;
        if (p->intent != PST_INTENT_KNOCKON) {
            pst_set(p, STATE_TURN, 1, 0, 0, 0);
            return 1;
        }
        OnBallStep v = polar(384, p->steer.moveDir);
        const PointDelta rec{384, v.x, v.z, v.angle};
        bact_kickto(&p->action, &rec, 0, nullptr, 64, -1, 0, 12, 14, 0, 0);
        if (matchball.owner == p)
            matchball.dribbler = p;
        pst_set(p, STATE_KICK, 1, 0, 0, 0);
        return 1;
    }
    PolarVector v;
    pst_polar(p, c.step.length, stepangle(c.step), &v);
    OnBallStep s{whole(v.length), whole(v.x), whole(v.z), v.angle};
    bool endStage = true;
    // The step would end within 288 of an end line. A good enough shot comes first; then, unless
    // the taker is human, 3 draws in 4 look for a pass in the opponents' half or keep the step
    // unchanged in the own half.
    if (fx_abs(p->steer.z + s.z) > g.halfLength - 288) {
        if (c.bestShot >= 0 && shotscore(c) >= c.shotNeed)
            return shoot(c);
        int32_t lineRnd = c.takerHuman ? 0 : rnd_match();
        if (!c.takerHuman && (lineRnd & 3) != 0) {
            if (!c.inOppHalf) {
                endStage = false;
            } else {
                int sel = selected(c);
                // Goes straight to the kick rather than through pass, so no clearance, partner or
                // through ball is considered here.
                if (c.filled > 0 && score(c, sel) > c.passMin) {
                    c.t->support = c.t->players[sel];
                    OnBallKick k{};
                    delta(p, c.cands[sel].target, &k.offset);
                    k.strength = c.cands[sel].strength;
                    k.subKind = 0;
                    k.kind = k.strength != 0 ? 1 : 2;
                    k.team = c.t;
                    k.inOppHalf = c.inOppHalf;
                    pst_onballkick(p, &k);
                    return 1;
                }
            }
        }
        // True when the step heads for the line the carrier is near. At z 3000 a step of 24
        // qualifies and one of -24 does not, so stepping back into the field is left alone.
        bool over = (p->steer.z + s.z > 0) == (s.z > 0) && s.z != 0;
        if (endStage && c.inOppHalf && over)
            s = p->steer.z > 0 ? OnBallStep{s.length, -s.length, 0, -256} : OnBallStep{s.length, s.length, 0, 256};
    } else if (fx_abs(p->steer.x + s.x) > g.halfWidth - 288 && s.x != 0 && (s.x > 0) == (p->steer.x + s.x > 0)) {
        // Near a touchline, an outward step becomes a straight one upfield.
        s = c.t->end == 0 ? OnBallStep{s.length, 0, s.length, 0} : OnBallStep{s.length, 0, -s.length, 512};
    }
    // The carrier keeps the ball, so the step is published in onballdecision and nobody is named
    // as receiver.
    c.t->support = nullptr;
    d.stepLength = s.length;
    d.stepX = s.x;
    d.stepZ = s.z;
    d.stepAngle = s.angle;
    d.dribbleCount += 1;
    return 0;
}

void situation(Carrier& c)
{
    const PitchGeometry& g = pitchgeom;
    PlayerRecord* p = c.p;
    TeamRecord* t = c.t;
    // Clears the skill move of an earlier decision; dribbleend would otherwise repeat it.
    p->intent = -1;
    t->support = nullptr;
    t->breakPlayer = nullptr;
    c.takerHuman = t->restartTaker && t->restartTaker->controller;
    OnBallLimits lim;
    pst_onballlimits(t, &lim);
    c.level = lim.level;
    c.passGood = lim.passGood;
    c.passOk = lim.passOk;
    c.passMin = lim.passMin;
    c.shotBase = lim.shotBase;
    c.shotNeed = lim.shotNeed;
    c.keeperDist = c.o->keeperWithBall ? plr_distance(p, c.o->keeperWithBall) : FAR;
    c.keeperNear = 480 + ((c.o->flags & 1) ? 144 : 0);
    c.chaser = c.o->chaser;
    if (c.chaser) {
        c.chaserAngle = plr_angleto(p, c.chaser);
        c.chaserDist = plr_distance(p, c.chaser);
    } else {
        c.chaserDist = FAR;
        // Without a chaser the distance and bearing describe somebody far off in the direction of
        // the own goal, which keeps the angle arithmetic usable.
        c.chaserAngle = owngoal(t);
    }
    int32_t depth = depthof(t, p->steer.z);
    // deep and advanced leave a middle band where both are false. On a length of 8000 that is
    // within 1000 of halfway on either side.
    c.deep = depth > g.length / 8;
    c.advanced = -depth > g.length / 8;
    c.inOppHalf = inoppside(t, p->steer.z);
    c.inOppBox = c.inOppHalf && pitch_inanybox(pos(p));
    c.ballInOwnBox = !inoppside(t, matchball.position.z) && pitch_inanybox(&matchball.position);
    pst_countopponents(p, &c.step, &c.nearCount);
    // Shots are looked for only when advanced, so elsewhere bestShot is -1 and the shooting
    // branches stay closed.
    c.bestShot = c.advanced ? shot_choose(p, c.shots) : -1;
    // The partner has received the ball back, so the one-two is over.
    if (computerteam(t) && t->restartTaker == p)
        t->restartTaker = nullptr;
}

void readodds(Carrier& c)
{
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = c.t;
    c.outnumbered = false;
    if (!c.deep) {
        int32_t n = (int32_t)t->upfieldCount;
        int32_t d = (int32_t)c.o->goalSideCount - n;
        // One draw serves the whole test. With n = 1, a goalSideCount of 3 makes d = 2 and counts
        // as outnumbered in 3 cases of 4, while 4 or more makes it certain.
        int32_t oddsRnd = rnd_match();
        c.outnumbered = (n <= 1 && d == 2 && (oddsRnd & 3) != 0) || (n <= 1 && d >= 3) ||
                        (n == 2 && d >= 5 && (oddsRnd & 1) != 0) ||
                        (!c.inOppHalf && n < (int32_t)t->playerCount / 2 && (oddsRnd & 15) != 0);
    }
    int32_t depthRnd = rnd_match();
    int32_t spread = g.boxDepth / 16;
    // Varies how near the end line a cross is allowed. A box depth of 800 gives a spread of 50 and
    // takes 0 to 784 off in steps of 16; the test avoids a division by zero.
    c.rdepth = g.halfLength - 144 - 16 * (spread > 0 ? depthRnd % spread : 0);
}

int rulecross(Carrier& c)
{
    const PitchGeometry& g = pitchgeom;
    PlayerRecord* p = c.p;
    // Applies outside the midpoint between the edge of the box and the touchline. The wing flag
    // set next stays on even if no cross follows, and pst_evade reads it.
    if (!c.advanced || fx_abs(p->steer.x) <= (g.halfWidth + g.boxHalfWidth) / 2 || c.nearCount <= 0)
        return NEXT;
    c.t->flags |= WING_PLAY;
    evaluate(c);
    int k0 = kindbest(c, 0);
    const int32_t* tg = c.cands[k0].target;
    if (score(c, k0) > 0 && fx_abs(p->steer.z) > c.rdepth && !pitch_inshotzonernd(p) &&
        (int64_t)p->steer.z * tg[2] > 0) {
        int32_t xt = fx_abs(tg[0]), zt = fx_abs(tg[2]);
        // The target must lie near the end line, either level with the goal area or in a wedge
        // that widens away from the line. With a goal area half-width of 300, an x of 400 needs a
        // z more than 200 from the line.
        if (zt > g.halfLength - g.boxDepth - 240 &&
            (xt < g.goalAreaHalfWidth ||
             (xt < g.boxHalfWidth + 240 && 2 * fx_abs(xt - g.goalAreaHalfWidth) < g.halfLength - zt)))
            return cross(c, k0);
    }
    return NEXT;
}

// Two ways for rulethrough to give no final answer. AT_KEEPER lets pst_onballdecide still shoot at
// a near keeper; AT_QUICK goes directly to rulequick.
enum : int { AT_KEEPER = -2, AT_QUICK = -3 };

int rulethrough(Carrier& c)
{
    const PitchGeometry& g = pitchgeom;
    PlayerRecord* p = c.p;
    if (!pst_isthrough(p, &c.step))
        return AT_KEEPER;
    c.t->breakPlayer = p;
    c.t->flags &= ~WING_PLAY;
    bool early = false;
    if (pitch_inshotzonernd(p)) {
        int32_t earlyRnd = rnd_match();
        early = (earlyRnd & 7) == 0 && c.bestShot >= 0 && shotscore(c) >= c.shotNeed;
    }
    if (early || c.keeperDist <= c.keeperNear) {
        if (c.bestShot < 0)
            return AT_QUICK;
        const PitchPoint& goal = g.goalCentre[c.t->end ^ 1];
        int32_t dg = fx_octdist(goal.x - p->steer.x, goal.z - p->steer.z) -
                     48 * (ShotRange[rating(p->ratings ? p->ratings->shootingRange : 0)] >> 1);
        bool fire = false;
        // Close in, 15 draws of 16 fire and a failed one gets the even chance below, 31 in 32
        // together. Farther out it is that even chance alone.
        if (dg < g.boxDepth / 2) {
            int32_t closeRnd = rnd_match();
            fire = (closeRnd & 15) != 0;
        }
        if (!fire) {
            int32_t anyRnd = rnd_match();
            fire = (anyRnd & 1) != 0;
        }
        return fire ? shoot(c) : AT_KEEPER;
    }
    // The direction is kept from pst_isthrough, with much shorter touches inside the box.
    c.step = polar(c.inOppBox ? 6 : 24, stepangle(c.step));
    if (c.level == 0 && !c.advanced)
        pst_startsprint(p);
    return dribbleend(c);
}

int rulequick(Carrier& c)
{
    // Gives a one-two 30 ticks before quick shots and passes are considered.
    if (computerteam(c.t) && c.t->restartTaker && matchstate.ownerTicks < 30)
        return NEXT;
    if (c.bestShot >= 0 && shotscore(c) >= c.shotNeed)
        return shoot(c);
    evaluate(c);
    if (score(c, kindbest(c, 0)) >= c.passGood)
        return finish(c, pass(c, kindbest(c, 0)));
    if (matchball.position.y >= 114)
        return finish(c, passselected(c));
    return NEXT;
}

void patienceandroom(Carrier& c)
{
    PlayerRecord* p = c.p;
    const PlayerRatings* r = p->ratings;
    // For skill 10 the base is 8, doubled to 16 below level 2. An advanced carrier adds 0 to 31,
    // and attack mode 1 halves the sum: 8 to 23.
    c.patience = RatingSpreadTable[rating(r ? r->skills[3] : 0)];
    if (c.level != 2)
        c.patience *= 2;
    if (c.advanced) {
        int32_t waitRnd = rnd_match();
        c.patience += waitRnd & 31;
    } else if (c.inOppHalf) {
        int32_t waitRnd = rnd_match();
        c.patience += waitRnd & 15;
    }
    if (c.t->attackMode == 1)
        c.patience >>= 1;
    c.rel = fx_anglewrap(c.chaserAngle - p->steer.moveDir);
    // Adding 64 centres the sectors on their directions: 0 gives sector 0, 100 gives 1, -100 gives
    // 7 and 512 gives 4.
    c.sector = ((c.rel + 64) >> 7) & 7;
    c.room = RoomBySector[c.sector];
    // In sector 0 at level 0 in the own half, 384 loses 96 and gains 192, making 480 before the
    // speed rating is added.
    if (c.level == 0)
        c.room -= c.room >> 2;
    if (!c.inOppHalf)
        c.room += RoomBySector[c.sector] >> 1;
    c.room += r ? r->speedRating : 0;
    // The ball is running away from the carrier, so the room grows by 64 for each whole unit of
    // speed it has over him.
    if (p->steer.ballDist > p->steer.prevBallDist)
        c.room += (int32_t)(((int64_t)matchball.horizSpeed - p->steer.speed) * 64 >> 16);
}

int ruleonetwo(Carrier& c)
{
    PlayerRecord* partner = c.t->restartTaker;
    if (!computerteam(c.t) || !partner)
        return NEXT;
    if (matchstate.ownerTicks < 30) {
        Angle a = fx_anglewrap(plr_angleto(c.p, partner));
        if (fx_abs(a) > 128)
            c.step = polar(24, a);
        else
            c.step.length = c.step.x = c.step.z = 0;
        return dribbleend(c);
    }
    // Between 30 and 180 ticks the partner stays remembered but play falls through to the other
    // rules; after that he is forgotten.
    if (matchstate.ownerTicks > 180)
        c.t->restartTaker = nullptr;
    return NEXT;
}

int ruleownhalf(Carrier& c)
{
    PlayerRecord* p = c.p;
    int32_t cb = chaserballdist(c);
    // A challenger inside the room sends the decision on to rulemain. Past this line he is either
    // outside it or the taker is human.
    if (cb < c.room && !c.takerHuman)
        return NEXT;
    loco_headto(&p->steer, &matchball.position);
    if (cb < 336 || (cb < 432 && c.sector == 0)) {
        evade(c);
        // Offsets the increment in dribbleend, so touches in this rule do not use up patience.
        onballdecision.dribbleCount -= 1;
        return dribbleend(c);
    }
    int32_t discarded = rnd_match();
    (void)discarded;
    int32_t s = 24;
    // With the challenger somewhere ahead the touch grows with the distance: 2560 gives 40, while
    // 3200 gives 50, capped at 48. Otherwise it stays 24.
    if (c.sector == 0 || c.sector == 1 || c.sector == 7)
        s = clampv(cb >> 6, 24, 48);
    c.step = OnBallStep{s, 0, c.t->end == 0 ? s : -s, upfield(c.t)};
    if (cb >= c.room + 192 && !c.outnumbered)
        pst_startsprint(p);
    onballdecision.dribbleCount -= 1;
    return dribbleend(c);
}

int ruletackled(Carrier& c);

int ruleadvanced(Carrier& c)
{
    const PitchGeometry& g = pitchgeom;
    PlayerRecord* p = c.p;
    if (c.nearCount >= 3 && fx_abs(p->steer.z) > g.halfLength - g.boxDepth - 144 &&
        fx_abs(p->steer.x) < g.boxHalfWidth + 144) {
        int32_t crowdRnd = rnd_match();
        // The extra willingness to shoot is 1 in 3 at level 0, 1 in 5 at level 1 and 1 in 7 at
        // level 2.
        bool r = crowdRnd % (2 * c.level + 3) == 0;
        if (c.bestShot >= 0 && (shotscore(c) > c.shotBase || r))
            return shoot(c);
        evaluate(c);
        for (int k = 0; k < 2; k++) {
            int i = kindbest(c, k);
            // Candidate 0 is accepted only when its strength is 0.
            if (score(c, i) >= c.passGood && (c.cands[i].strength == 0 || i != 0))
                return finish(c, pass(c, i));
        }
        bool goalSide = c.t->end == 0 ? c.chaser->steer.z > p->steer.z + 128 : c.chaser->steer.z < p->steer.z - 128;
        if (c.bestShot >= 0 && c.chaserDist < 384 && goalSide)
            return shoot(c);
    }
    // The check also writes the lane's direction into c.step, which the sprint below uses.
    if (!c.inOppBox && c.nearCount >= 2 && pst_winglaneclear(p, &c.step)) {
        c.t->flags |= WING_PLAY;
        c.t->breakPlayer = nullptr;
        // With the challenger at least 480 from the ball he sprints down the lane. Nearer than
        // that, two passes are tried, the second with the lower limit, before evading.
        if (chaserballdist(c) >= 480) {
            c.step = polar(24, stepangle(c.step));
            pst_startsprint(p);
            return dribbleend(c);
        }
        evaluate(c);
        if (score(c, kindbest(c, 0)) >= c.passOk)
            return finish(c, pass(c, kindbest(c, 0)));
        if (score(c, kindbest(c, 2)) >= c.passMin)
            return finish(c, pass(c, kindbest(c, 2)));
        evade(c);
        return dribbleend(c);
    }
    return NEXT;
}

int rulepatience(Carrier& c)
{
    PlayerRecord* p = c.p;
    if (matchstate.ownerTicks <= c.patience + 30)
        return NEXT;
    if (gap(p->steer.facing, owngoal(c.t)) < 85)
        return finish(c, passselected(c));
    bool behind = false;
    if (gap(c.rel, 512) < 114 && chaserballdist(c) <= c.chaser->steer.prevBallDist) {
        // s sets how often he reacts to a challenger closing from behind: level 0 masks six bits
        // for 1 in 64, level 1 two bits for 1 in 4, and level 2 none, so it always happens.
        int s = 6 - 4 * c.level;
        if (s < 0)
            s = 0;
        int32_t behindRnd = rnd_match();
        behind = (behindRnd & ((1 << s) - 1)) == 0;
    }
    if (matchstate.ownerTicks > 90 || behind) {
        evaluate(c);
        int k0 = kindbest(c, 0), k1 = kindbest(c, 1);
        if (score(c, k0) >= c.passOk && (c.cands[k0].strength == 0 || k0 != 0))
            return finish(c, pass(c, k0));
        // Once he reacts to the challenger behind, the second kind of pass is played whatever its
        // score.
        if (behind)
            return finish(c, pass(c, k1));
        if (score(c, k1) >= c.passGood && (c.cands[k1].strength == 0 || k1 != 0))
            return finish(c, pass(c, k1));
    }
    return NEXT;
}

int rulepressed(Carrier& c)
{
    bool pressed = false;
    // Within the sector's close distance he feels pressed in 1 decision of 16. The draw is made
    // only then.
    if (chaserballdist(c) <= CloseBySector[c.sector]) {
        int32_t pressRnd = rnd_match();
        pressed = (pressRnd & 15) == 0;
    }
    if (!pressed && onballdecision.dribbleCount < c.patience) {
        evade(c);
        return dribbleend(c);
    }
    int32_t discarded = rnd_match();
    (void)discarded;
    if (c.inOppBox) {
        // Inside the box a shot is taken without testing its score.
        if (c.bestShot >= 0) {
            int32_t shotRnd = rnd_match();
            (void)shotRnd;
            return shoot(c);
        }
        evade(c);
        return dribbleend(c);
    }
    evaluate(c);
    if (score(c, kindbest(c, 1)) >= c.passGood)
        return finish(c, pass(c, kindbest(c, 1)));
    // Strictly greater: at exactly the patience limit only the pass above is open to him.
    if (onballdecision.dribbleCount > c.patience && score(c, kindbest(c, 2)) >= c.passGood)
        return finish(c, pass(c, kindbest(c, 2)));
    evade(c);
    return dribbleend(c);
}

int rulemain(Carrier& c)
{
    PlayerRecord* p = c.p;
    TeamRecord* t = c.t;
    if (computerteam(t) && t->restartTaker && chaserballdist(c) <= 384)
        t->restartTaker = nullptr;
    if (gap(p->steer.moveDir, owngoal(t)) < 114 && c.sector >= 3 && c.sector <= 5) {
        // Running toward his own goal with the challenger behind, level 2 always looks for a pass,
        // level 1 in 1 case of 4 and level 0 not here.
        bool back = c.level == 2;
        if (c.level == 1) {
            int32_t backRnd = rnd_match();
            back = (backRnd & 3) == 0;
        }
        if (back) {
            evaluate(c);
            // k and 3 - k are the two pass kinds in order of preference, swapped when outnumbered;
            // the first is tried only in the opponents' half.
            int k = c.outnumbered ? 2 : 1;
            if (c.inOppHalf && score(c, kindbest(c, k)) >= c.passGood)
                return finish(c, pass(c, kindbest(c, k)));
            if (score(c, kindbest(c, 3 - k)) >= c.passGood)
                return finish(c, pass(c, kindbest(c, 3 - k)));
            return finish(c, passselected(c));
        }
    }
    // Comes before the positional rules, so a challenger already in one of these motions is
    // answered first.
    if (move_iskind1(c.chaser) || move_iskind0(c.chaser))
        return ruletackled(c);
    if (c.bestShot >= 0 && c.inOppHalf && pitch_inshotzonernd(p) && c.nearCount >= 2)
        return shoot(c);
    if (c.advanced) {
        int r = ruleadvanced(c);
        if (r != NEXT)
            return r;
    }
    if (c.ballInOwnBox)
        return finish(c, passselected(c));
    if ((c.deep || p == t->deepestPlayer) && chaserballdist(c) < 384)
        return finish(c, passselected(c));
    int r = rulepatience(c);
    if (r != NEXT)
        return r;
    return rulepressed(c);
}

int ruletackled(Carrier& c)
{
    const PitchGeometry& g = pitchgeom;
    PlayerRecord* p = c.p;
    TeamRecord* t = c.t;
    int32_t wx = fx_abs(p->steer.x) - g.goalHalfWidth;
    int32_t lz = 2 * (g.halfLength - fx_abs(p->steer.z));
    if (c.bestShot >= 0) {
        // Outside the post the angle must not be too tight: 300 wide of it needs at least 150 to
        // the end line.
        if (c.inOppHalf && pitch_inshotzonernd(p) && (wx < 0 || wx <= lz))
            return shoot(c);
        if (t->deepestPlayer) {
            evaluate(c);
            if (score(c, kindbest(c, 1)) > c.passMin)
                return finish(c, pass(c, kindbest(c, 1)));
        }
    }
    if (c.ballInOwnBox || (computerteam(t) && t->restartTaker) || !c.inOppHalf)
        return finish(c, passselected(c));
    if (c.level == 0) {
        int32_t slipRnd = rnd_match();
        if ((slipRnd & 1) != 0) {
            evade(c);
            return dribbleend(c);
        }
    }
    // With the challenger this near the ball, the first kind that reaches the lowest limit is
    // played, in order, without comparing their scores.
    if (chaserballdist(c) < 192) {
        evaluate(c);
        for (int k = 0; k < 3; k++)
            if (score(c, kindbest(c, k)) >= c.passMin)
                return finish(c, pass(c, kindbest(c, k)));
    }
    evade(c);
    return dribbleend(c);
}

} // namespace

int pst_onballdecide(PlayerRecord* p)
{
    Carrier c{};
    c.p = p;
    c.t = p->team;
    c.o = c.t->opponent;
    situation(c);
    // A called player shoots when he has something to shoot at; otherwise
    // he plays on by the rules below.
    if (p == c.t->callPlayer && c.bestShot >= 0)
        return shoot(c);
    readodds(c);
    int r = rulecross(c);
    if (r != NEXT)
        return r;
    r = rulethrough(c);
    if (r >= 0)
        return r;
    // Needed because rulethrough can return AT_KEEPER after its draws decided against firing, or
    // when the carrier is not through at all.
    if (r == AT_KEEPER && c.bestShot >= 0 && c.keeperDist < c.keeperNear)
        return shoot(c);
    r = rulequick(c);
    if (r != NEXT)
        return r;
    patienceandroom(c);
    r = ruleonetwo(c);
    if (r != NEXT)
        return r;
    // The rules below dereference the chaser, so a carrier without one must be dealt with here: he
    // steps 24 upfield.
    if (!c.chaser) {
        c.step = OnBallStep{24, 0, c.t->end == 0 ? 24 : -24, upfield(c.t)};
        return dribbleend(c);
    }
    if (!c.inOppHalf) {
        r = ruleownhalf(c);
        if (r != NEXT)
            return r;
    } else if (c.takerHuman) {
        evade(c);
        return dribbleend(c);
    }
    return rulemain(c);
}

void pst_onballkick(PlayerRecord* p, OnBallKick* k)
{
    if (k->kind == 1 || k->kind == 2)
        k->strength = clampv(k->strength, 0, 1600);
    PitchPoint ahead = matchball.position;
    bpath_pos(20, 1, &ahead);
    // May change kind and subKind, so the branch below tests the result and not what the caller
    // asked for.
    pst_profilekick(p, ahead.y, &k->offset, &k->kind, &k->subKind);
    if (k->kind != 3) {
        bact_kickto(&p->action, &k->offset, 0, nullptr, k->strength, -1, 0, k->kind, k->subKind, p->steer.y > 0, 2);
    } else {
        const int32_t* aim = k->aim;
        PitchPoint at = aim ? PitchPoint{aim[0], aim[1], aim[2]} : matchball.position;
        int32_t strength = k->strength;
        int kind = 3, sub = k->subKind;
        // A shot is raised to at least the height of its aim point; one with strength 0 is turned
        // into kind 2.
        if (strength > 0 && strength < at.y)
            strength = at.y;
        else if (strength == 0) {
            kind = 2;
            sub = 0;
        }
        bact_kickto(&p->action, &k->offset, 1, &at, strength, at.y, 0, kind, sub, 0, 3);
        // Written back so that pst_noteonetwo judges the kick really made.
        k->kind = kind;
    }
    pst_set(p, STATE_KICK, 0, 0, 0, 0);
    pst_noteonetwo(p, k->kind, k->offset.dist, k->inOppHalf);
}

void pst_onballlimits(const TeamRecord* t, OnBallLimits* out)
{
    // The cap keeps the level inside LevelBonus. Level 1 gives pass limits of 75, 60 and 50; with
    // style 2 the shot limits are 145 and 145 + 44 + 8 = 197.
    out->level = (int)(t->aiLevel[0] > 2 ? 2 : t->aiLevel[0]);
    int32_t bonus = LevelBonus[out->level];
    out->passGood = 55 + bonus;
    out->passOk = 40 + bonus;
    out->passMin = 30 + bonus;
    out->shotBase = ShotBase[t->style % 5];
    out->shotNeed = out->shotBase + 44 + 8 * out->level;
}

Angle pst_clearancedir(PlayerRecord* p, PlayerRecord* ch, Angle chaserAngle)
{
    Angle dir = upfield(p->team);
    int32_t cd = ch ? plr_distance(p, ch) : FAR;
    if (cd >= 240)
        return dir;
    int32_t x = fx_anglewrap(dir - chaserAngle);
    int32_t bendRnd = rnd_match();
    int32_t w = (bendRnd & 1) == 0 ? fixasinratio(128, cd >> 1) : fixasinratio(64, cd >> 1);
    if ((bendRnd & 1) != 0 && w > 171)
        w = 171;
    // If upfield lies within w of the challenger, the kick moves to the edge of that cone on the
    // side upfield was on. With him at 40 and w 100, upfield 0 becomes 40 - 100 = -60.
    if (fx_abs(x) <= w)
        dir = fx_anglewrap(chaserAngle + (x < 0 ? -w : w));
    return dir;
}

void pst_profilekick(const PlayerRecord* p, int32_t height, const PointDelta* offset, int32_t* kind,
                     int32_t* subKind)
{
    uint32_t classBit = *kind == 1 ? 16 : *kind == 2 ? 32 : 64;
    const KickProfile* prof =
        bact_chooseprofile(p->steer.facing, p->steer.y, height, p->slot == 0, classBit, offset->dx, offset->dz);
    if (!prof)
        return;
    *kind = prof->kickClass;
    // Sub-kind 7, set by cross, survives the profile. With no profile found, both values stay as
    // they were.
    if (*subKind != 7)
        *subKind = prof->launchKind;
}

void pst_noteonetwo(PlayerRecord* p, int32_t kind, int32_t distance, int inOppHalf)
{
    TeamRecord* t = p->team;
    // The passer of a short kind 2 ball becomes the partner that the next carrier's rules read
    // from restartTaker.
    if (computerteam(t) && inOppHalf && kind == 2 && distance < 240 && PV_position(p->view) == 6)
        t->restartTaker = p;
}

int pst_countopponents(PlayerRecord* p, OnBallStep* vec, int32_t* nearCount)
{
    TeamRecord* o = p->team->opponent;
    vec->length = 0;
    vec->x = -p->steer.x;
    vec->z = attackline(p->team) - p->steer.z;
    Angle a = fx_atan2(vec->x, vec->z);
    vec->angle = a;
    int32_t inCone = 0, close = 0;
    for (uint32_t i = 0; i < o->playerCount && i < TEAM_PLAYERS; i++) {
        PlayerRecord* q = o->players[i];
        if (!q || q->slot == 0 || (q->motion.seqFlags & SEQF_FLAG4))
            continue;
        int32_t x = gap(plr_angleto(p, q), a);
        int32_t d = plr_distance(p, q);
        // Inside the narrow cone toward the goal line an opponent counts at any distance. Outside
        // it he must be near: 200 away and 150 off the line counts, 300 away does not.
        if (x < 85)
            inCone++;
        else if ((d < 288 && x < 199) || d < 144)
            close++;
    }
    *nearCount = inCone + close;
    return inCone;
}

int pst_isthrough(PlayerRecord* p, OnBallStep* vec)
{
    TeamRecord* t = p->team;
    if ((matchball.owner && matchball.owner != p) || !inoppside(t, p->steer.z))
        return 0;
    const PitchPoint& goal = pitchgeom.goalCentre[t->end ^ 1];
    vec->length = 0;
    vec->x = goal.x - p->steer.x;
    vec->z = goal.z - p->steer.z;
    vec->angle = fx_atan2(vec->x, vec->z);
    int32_t oppDist = 0;
    PlayerRecord* q = team_nearesttopoint(&goal, t->opponent, 0, &oppDist);
    if (!q)
        return 1;
    // Through means that no opponent found is nearer the goal than the carrier; an equal distance
    // still counts.
    return oppDist >= fx_octdist(vec->x, vec->z);
}

int pst_winglaneclear(PlayerRecord* p, OnBallStep* vec)
{
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    int32_t wide = t->attackMode == 1 ? g.width / 3 : g.width / 4;
    if (fx_abs(p->steer.x) < wide)
        return 0;
    int32_t lane = g.halfWidth - 192;
    vec->length = 0;
    vec->x = (p->steer.x < 0 ? -lane : lane) - p->steer.x;
    vec->z = attackline(t) - p->steer.z;
    Angle a = fx_atan2(vec->x, vec->z);
    vec->angle = a;
    int32_t reach = fx_octdist(vec->x, vec->z) / 2;
    TeamRecord* o = t->opponent;
    for (uint32_t i = 0; i < o->playerCount && i < TEAM_PLAYERS; i++) {
        PlayerRecord* q = o->players[i];
        if (!q || q->slot == 0 || (q->flags & PLF_ONGROUND) || (q->ratings && (q->ratings->status & PSTS_SLOWED)))
            continue;
        // Blocked by an opponent in the first half of the run who is within 43 of its direction.
        if (plr_distance(p, q) < reach && gap(plr_angleto(p, q), a) < 43)
            return 0;
    }
    return 1;
}

void pst_evade(PlayerRecord* p, PlayerRecord* ch, int32_t dist, Angle bearing, int outnumbered, OnBallStep* step)
{
    if (!step)
        return;
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    int32_t lane = g.halfWidth - 192;
    int32_t side = p->steer.x < 0 ? -lane : lane;
    PitchPoint point;
    // Pressed, deep and central, he heads for the flank on his own side instead of the far end
    // line.
    if (dist < 320 && depthof(t, p->steer.z) > g.length / 4 && fx_abs(p->steer.x) < g.boxHalfWidth)
        point = PitchPoint{side, 0, g.middleLine[t->end]};
    else
        point = PitchPoint{(t->flags & WING_PLAY) ? side : 0, 0, attackline(t)};
    Angle a = fx_atan2(point.x - p->steer.x, point.z - p->steer.z);

    int32_t w = fixasinratio(128, dist >> 1);
    if (dist < 160)
        w = 228;
    // The swerve is at least 85 and, against a challenger closer than 160, exactly 228.
    if (w < 85)
        w = 85;
    int32_t x = fx_anglewrap(a - bearing);
    // Outnumbered, with the goal direction well off the challenger, he turns away from him and
    // gives up ground.
    if (outnumbered && fx_abs(x) > 185) {
        *step = polar(24, fx_anglewrap(x > 0 ? bearing - 512 - w : bearing - 512 + w));
        return;
    }
    Angle base = bearing;
    // The way to the target already misses the challenger, so the swerve starts from the target
    // and is capped at 100. Otherwise it starts from the challenger: target 0, bearing 40 and w
    // 120 give -80.
    if (fx_abs(x) > 171) {
        base = a;
        if (w > 100)
            w = 100;
    }
    Angle dir = fx_anglewrap(x >= 1 ? base + w : base - w);

    p->intent = pst_skillmove(p, ch, dist, fx_anglewrap(bearing - p->steer.facing),
                              ch ? fx_anglewrap(ch->steer.facing - p->steer.moveDir) : 0);
    p->intentArg = (int16_t)bearing;
    // A skill move leaves before the line corrections and the sprint below.
    if (p->intent != -1) {
        *step = polar(24, dir);
        return;
    }

    const PitchPoint& b = matchball.position;
    bool nearTouch = fx_abs(b.x) > g.halfWidth - 128;
    bool nearEnd = fx_abs(b.z) > g.halfLength - 128;
    if (nearTouch && !nearEnd) {
        bool outward = b.x > 0 ? dir > 0 && dir < 512 : dir < 0 && dir > -512;
        // Turns the run along the touchline, toward whichever end it already leaned to: 200
        // becomes 0 and 300 becomes 512.
        if (outward)
            dir = fx_abs(dir) <= 256 ? 0 : 512;
    } else if (nearEnd && !nearTouch) {
        // In the opponents' half and outside the posts he may carry on to the end line.
        bool keep = inoppside(t, p->steer.z) && fx_abs(b.x) >= g.goalHalfWidth;
        bool over = b.z > 0 ? fx_abs(dir) < 256 : fx_abs(dir) > 256;
        if (!keep && over)
            dir = dir >= 0 ? 256 : -256;
    }
    dir = fx_anglewrap(dir);

    // Sprints only once he is already moving the chosen way with the challenger well off it, and
    // not where the opposing box leaves little room ahead.
    if (gap(bearing, dir) > 171 && gap(p->steer.moveDir, dir) < 85 && t->aiLevel[0] != 0 &&
        (!inoppside(t, p->steer.z) || fx_abs(p->steer.z) <= g.halfLength - g.boxDepth ||
         (fx_abs(p->steer.x) >= g.boxHalfWidth && gap(dir, upfield(t)) > 170)))
        pst_startsprint(p);
    *step = polar(24, dir);
}
