// Release passes and first-time kicks of a computer player: see pstrelease.h.
#include "match/pstrelease.h"

#include "match/ball.h"
#include "match/bact.h"
#include "match/match.h"
#include "match/pass.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/pstonball.h"
#include "match/rnd.h"
#include "match/shot.h"
#include "match/team.h"
#include "match/teamq.h"

namespace {

// Picks and launches the kicks of a player who does not run with the ball. Three choosers score
// the passes with pass_evaluateall, two of them also weigh shots from shot_choose, and the choice
// becomes an offset and a strength handed to bact_kickto on the player's action. They clear the
// team's support first and name the intended receiver there where they settle on one, and
// pst_passatcontact later reads it to bend the kick towards where that player then stands. Only
// pst_releasepass sets the kick state itself; the other two choosers return a result and leave the
// state to their caller.
constexpr uint32_t STATE_KICK = 768;
constexpr uint32_t STATE_KEEPERHOLDS = 513;

int32_t clampv(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
const PitchPoint* pos(const PlayerRecord* p) { return loco_pos(&p->steer); }
bool computerteam(const TeamRecord* t) { return t->humanCount == 0; }
// A team with end 0 attacks towards positive z and one with end 1 towards negative z. The halfway
// line itself, z 0, counts as the opposing half for end 0 only.
bool inoppside(const TeamRecord* t, int32_t z) { return t->end == 0 ? z >= 0 : z < 0; }
// Positive in the team's own half and negative beyond halfway, whichever way it plays: z -300
// gives 300 for end 0 and -300 for end 1. The tests for deep and advanced players rest on this
// sign.
int32_t depthof(const TeamRecord* t, int32_t z) { return t->end == 0 ? -z : z; }
bool deep(const PlayerRecord* p) { return depthof(p->team, p->steer.z) > pitchgeom.length / 8; }
bool advanced(const PlayerRecord* p) { return -depthof(p->team, p->steer.z) > pitchgeom.length / 8; }
Angle upfield(const TeamRecord* t) { return t->end == 0 ? 0 : 512; }
int32_t towardgoal(const TeamRecord* t, int32_t n) { return t->end == 0 ? n : -n; }
bool throwin() { return matchstate.phase == PHASE_THROWIN; }

void diff(const PitchPoint* from, const PitchPoint* to, PointDelta* out)
{
    out->angle = 0;
    fx_octdiffangle(from, to, out);
}

void diff(const PlayerRecord* p, const int32_t* target, PointDelta* out)
{
    PitchPoint to{target[0], target[1], target[2]};
    diff(pos(p), &to, out);
}

PointDelta polardelta(int32_t length, Angle angle)
{
    PolarVector v;
    fx_polar4(length << 16, angle, &v);
    int32_t x = v.x < 0 ? -((-v.x + 0x8000) >> 16) : (v.x + 0x8000) >> 16;
    int32_t z = v.z < 0 ? -((-v.z + 0x8000) >> 16) : (v.z + 0x8000) >> 16;
    return {length, x, z, fx_anglewrap(angle)};
}

// The selected pass: the best strong candidate when it reaches `need`,
// else the best.
int selectpass(const PassCandidate* cands, const PassBest& best, int32_t need)
{
    return cands[best.best[1]].score >= need ? best.best[1] : best.best[0];
}

// A throw-in or release with nothing on: the team-mate nearest the ball
// (a throw-in) or a long ball upfield toward whoever is nearest to it.
void nopass(PlayerRecord* p, const PassCandidate& sel, PointDelta* offset, int32_t* strength)
{
    TeamRecord* t = p->team;
    if (throwin()) {
        PlayerRecord* mate = team_nearesttoball(t, (int)p->roleSlot);
        int32_t d;
        if (mate) {
            d = plr_distance(p, mate);
            // The cap keeps a throw's strength in range: at 1200 it is 18 + 37 = 55, to which
            // pst_releasepass adds 171 for a throw-in.
            if (d > 1200)
                d = 1200;
            *offset = polardelta(d, plr_angleto(p, mate));
            t->support = mate;
        } else {
            // With no team-mate to find, the throw goes infield and forward. The offset keeps its
            // full distance, and only the copy used for the strength is capped.
            int32_t dx = p->steer.x >= 0 ? -600 : 600, dz = towardgoal(t, 1200);
            d = fx_octdist(dx, dz);
            if (d > 1200)
                d = 1200;
            *offset = PointDelta{fx_octdist(dx, dz), dx, dz, fx_atan2(dx, dz)};
            t->support = nullptr;
        }
        *strength = (d >> 6) + (d >> 5);
        return;
    }
    int32_t aimRnd = rnd_match();
    PitchPoint aim = matchball.position;
    // The random part runs from +64 to -63 in a circle of 1024 units, so the long ball strays at
    // most about 22 degrees from straight upfield. The aim lies half a pitch length from the ball.
    fx_projectfrom(&matchball.position, pitchgeom.halfLength, fx_anglewrap(upfield(t) + 64 - (aimRnd & 127)), &aim);
    PlayerRecord* mate = team_nearesttopoint(&aim, t, (int)p->roleSlot, nullptr);
    if (mate) {
        diff(&matchball.position, pos(mate), offset);
        t->support = mate;
    } else {
        diff(&matchball.position, &aim, offset);
        t->support = nullptr;
    }
    *strength = sel.strength;
}

} // namespace

void pst_releasepass(PlayerRecord* p, int32_t sub)
{
    TeamRecord* t = p->team;
    t->support = nullptr;
    bool held = p->state == STATE_KEEPERHOLDS;
    OnBallLimits lim;
    pst_onballlimits(t, &lim);
    // The score a pass must reach depends on where the player is. The base is 40 for an advanced
    // player or a keeper holding the ball, 55 deep in the own half and 30 between, shifted by how
    // far passGood lies from 55: with passGood 60 a deep player needs 60.
    int32_t need = (advanced(p) || held ? 40 : deep(p) ? 55 : 30) + (lim.passGood - 55);
    // Once a computer team's restart taker releases the ball he stops being the taker. While that
    // field stays set, pst_firsttouchkick turns down passes and ordinary shots for the whole team.
    if (computerteam(t) && t->restartTaker == p)
        t->restartTaker = nullptr;

    PassCandidate cands[TEAM_PLAYERS];
    PassBest best;
    pass_evaluateall(p, cands, &best, deep(p) ? 2 : -1);
    int sel = selectpass(cands, best, need);
    PointDelta offset;
    diff(p, cands[sel].target, &offset);
    int32_t strength;
    // A target nearer than 48 is treated like a score that is too low, and nopass then fills in
    // the offset, the strength and the support player together.
    if (cands[sel].score < need || offset.dist < 48) {
        nopass(p, cands[sel], &offset, &strength);
    } else {
        t->support = t->players[sel];
        // A throw's strength comes from distance alone: 640 gives 10 + 40 = 50, and 171 more is
        // added below. The index of a candidate is also the index of its player in the team.
        strength = throwin() ? (offset.dist >> 6) + (offset.dist >> 4) : cands[sel].strength;
    }
    // A keeper's kick replaces the caller's sub-kind by distance. Up to 720 it is 10 with a
    // strength of at least 114, up to 1920 it is 9 with at least 142, and beyond that it is 8 with
    // three sixteenths of the distance, so the cap of 3456 gives 216 + 432 = 648.
    if (held) {
        if (strength < 114)
            strength = 114;
        if (offset.dist >= 1921) {
            sub = 8;
            int32_t d = offset.dist > 3456 ? 3456 : offset.dist;
            strength = d / 16 + d / 8;
        } else if (offset.dist >= 721) {
            sub = 9;
            if (strength < 142)
                strength = 142;
        } else {
            sub = 10;
        }
    }
    int32_t kind;
    if (throwin()) {
        kind = 9;
        loco_facedir(&p->steer, offset.dx, offset.dz);
        strength += 171;
    } else {
        // A strength of 0 marks the other kind of pass, so the test has to come after the keeper's
        // minimum strengths have been applied.
        kind = strength != 0 ? 1 : 2;
    }
    bact_kickto(&p->action, &offset, 0, nullptr, strength, -1, 0, kind, sub, p->steer.y > 0, 2);
    pst_set(p, STATE_KICK, 0, 0, 0, 0);
}

int pst_firsttimeball(PlayerRecord* p)
{
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    MatchBall& b = matchball;
    t->support = nullptr;
    OnBallLimits lim;
    pst_onballlimits(t, &lim);
    PassCandidate cands[TEAM_PLAYERS];
    PassBest best;
    pass_evaluateall(p, cands, &best, 2);
    ShotCandidate shots[SHOT_CANDIDATES];
    int shot = shot_choose(p, shots);
    int sel = selectpass(cands, best, lim.passOk);

    bool inOppHalf = inoppside(t, p->steer.z);
    const int32_t* aim = nullptr;
    PointDelta offset{};
    int32_t strength;
    // The team's called player, or one inside a box in the opposing half, shoots whatever the
    // scores say. Everyone else looks for a pass.
    if (p == t->callPlayer || (inOppHalf && pitch_inanybox(pos(p)))) {
        aim = shots[shot].target;
        strength = shots[shot].strength;
    } else {
        int strong0 = best.byClass[0][1];
        if (cands[strong0].score >= lim.passOk)
            sel = strong0;
        // In the own half with no acceptable pass, the ball goes long: 1440 on from the point
        // where it is met, along the line from the player to the goal at the other end. The
        // team-mate nearest that point becomes the support player, and without one the point
        // itself is the aim.
        if (cands[sel].score < lim.passMin && !inOppHalf) {
            const PitchPoint& goal = g.goalCentre[t->end ^ 1];
            PitchPoint far = b.highCrossPoint;
            fx_projectfrom(&b.highCrossPoint, 1440, fx_atan2(goal.x - p->steer.x, goal.z - p->steer.z), &far);
            PlayerRecord* mate = team_nearesttopoint(&far, t, (int)p->roleSlot, nullptr);
            diff(&b.highCrossPoint, mate ? pos(mate) : &far, &offset);
            t->support = mate;
            strength = (offset.dist >> 4) + 142;
        } else {
            diff(p, cands[sel].target, &offset);
            t->support = t->players[sel];
            // A candidate strength of 0 is kept as it is. Otherwise the strength is worked out
            // again from the distance, so 800 gives 50 + 142 = 192.
            strength = cands[sel].strength == 0 ? 0 : (offset.dist >> 4) + 142;
        }
    }
    int flag = b.highCrossTick > b.ticksSinceLaunch + 25 ? 1 : 0;
    if (aim) {
        strength = clampv(strength, -1, 1600);
        PitchPoint at{aim[0], aim[1], aim[2]};
        // The shot's offset is measured from the point where the ball is met in the air, not from
        // where the player stands now.
        diff(&b.highCrossPoint, &at, &offset);
        bact_kickto(&p->action, &offset, 1, &at, strength, at.y, 0, 4, 6, flag, 2);
    } else {
        strength = clampv(strength, 0, 1600);
        bact_kickto(&p->action, &offset, 0, nullptr, strength, -1, 0, 4, 6, flag, 2);
    }
    return flag;
}

int pst_firsttouchkick(PlayerRecord* p, int32_t height)
{
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    t->support = nullptr;
    bool takerHuman = t->restartTaker && t->restartTaker->controller;
    OnBallLimits lim;
    pst_onballlimits(t, &lim);
    // The shot score needed rises by 8 with each level: a shotBase of 60 at level 2 gives 60 - 16
    // + 16 = 60. It is not asked of a player inside the opposing box.
    int32_t shotNeed2 = ((lim.shotBase + 60) >> 1) - 16 + 8 * lim.level;
    bool isDeep = deep(p), inOppHalf = inoppside(t, p->steer.z);
    bool inOppBox = inOppHalf && pitch_inanybox(pos(p));

    PassCandidate cands[TEAM_PLAYERS];
    PassBest best;
    pass_evaluateall(p, cands, &best, isDeep ? 2 : -1);
    ShotCandidate shots[SHOT_CANDIDATES];
    int shot = shot_choose(p, shots);
    if (computerteam(t) && t->restartTaker == p)
        t->restartTaker = nullptr;

    int32_t kind = 0, sub = 0, strength = 0;
    PointDelta offset{};
    const int32_t* aim = nullptr;
    bool shoot = p == t->callPlayer;
    if (!shoot) {
        int32_t depthRnd = rnd_match();
        int32_t spread = g.boxDepth / 16;
        // The limit lies at least 240 short of the goal line and moves back in random steps of 16;
        // a spread of 10 gives 240 to 384. The test on the spread guards the modulo against zero.
        int32_t rdepth = g.halfLength - 16 * ((spread > 0 ? depthRnd % spread : 0) + 15);
        int k0 = best.byClass[0][0];
        PassCandidate& cross = cands[k0];
        // A cross needs an advanced player outside the box who has passed at least one of the two
        // depth limits. Short of both, he goes on to the shot and pass choices below.
        bool crossing = advanced(p) && !inOppBox && cross.score >= 1 &&
                        !(fx_abs(p->steer.z) <= rdepth && fx_abs(p->steer.z) <= g.boxDepth / 2 + g.boxLine);
        if (crossing) {
            PitchPoint tg{cross.target[0], cross.target[1], cross.target[2]};
            // A cross aimed outside the box is kept on only half of the draws.
            if (!pitch_inanybox(&tg)) {
                int32_t sideRnd = rnd_match();
                crossing = (sideRnd & 1) != 0;
            }
        }
        if (crossing) {
            PitchPoint tg{cross.target[0], cross.target[1], cross.target[2] + towardgoal(t, 192)};
            diff(pos(p), &tg, &offset);
            strength = cross.strength;
            // A target this close is dropped for the team-mate nearest the far penalty spot. With
            // nobody within 960 of that spot the kick is declined and the caller controls the ball
            // instead.
            if (offset.dist < 720) {
                int32_t mateDist = 0;
                PlayerRecord* mate =
                    team_nearesttopoint(&g.penaltySpot[t->end ^ 1], t, TEAMQ_NOSLOT, &mateDist);
                if (!mate || mateDist > 960)
                    return 0;
                t->support = mate;
                tg = *pos(mate);
                tg.z += towardgoal(t, 192);
                diff(pos(p), &tg, &offset);
                strength = (offset.dist >> 4) + 114;
            }
            // The minimum outweighs the distance formula above up to 1824, where 114 + 114 just
            // reaches 228.
            if (strength < 228)
                strength = 228;
            cross.strength = strength;
            kind = 2;
        } else {
            if (takerHuman || (computerteam(t) && t->restartTaker))
                return 0;
            shoot = inOppBox || shots[shot].score >= shotNeed2;
            if (!shoot) {
                int k0b = best.byClass[0][0], k1b = best.byClass[1][0];
                // The first class of passes is preferred and the second is a fallback. Both must
                // reach passGood, or the player controls the ball.
                int idx = cands[k0b].score >= lim.passGood ? k0b : cands[k1b].score >= lim.passGood ? k1b : -1;
                if (idx < 0)
                    return 0;
                PlayerRecord* partner = t->restartTaker;
                if (computerteam(t) && partner && partner->team == t && partner->index < TEAM_PLAYERS &&
                    cands[partner->index].laneValue > 50)
                    idx = (int)partner->index;
                sub = 0;
                if (cands[idx].score < lim.passMin) {
                    if (t->opponent->goalSideCount < 2 || (!isDeep && matchball.position.y < 115))
                        return 0;
                    PlayerRecord* ch = t->opponent->chaser;
                    Angle dir = pst_clearancedir(p, ch, ch ? plr_angleto(p, ch) : upfield(t) + 512);
                    offset = polardelta(g.halfWidth, dir);
                    offset.dist = fx_octdist(offset.dx, offset.dz);
                    strength = 114;
                    if (pst_clearancehook)
                        pst_clearancehook(p);
                } else {
                    diff(p, cands[idx].target, &offset);
                    strength = cands[idx].strength;
                    t->support = t->players[idx];
                }
                kind = strength != 0 ? 1 : 2;
            }
        }
    }
    if (shoot) {
        kind = 3;
        sub = 2;
        aim = shots[shot].target;
        diff(p, aim, &offset);
        strength = shots[shot].strength;
    }
    strength = clampv(strength, 0, 1600);
    // This gets the kind and sub-kind by address and may change them, so it has to run before the
    // kick is asked for and before pst_noteonetwo sees the kind.
    pst_profilekick(p, height, &offset, &kind, &sub);
    if (aim) {
        PitchPoint at{aim[0], aim[1], aim[2]};
        bact_kickto(&p->action, &offset, 1, &at, strength, at.y, 0, kind, sub, p->steer.y > 0, 3);
    } else {
        bact_kickto(&p->action, &offset, 0, nullptr, strength, -1, 0, kind, sub, p->steer.y > 0, 2);
    }
    pst_noteonetwo(p, kind, offset.dist, inOppHalf);
    return 1;
}

void pst_passatcontact(PlayerRecord* p)
{
    TeamRecord* t = p->team;
    BallAction* a = &p->action;
    PlayerRecord* s = t ? t->support : nullptr;
    if (!s || (a->kickClass != 4 && a->kickClass != 6))
        return;
    Angle lo = -512, hi = 511;
    bact_contactsector(a, &lo, &hi);
    PitchPoint aim = *pos(s);
    aim.z += plr_distance(p, s) / 16;
    PointDelta offset;
    diff(pos(p), &aim, &offset);
    Angle ang = fx_anglewrap(offset.angle);
    // The wanted angle is held to the sector the contact allows, and the flag records that it had
    // to be changed. A header then keeps its distance on the changed angle.
    bool bent = ang < lo || ang > hi;
    ang = ang < lo ? lo : ang > hi ? hi : ang;
    if (a->flags & BACT_HEADER) {
        if (bent)
            offset = polardelta(offset.dist, ang);
        bact_kickto(a, &offset, 0, nullptr, offset.dist >> 4, -1, 0, 4, 6, 1, 2);
        return;
    }
    // A kick that is not a header is held to 80 to 800. The aim is projected again when the
    // distance or the angle was changed, so that the offset and the aim point still agree.
    int32_t d = clampv(offset.dist, 80, 800);
    if (d != offset.dist || bent) {
        fx_projectfrom(pos(p), d, ang, &aim);
        diff(pos(p), &aim, &offset);
    }
    aim.y = -192;
    bact_preparekick(p, &offset, 5, 1, &aim, 15 << 16, 0, 0, 4, 6, 1, 3);
}
