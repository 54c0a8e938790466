// Pass choice of a computer player: see pass.h.
#include "match/pass.h"

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pstspeed.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/teamq.h"
#include "system/matchset.h"

// Rates a passer's options and records the best list places. pass_evaluateall picks a target point
// for each team-mate; evaluate measures the way there, sorts the pass into a class and scales the
// lane and race value from receiverscore by a facing percentage; an eighth of the distance, zone
// and class bonuses is added before takebest compares. One LaneMemo serves a whole evaluation,
// while passalternate lasts between evaluations and is shared by all passers. The tuning values
// here are filled in by position, so their order must match PassTuning.
const PassTuning passtuning = {171, 284, 341, 624, 1920, 384, 1440, 48, 112, 43, 128, 960,
                               40,  90,  -150, 256, 342, 20, 30, 80, 140};

// Percent by turning skill for a turn from facingNear up to facingWide; the next table serves
// wider turns. Both are equal from skill 15 up, and above 100 from 16, where a turned pass
// outscores one straight ahead.
const int32_t PassTurnFactorA[20] = {20, 25, 30, 35, 40, 45, 50, 55, 60, 70,
                                     80, 90, 95, 98, 100, 100, 105, 110, 115, 120};
const int32_t PassTurnFactorB[20] = {3,  5,  8,  10, 12, 15, 20,  25,  30,  35,
                                     50, 60, 70, 85, 90, 100, 105, 110, 115, 120};

int32_t passalternate;

namespace {

// z lead per 16 units of ball distance by the receiver's facing octant.
const int32_t LeadByOctant[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// By class, then team style.
const int32_t ClassBonus[3][5] = {{70, 60, 50, 40, 30}, {30, 40, 50, 40, 30}, {10, 20, 30, 20, 10}};
// By distance band, then attack mode.
const int32_t DistanceBonus[4][3] = {{0, 30, 0}, {30, 70, 10}, {40, 40, 40}, {10, 0, 80}};
// By zone (own deep, own near, other near, other deep), wide or central,
// then attack mode.
const int32_t ZoneBonus[4][2][3] = {{{10, 20, 20}, {0, 10, 0}},
                                    {{20, 30, 30}, {30, 25, 20}},
                                    {{30, 40, 50}, {20, 30, 30}},
                                    {{50, 60, 75}, {20, 30, 40}}};

int rating(int v) { return v < 0 ? 0 : v > 19 ? 19 : v; }
int32_t minv(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t maxv(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t clampv(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// How far z lies from halfway toward the team's own goal (negative: into
// the half it attacks).
int32_t depthof(const TeamRecord* t, int32_t z) { return t->end == 0 ? -z : z; }
// Halfway itself, z 0, counts as attack half only for end 0, so each z belongs to the attack half
// of exactly one end.
bool inattackhalf(const TeamRecord* t, int32_t z) { return t->end == 0 ? z >= 0 : z < 0; }
bool iskeeper(const PlayerRecord* p) { return p->slot == 0; }
const PitchPoint* pos(const PlayerRecord* p) { return loco_pos(&p->steer); }

// Ticks to cover `dist` at the mean of the current and twice the base speed.
int32_t racetime(const PlayerRecord* p, int32_t dist)
{
    int64_t speed = ((int64_t)p->steer.speed + 2 * (int64_t)p->steer.baseSpeed) / 2;
    if (speed <= 0)
        speed = 1;
    // Speed is in 16.16 units per tick: 400 units at 8 per tick (524288) give 50. The 64-bit shift
    // keeps distances from 32768 up from overflowing.
    return (int32_t)(((int64_t)dist << 16) / speed);
}

int32_t distancebonus(const TeamRecord* t, int32_t d, int32_t strength)
{
    const PitchGeometry& g = pitchgeom;
    int mode = (int)(t->attackMode % 3);
    if (d < 192)
        return DistanceBonus[0][mode];
    if (d < minv(g.length / 5, 960))
        return DistanceBonus[1][mode];
    // A strength above 114 means a pass of at least 1440, because 1440 / 8 is already 180; it gets
    // half the band's bonus.
    if (d < minv(g.length / 3, 1680))
        return strength > 114 ? DistanceBonus[2][mode] / 2 : DistanceBonus[2][mode];
    if (d < minv(g.length / 2, 2640))
        return DistanceBonus[3][mode];
    return 0;
}

int32_t zonebonus(const TeamRecord* t, const PlayerRecord* q)
{
    const PitchGeometry& g = pitchgeom;
    int mode = (int)(t->attackMode % 3);
    int32_t depth = depthof(t, q->steer.z);
    int zone = depth > g.length / 4 ? 0 : depth >= 0 && !inattackhalf(t, q->steer.z) ? 1
             : -depth <= g.length / 4 ? 2 : 3;
    int wide = fx_abs(q->steer.x) >= g.width / 4 ? 0 : 1;
    return ZoneBonus[zone][wide][mode];
}

int32_t classbonus(PlayerRecord* p, PlayerRecord* q, int passClass)
{
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    int32_t bonus = ClassBonus[passClass][t->style % 5];
    if (passClass != 0)
        return bonus;
    if (pitch_inbox((int)(t->end ^ 1), pos(q))) {
        bonus += passtuning.boxBonus;
        if (fx_abs(q->steer.x) < 3 * g.goalHalfWidth)
            bonus += passtuning.centreBonus;
    }
    if (inattackhalf(t, p->steer.z) && fx_abs(p->steer.x) > g.halfWidth - g.boxHalfWidth) {
        int32_t spread = g.boxDepth / 32;
        // Drawn even when spread is 0, so that case uses up a number too. The offset moves the
        // limit in steps of 16 by less than half the box depth.
        int32_t reachRnd = rnd_match();
        if (fx_abs(p->steer.z) > g.halfLength - g.boxDepth + 16 * (spread > 0 ? reachRnd % spread : 0))
            bonus += passtuning.wingBonus;
    }
    return bonus;
}

void takebest(const PassCandidate* cands, int32_t* index, int i)
{
    // An equal score replaces the holder, so ties go to the later list place.
    if (cands[i].score >= cands[*index].score)
        *index = i;
}

int passclass(const PlayerRecord* p, const PitchPoint* target, int32_t d, int32_t a, int32_t attackDirection)
{
    const PitchGeometry& g = pitchgeom;
    const TeamRecord* t = p->team;
    // A full turn is 1024 units, so dev runs from 0, straight up the pitch, to 512, straight back;
    // the limits 171, 284 and 341 are about 60, 100 and 120 degrees.
    int32_t dev = fx_abs(fx_anglewrap(a - attackDirection));
    int32_t depthP = depthof(t, p->steer.z), depthT = depthof(t, target->z);
    bool central = fx_abs(target->x) < g.boxHalfWidth;
    if (-depthP <= g.length / 8) {
        if (depthT >= g.length / 4)
            return depthT >= depthP || central || dev > passtuning.backAngle ? 2 : 0;
        if (dev < passtuning.forwardAngle)
            return 0;
        if (dev >= passtuning.wideAngle || (dev >= passtuning.backAngle && d >= passtuning.shortClass))
            return 2;
        if (-depthT > g.length / 4 && central)
            return 0;
        return d <= passtuning.longClass ? 1 : 2;
    }
    if (depthT > maxv(depthP + passtuning.backDepth, -g.boxLine))
        return 2;
    if (central)
        return pitch_inbox((int)(t->end ^ 1), target) || dev < passtuning.forwardAngle ? 0 : 1;
    return 1;
}

// What the lane test needs of each opponent depends on the passer and the
// opponent alone: an evaluation of every team-mate asks it once per
// opponent.  Each value is taken when first needed, so the pair cache is
// asked at the same moments as without the memo.
// Half the angle an opponent at distance dr covers across the lane.
int32_t lanehalf(int32_t dr)
{
    int32_t radius = clampv(dr / 8, passtuning.laneRadiusMin, passtuning.laneRadiusMax);
    return clampv(fixasinratio(radius, dr / 2), passtuning.laneAngleMin, passtuning.laneAngleMax);
}

// Belongs to one passer at one moment. It must start zeroed, and the bits in 'have' say which of
// an opponent's values may be read.
struct LaneMemo {
    uint8_t have[TEAM_PLAYERS];     // bit 0 the distance, bit 1 the direction
    int32_t dist[TEAM_PLAYERS], half[TEAM_PLAYERS];
    Angle angle[TEAM_PLAYERS];
};

int32_t receiverscore(PlayerRecord* p, PlayerRecord* q, const PitchPoint* target, const PassDifference* diff,
                      int32_t* strength, LaneMemo* m)
{
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    TeamRecord* o = t->opponent;
    // Returns without writing strength, which is why evaluate clears it first.
    if (t->playerCount < 2)
        return 0;
    int32_t d = diff->distance;
    // A pass under the long-pass length has no strength of its own: it is
    // played along the ground (the on-ball decision makes strength 0 a
    // ground pass, any other a driven or lofted kick).
    *strength = d >= passtuning.longPass ? maxv(d / 8, 114) : 0;
    bool injured = q->ratings && (q->ratings->status & PSTS_SLOWED);
    if ((q->flags & PLF_ONGROUND) || injured || d < passtuning.shortest ||
        (matchball.position.y >= 115 && d > passtuning.longPass) || (matchstate.phase == PHASE_THROWIN && d > 1200))
        return 0;
    // False only for a target in the box being attacked, where an opponent in the lane less than
    // 240 short of the target no longer rules the pass out.
    bool safe = !(inattackhalf(t, target->z) && pitch_inanybox(target));

    for (uint32_t i = 0; i < o->playerCount && i < TEAM_PLAYERS; i++) {
        PlayerRecord* r = o->players[i];
        if (!r)
            continue;
        if (!(m->have[i] & 1)) {
            m->dist[i] = plr_distance(p, r);
            m->have[i] |= 1;
        }
        int32_t dr = m->dist[i];
        if (dr > d + 240)
            continue;
        int32_t half;
        if (m->have[i] & 2) {
            half = m->half[i];
        } else {
            // The first receiver tested against this opponent uses the half angle of the distance
            // read before plr_angleto; later ones use the one stored below from the fresh
            // distance.
            half = lanehalf(dr);
            m->angle[i] = plr_angleto(p, r);
            // A fresh direction refreshes the pair's distance too: the next
            // receiver's test reads the new one.
            m->dist[i] = plr_distance(p, r);
            m->half[i] = lanehalf(m->dist[i]);
            m->have[i] |= 2;
        }
        if (fx_abs(fx_anglewrap(m->angle[i] - diff->angle)) >= half)
            continue;
        // Opponents beyond the target are not counted, and a pass over 1440 ignores the lane
        // entirely.
        if (d - dr < 0 || d > passtuning.longPass)
            continue;
        if (pitch_inbox((int)t->end, pos(r)) && iskeeper(q))
            return 0;
        if (dr < 480)
            return 0;
        if (d - dr < 240 && safe)
            return 0;
    }

    int32_t tQ = racetime(q, fx_octdist(target->x - q->steer.x, target->z - q->steer.z));
    PlayerRecord* r = team_nearesttopoint(target, o, TEAMQ_NOSLOT, nullptr);
    int32_t tR = r ? racetime(r, fx_octdist(target->x - r->steer.x, target->z - r->steer.z)) : 4 * tQ;
    int32_t tBall = d / 32;
    if (d >= passtuning.longPass)
        tBall *= 2;
    // Neither side can use the point before the ball arrives, so both times are raised to tBall.
    // With tR 90, tBall 30 and tQ 50 the margin is 40, halved to 20 outside the attack half; if
    // both beat the ball it is 0.
    int32_t margin = maxv(tR, tBall) - maxv(tBall, tQ);
    int32_t depthQ = depthof(t, q->steer.z);
    if (!inattackhalf(t, q->steer.z))
        margin /= 2;
    int32_t limit = depthQ <= g.length / 8 ? passtuning.marginNear : passtuning.marginDeep;
    int32_t score;
    // With limit 40, a margin of 20 gives 50 + 25 = 75, margin 0 gives 50, -50 gives 50 - 15 = 35,
    // and -150 or less gives 5.
    if (margin >= limit)
        score = 100;
    else if (margin >= 1)
        score = 50 + 50 * margin / limit;
    else if (margin > passtuning.worstMargin)
        score = 50 - 45 * margin / passtuning.worstMargin;
    else
        score = 5;
    if (d > passtuning.longPass && iskeeper(q))
        score = 0;
    return score;
}

int32_t evaluate(PlayerRecord* p, PlayerRecord* q, const PitchPoint* target, int32_t factorA, int32_t factorB,
                 int32_t attackDirection, PassCandidate* out, PassDifference* diff, LaneMemo* m)
{
    const PitchGeometry& g = pitchgeom;
    const TeamRecord* t = p->team;
    diff->dx = target->x - p->steer.x;
    diff->dz = target->z - p->steer.z;
    diff->distance = fx_octdist(diff->dx, diff->dz);
    diff->angle = fx_atan2(diff->dx, diff->dz);
    out->passClass = passclass(p, target, diff->distance, diff->angle, attackDirection);
    out->target[0] = target->x;
    out->target[1] = target->y;
    out->target[2] = target->z;
    out->strength = 0;
    int32_t lane = receiverscore(p, q, target, diff, &out->strength, m);
    // A receiver well into the attacked half gets at least 50 once the lane is open at all; 0
    // still means ruled out.
    if (-depthof(t, q->steer.z) > g.length / 8 && lane >= 1 && lane <= 49)
        lane = 50;
    out->laneValue = lane;
    int32_t turn = fx_abs(fx_anglewrap(diff->angle - p->steer.facing));
    out->facingFactor = turn < passtuning.facingNear ? 100 : turn < passtuning.facingWide ? factorA : factorB;
    // 655 / 65536 stands for a hundredth, and the rest rounds to a multiple of 4: lane 75 at 100
    // percent gives 74, then 76.
    out->score = (lane * out->facingFactor * 655 / 65536 + 2) & ~3;
    return out->score;
}

} // namespace

int32_t pass_receiverscore(PlayerRecord* p, PlayerRecord* q, const PitchPoint* target, const PassDifference* diff,
                           int32_t* strength)
{
    LaneMemo m{};
    return receiverscore(p, q, target, diff, strength, &m);
}

// Gives the score before the zone and class bonuses, and leaves passalternate alone.
int32_t pass_evaluate(PlayerRecord* p, PlayerRecord* q, const PitchPoint* target, int32_t factorA, int32_t factorB,
                      int32_t attackDirection, PassCandidate* out, PassDifference* diff)
{
    LaneMemo m{};
    return evaluate(p, q, target, factorA, factorB, attackDirection, out, diff, &m);
}

int pass_evaluateall(PlayerRecord* p, PassCandidate cands[TEAM_PLAYERS], PassBest* best, int excludedClass)
{
    int filled = 0;
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    for (int i = 0; i < TEAM_PLAYERS; i++)
        cands[i] = PassCandidate{};
    *best = PassBest{};
    int turnSkill = rating(p->ratings ? p->ratings->skills[9] : 0);
    int32_t factorA = PassTurnFactorA[turnSkill], factorB = PassTurnFactorB[turnSkill];
    // Flipped before use: from its initial 0, the first evaluation aims at the free-space points.
    passalternate ^= 1;
    int32_t attackDirection = t->end == 0 ? 0 : 512;
    // The keeper is an option only while the passer is more than an eighth of the length inside
    // his own half; training replaces this with a team size test.
    bool keeperAllowed = depthof(t, p->steer.z) > g.length / 8;
    LaneMemo lanes{};
    if (matchsettings.matchtype == MATCHTYPE_TRAINING)
        keeperAllowed = t->playerCount > 4;

    for (uint32_t i = 0; i < t->playerCount && i < TEAM_PLAYERS; i++) {
        PlayerRecord* q = t->players[i];
        if (!q || q == p || fx_abs(q->steer.x) > g.halfWidth || fx_abs(q->steer.z) > g.halfLength)
            continue;
        if (iskeeper(q) && !keeperAllowed)
            continue;
        PitchPoint target;
        if (passalternate == 0) {
            target = *pos(q);
            // Rounds the facing to the nearest of eight directions of 128 units: 960 + 64 is 1024,
            // which wraps to octant 0. With ballDist 800 the lead is 50 units along z, and none
            // when facing sideways.
            uint32_t octant = (uint32_t)((q->steer.facing + 64) >> 7) & 7;
            target.z += LeadByOctant[octant] * (q->steer.ballDist / 16);
        } else {
            target = q->spacePoint;
        }
        PassCandidate* c = &cands[i];
        PassDifference diff{};
        filled++;
        evaluate(p, q, &target, factorA, factorB, attackDirection, c, &diff, &lanes);
        // Keeps a blocked outfield player in the running at 25 rather than 0; only a keeper can
        // reach the bonuses with 0.
        if (!iskeeper(q) && c->score == 0)
            c->score = 25;
        c->zoneBonus = distancebonus(t, diff.distance, c->strength) + zonebonus(t, q);
        c->classBonus = classbonus(p, q, c->passClass);
        c->score += (c->zoneBonus + c->classBonus) >> 3;
        if (c->passClass == excludedClass)
            continue;
        int idx = (int)i;
        takebest(cands, &best->byClass[c->passClass][0], idx);
        takebest(cands, &best->best[0], idx);
        // Strong is judged by the bonuses alone, whatever the score; a sum of exactly 140 does not
        // qualify.
        if (c->zoneBonus + c->classBonus > passtuning.strongLimit) {
            takebest(cands, &best->byClass[c->passClass][1], idx);
            takebest(cands, &best->best[1], idx);
        }
    }
    return filled;
}
