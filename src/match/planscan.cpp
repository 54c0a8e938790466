// Save planning: where the ball crosses the keeper's save plane, which save
// move meets it, how long the keeper waits before he reacts, and the small
// predicates the keeper states and the volley test ask.  The two scans walk
// the predicted path sample by sample; their state is scratch of one
// evaluation.
#include "match/plan.h"

#include <initializer_list>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"

// Works out how a goalkeeper answers the predicted ball path. plan_saveplane lays an upright plane
// near the keeper and finds where the path crosses it, plan_pickdive scores the records of
// keepersaves against that crossing, and plan_choosesave runs both behind its own tests.
// plan_divetest later times the chosen state from the same stored crossing. Results that must
// outlive a call sit in the keeper's plan, while each of the two scans has one static state, so a
// set call must come before its next calls and two scans of one kind cannot be interleaved.
const int32_t ReactionTable[20] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10};

namespace {

// A nonzero unset means there is nothing to scan. A prevSlot of -1 means prevPos is the ball's
// present position and not a path sample.
struct PlaneScan {
    int unset;
    FixedPoint point, normal;
    FixedPoint prevPos;
    int32_t prevSlot, prevSide, slot;
    uint32_t prevFlags;
};
PlaneScan planescan{1, {}, {}, {}, -1, 0, 0, 0};

struct HeightScan {
    int unset;
    Fixed height;
    int32_t slot;
    FixedPoint prevPos;
    uint32_t prevFlags;
};
HeightScan heightscan{1, 0, 0, {}, 0};

uint32_t tick() { return (uint32_t)matchclock.totalTicks; }

int32_t sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Signed distance of p from the plane through origin, scaled by the length of n. The sum is taken
// in 64 bits so that three large products cannot overflow it; the scan uses only its sign.
int64_t dot(const FixedPoint& p, const FixedPoint& origin, const FixedPoint& n)
{
    return (int64_t)fixmul(fx_wrapsub(p.x, origin.x), n.x) + fixmul(fx_wrapsub(p.y, origin.y), n.y) +
           fixmul(fx_wrapsub(p.z, origin.z), n.z);
}

FixedPoint sampleat(int slot, uint32_t* flags)
{
    const BallSample& s = matchball.path.samples[slot];
    *flags = s.flags;
    return {s.x, s.y, s.z};
}

PitchPoint whole(const FixedPoint& p) { return {p.x >> 16, p.y >> 16, p.z >> 16}; }

bool pathvalid() { return matchball.path.lastSlot >= 0 && matchball.path.validCount > 0; }

// A player without a team counts as end 0, so the result can always index the two-ended pitch
// tables.
uint32_t endof(const PlayerRecord* p) { return p->team ? p->team->end : 0; }

// Height is ignored: two points above each other are the same spot.
bool samespot(const PitchPoint* a, const PitchPoint* b) { return a->x == b->x && a->z == b->z; }

// The velocity predicted `ticks` ahead, or the ball's own.
FixedPoint velocityat(int32_t ticks, bool* predicted)
{
    FixedPoint v{};
    // Only a result of 2 is taken as a prediction; otherwise the caller gets the present velocity
    // and can see that from the flag.
    bool ok = bpath_vel(ticks, 1, &v) == 2;
    if (predicted)
        *predicted = ok;
    return ok ? v : matchball.velocity;
}

bool inownbox(const PlayerRecord* k, const PitchPoint* p) { return pitch_inbox((int)endof(k), p) != 0; }

bool inowngoal(const PlayerRecord* k, const PitchPoint* p)
{
    // The goal behind the keeper's own line only.
    return plan_ownhalf(endof(k), p->z) && pitch_ingoal((int)endof(k), p);
}

int32_t exactdist(const PitchPoint* a, const PitchPoint* b)
{
    PointDelta d{};
    return fx_vecdist(a, b, &d);
}

Angle angleto(const PitchPoint* from, const PitchPoint* to)
{
    PointDelta d{};
    return samespot(from, to) ? 0 : fx_diffangle(from, to, &d);
}

// Size of a turn whichever way it goes.
int32_t fold(int32_t a) { return fx_abs(fx_anglewrap(a)); }

}  // namespace

// ---- the scans

int plan_setplane(const FixedPoint* point, const FixedPoint* normal)
{
    PlaneScan& s = planescan;
    s.unset = 1;
    if (!pathvalid())
        return 0;
    FixedPoint n = *normal;
    // All three parts are halved together, which keeps the direction while bringing each within
    // 1.0. A normal of (3.0, 0, 1.0) becomes (1.5, 0, 0.5) and then (0.75, 0, 0.25).
    while (fx_abs(n.x) > FX_ONE || fx_abs(n.y) > FX_ONE || fx_abs(n.z) > FX_ONE) {
        n.x /= 2;
        n.y /= 2;
        n.z /= 2;
    }
    s.point = *point;
    s.normal = n;
    s.slot = matchball.path.head;
    s.prevSlot = -1;
    s.prevPos = matchball.positionFx;
    s.prevFlags = 0;
    // The ball's own side is the starting side, so a crossing between the ball and the first
    // sample is found too.
    s.prevSide = sign(dot(s.prevPos, s.point, s.normal));
    s.unset = 0;
    return 1;
}

// Reports the last sample before the side changes, not the one after it, with the ticks and flags
// of that sample. Repeated calls give the later crossings, until 0 says that the path is used up.
// side is 1 when the ball comes from the side the normal points to.
int plan_nextplanecross(FixedPoint* point, int32_t* ticks, uint32_t* flags, int32_t* side)
{
    PlaneScan& s = planescan;
    if (s.unset)
        return 0;
    const BallPath& path = matchball.path;
    // The count stops the walk after one round of the ring even if lastSlot is never met.
    for (int guard = 0; guard < BPATH_SLOTS; guard++) {
        uint32_t f = 0;
        const FixedPoint p = sampleat(s.slot, &f);
        const int32_t here = sign(dot(p, s.point, s.normal));
        const int32_t slot = s.slot;
        const bool last = slot == path.lastSlot;
        // Reaching the plane counts but leaving it does not, so sides 1, 0, -1 give one crossing,
        // at the step from 1 to 0.
        if (here != s.prevSide && s.prevSide != 0) {
            *point = s.prevPos;
            *ticks = s.prevSlot < 0 ? 0 : bpath_offsetof(&path, s.prevSlot);
            *flags = s.prevFlags;
            *side = s.prevSide > 0;
            s.prevPos = p;
            s.prevFlags = f;
            s.prevSide = here;
            s.prevSlot = slot;
            // A crossing at the last sample is still reported; the scan is closed so that the next
            // call returns 0.
            if (last)
                s.unset = 1;
            else
                s.slot = (slot + 1) % BPATH_SLOTS;
            return 1;
        }
        s.prevPos = p;
        s.prevFlags = f;
        s.prevSide = here;
        s.prevSlot = slot;
        if (last)
            break;
        s.slot = (slot + 1) % BPATH_SLOTS;
    }
    s.unset = 1;
    return 0;
}

// Works as plan_setplane does, for a level height: call it before plan_nextheightcross, and go on
// only if it returns 1.
int plan_setheightscan(Fixed height)
{
    HeightScan& s = heightscan;
    s.unset = 1;
    if (!pathvalid())
        return 0;
    s.height = height;
    s.slot = matchball.path.head;
    s.prevPos = matchball.positionFx;
    s.prevFlags = 0;
    s.unset = 0;
    return 1;
}

// Finds the next sample at which the ball reaches the height, rising or falling, and reports
// whichever of the two samples around it lies nearer to that height.
int plan_nextheightcross(FixedPoint* point, int32_t* ticks, uint32_t* flags)
{
    HeightScan& s = heightscan;
    if (s.unset)
        return 0;
    const BallPath& path = matchball.path;
    // The keeper's tests scan the whole ring for heights the ball never
    // reaches, several a tick: the loop reads the heights alone and the
    // scan's state is brought up to the sample it stops at.
    const Fixed h = s.height;
    Fixed py = s.prevPos.y;
    // before stays -1 until this call has passed a sample; until then s.prevPos is already right
    // and must not be reloaded.
    int32_t slot = s.slot, before = -1;
    // One step more than the ring holds, because a repeated call starts again on the sample where
    // the last one stopped.
    for (int guard = 0; guard <= BPATH_SLOTS; guard++) {
        const Fixed y = path.samples[slot].y;
        // A ball that starts exactly at the height gives no hit. With h at 100, going from 90 to
        // 100 is a hit and from 100 to 110 is not, so the sample that ended the last call cannot
        // be reported twice.
        if ((y >= h && py < h) || (py > h && y <= h)) {
            if (before >= 0)
                s.prevPos = sampleat(before, &s.prevFlags);
            s.slot = slot;
            uint32_t f = 0;
            const FixedPoint p = sampleat(slot, &f);
            const int32_t offset = bpath_offsetof(&path, slot);
            const int64_t dp = (int64_t)py - h, d = (int64_t)y - h;
            // The earlier sample wins only if it is strictly nearer. With h at 100, heights 94 and
            // 110 are 6 and 10 away, so the earlier one is given and ticks is one less than the
            // offset. A tie goes to the later sample.
            if ((d < 0 ? -d : d) > (dp < 0 ? -dp : dp)) {
                *point = s.prevPos;
                *ticks = offset - 1;
                *flags = s.prevFlags;
            } else {
                *point = p;
                *ticks = offset;
                *flags = f;
            }
            // The slot stays: the next call goes on from this sample.
            s.prevPos = p;
            s.prevFlags = f;
            return 1;
        }
        py = y;
        before = slot;
        if (slot == path.lastSlot)
            break;
        slot = slot + 1 == BPATH_SLOTS ? 0 : slot + 1;
    }
    // The scan is over, yet its state is still moved on to the last sample read.
    if (before >= 0)
        s.prevPos = sampleat(before, &s.prevFlags);
    s.slot = slot;
    s.unset = 1;
    return 0;
}

// ---- where the ball goes

int plan_ballgoingout(PlayerRecord* keeper)
{
    const MatchBall& b = matchball;
    if (b.owner || (b.prevOwner && b.prevOwner->team == keeper->team) ||
        plan_ticksahead(b.path.woodworkTick) >= 0)
        return 0;
    PitchPoint x{};
    int32_t dt = 0;
    if (plan_ticksahead(b.path.outTick) < 0 || !bpath_sample(b.path.outTick, &x, &dt, nullptr))
        return 0;
    const PitchGeometry& g = pitchgeom;
    // Within 96 of the side of the pitch the exit is taken to be over the touchline.
    if (fx_abs(x.x) > g.halfWidth - 96)
        return 1;
    // End 0 has its goal line at negative z. An exit more than 96 short of the keeper's own line
    // is not over that line, so it is no danger to him.
    if (endof(keeper) == 0 ? x.z > -g.halfLength + 96 : x.z < g.halfLength - 96)
        return 1;
    if (plan_infrontofgoal(&x))
        return 0;
    // What remains is an exit wide of his own goal. It counts only if the ball is at 342 or higher
    // both now and at the exit, and also lands off the pitch.
    if (b.position.y < 342 || x.y < 342)
        return 0;
    return !pitch_onpitch(&b.landingPoint);
}

// Goes from sure signs to estimates: a predicted hit on the woodwork or an exit in front of the
// keeper's goal answers 1 at once. Otherwise the ball must move toward his line, be in the goal
// area or be due to enter it, and its straight course must meet the line near the goal.
int plan_headingforgoal(PlayerRecord* keeper)
{
    const MatchBall& b = matchball;
    const uint32_t end = endof(keeper);
    if (!plan_ownhalf(end, b.position.z))
        return 0;
    PitchPoint at{};
    int32_t dt = 0;
    if (plan_ticksahead(b.path.woodworkTick) >= 0 && bpath_sample(b.path.woodworkTick, &at, &dt, nullptr) &&
        plan_ownhalf(end, at.z) && plan_infrontofgoal(&at))
        return 1;
    const bool toward = end == 1 ? b.velocity.z >= 1 : b.velocity.z < 0;
    if (plan_ticksahead(b.path.outTick) >= 0 && bpath_sample(b.path.outTick, &at, &dt, nullptr)) {
        if (!plan_ownhalf(end, at.z)) {
            if (!toward)
                return 0;
        } else if (plan_infrontofgoal(&at)) {
            return 1;
        } else if (!toward) {
            return 0;
        }
    } else if (!toward) {
        return 0;
    }
    // Neither due in the goal area nor in it now means no threat, however well the ball is aimed.
    if (plan_ticksahead(b.path.goalAreaTick) < 0 && !pitch_ingoalarea((int)end, &b.position))
        return 0;
    const PitchPoint& c = pitchgeom.goalCentre[end];
    const FixedPoint centre{c.x * FX_ONE, 0, c.z * FX_ONE};
    FixedPoint meet{};
    // Uses the present ground velocity alone, so any bend in the path is not seen here.
    if (!fx_lineintersect(&b.positionFx, b.velocity.x, b.velocity.z, &centre, FX_ONE, 0, &meet))
        return 0;
    // The goal is taken 80 wider on each side: with a half width of 100, a meeting at 180 counts
    // and one at 181 does not.
    return fx_abs(meet.x >> 16) <= pitchgeom.goalHalfWidth + 80;
}

// Gives the point and the ticks left until the ball crosses the keeper's plane. A newly found
// crossing is stored but the call still returns 0; a later call for the same path generation
// answers from the record. Only a keeper in PST_KEEPERPENALTY gets it at once.
int plan_saveplane(PlayerRecord* keeper, PitchPoint* point, int32_t* ticks)
{
    MatchBall& b = matchball;
    KeeperPlan* plan = plan_forplayer(keeper);
    const uint32_t end = endof(keeper);
    auto& c = plan->plane;
    // The record holds an absolute tick, so the ticks handed back shrink from call to call. A new
    // path generation, a set diveRetry or a ball no longer heading for goal forces a fresh search,
    // unless the keeper himself is the dribbler.
    if (b.dribbler == keeper ||
        (c.generation == b.pathGeneration && !plan->diveRetry && plan_headingforgoal(keeper))) {
        *point = c.point;
        *ticks = (int32_t)(c.meetTick - tick());
        return (int)c.found;
    }
    const SteeringBlock& s = keeper->steer;
    const FixedPoint k{s.x * FX_ONE, 0, s.z * FX_ONE};
    Angle a = s.ballAngle;
    // With the keeper right on the ball there is no direction between them, so a fixed angle for
    // his end is used.
    if (s.x == b.position.x && s.z == b.position.z)
        a = end == 1 ? 512 : 0;
    PolarVector step;
    // The plane stands up to 16 in front of the keeper but never beyond the ball: at a distance of
    // 10 the step is 10.
    fx_polar((s.ballDist < 16 ? s.ballDist : 16) * FX_ONE, a, &step);
    const FixedPoint origin{k.x + step.x, 0, k.z + step.z};
    FixedPoint normal{fixsin(a), 0, fixcos(a)};
    const PitchPoint& gc = pitchgeom.goalCentre[end];
    const FixedPoint centre{gc.x * FX_ONE, 0, gc.z * FX_ONE};
    FixedPoint meet{};
    // The direction passed in lies along the plane on the ground, so this is where a parallel line
    // through the keeper meets his goal line.
    if (fx_lineintersect(&k, fixcos(a), -fixsin(a), &centre, FX_ONE, 0, &meet)) {
        const int32_t ix = meet.x >> 16;
        if (fx_abs(ix) <= pitchgeom.goalHalfWidth + 32) {
            // That line would cut the goal mouth, so the plane is turned to run toward a point 32
            // outside a post. With a half width of 100 and the keeper at x 20, a meeting at 50
            // picks 132, while one at 10, between the centre and the keeper, picks -132.
            int32_t e = pitchgeom.goalHalfWidth + 32;
            if (ix <= 0)
                e = -e;
            if ((ix >= 0 && ix <= s.x) || (ix <= 0 && ix >= s.x))
                e = -e;
            // This is the line from the keeper to that point turned by a right angle, which makes
            // it the plane's normal.
            const FixedPoint across{(pitchgeom.goalLine[end] - s.z) * FX_ONE, 0, (s.x - e) * FX_ONE};
            fx_normalize3(&across, &normal);
        }
    }
    FixedPoint cross{};
    int32_t t = 0, side = 0;
    uint32_t flags = 0;
    // A crossing that comes after a hit on the woodwork is useless, since the ball will have
    // changed course by then.
    if (plan_setplane(&origin, &normal) && plan_nextplanecross(&cross, &t, &flags, &side) &&
        (t < 1 || !plan_woodworkbefore(t))) {
        c.generation = b.pathGeneration;
        c.meetTick = tick() + (uint32_t)t;
        c.point = whole(cross);
        c.found = 1;
        plan->diveRetry = 0;
        if (keeper->state != PST_KEEPERPENALTY)
            return 0;
        *point = c.point;
        *ticks = t;
        return 1;
    }
    // For a still ball the empty result is stored as well. While the ball moves nothing is stored,
    // and the next call searches again.
    if (plan_ballstill()) {
        c.generation = b.pathGeneration;
        c.found = 0;
        plan->diveRetry = 0;
    }
    return 0;
}

// ---- the save choice

uint8_t plan_reactiondelay(PlayerRecord* keeper)
{
    const MatchBall& b = matchball;
    const PlayerRatings* r = keeper->ratings;
    // Better ratings shorten the wait: the table gives 1 to 10, so d starts between 12 and 3.
    // Without ratings entry 10 is used, which is 6 and gives 7.
    int32_t d = 13 - ReactionTable[r ? (r->shootingRange + r->skills[3]) / 2 % 20 : 10];
    const TeamRecord* opp = keeper->team ? keeper->team->opponent : nullptr;
    const PlayerRecord* kicker = opp ? b.lastKickerOfTeam[opp->index & 1] : nullptr;
    if (kicker) {
        int32_t range = ShotRange[kicker->ratings ? kicker->ratings->shootingRange % 20 : 10];
        // The opponents' last kicker can lengthen the wait, by less than his own range entry.
        if (range > 0)
            d += (rnd_match() + 1) % range;
    }
    // Far shots stretch the wait: beyond 960 it is tripled at level 0 and doubled at the others.
    // Only level 1 also gains from nearness, losing a quarter below 480.
    const int32_t dist = fx_octdist(b.position.x - keeper->steer.x, b.position.z - keeper->steer.z);
    const uint32_t level = keeper->team ? keeper->team->aiLevel[1] : 0;
    if (level == 0) {
        if (dist > 960)
            d *= 3;
    } else if (level == 1) {
        if (dist >= 961)
            d *= 2;
        else if (dist < 480)
            d -= d / 4;
    } else if (dist > 960) {
        d *= 2;
    }
    if (d < 0)
        return 0;
    int32_t e = 10000;
    for (uint16_t t : {b.path.woodworkTick, b.path.outTick}) {
        int32_t a = plan_ticksahead(t);
        if (a >= 0 && a < e)
            e = a;
    }
    // The wait must end 8 ticks before the ball hits the woodwork or goes out, and is at most 20.
    // An exit 15 ticks ahead gives a cap of 7; with neither event ahead the cap is 20.
    int32_t cap = e - 8 < 0 ? 0 : e - 8 > 20 ? 20 : e - 8;
    d = d < cap ? d : cap;
    if (d < 1 || fx_abs(b.velocity.z) < 8 * FX_ONE)
        return 0;
    const int32_t v = (rnd_match() + 1) % (d + 1);
    // The level's extra comes after the cap, so the result can pass it: with d at 7, level 2 gives
    // at most 12.
    return (uint8_t)(level == 0 ? v : level == 1 ? v + 2 : v + 5);
}

namespace {

bool catchkind(const KeeperMove& r) { return r.kind == 1 || r.kind == 3 || r.kind == 4; }

// What a record costs the keeper to reach the crossing: the approach
// point, and whether it can be considered at all.
struct Trial {
    PitchPoint approach;
    // cost is the distance to the approach point that the keeper cannot cover in time, base adds
    // the detour and the turn, and score adds the record's own run. Lower is better.
    int32_t cost, base, score;
};

// Prices one save record: how far the keeper falls short of its approach point, how roundabout
// that point is and how much he must turn.
Trial costof(PlayerRecord* k, const KeeperMove& r, int motion, const PitchPoint* p, int32_t ticks,
             const FixedPoint& v, uint8_t delay)
{
    Trial tr{};
    const PitchPoint* at = loco_pos(&k->steer);
    plan_approachpoint(k, motion, p, v.x, v.z, nullptr, &tr.approach);
    int32_t reach = 0;
    const Angle toA = angleto(at, &tr.approach);
    if (!samespot(at, &tr.approach)) {
        // Ticks left for running once the wait and the move's frames up to contact are taken off:
        // 30 ticks with a delay of 6 and contact at frame 10 leave 14.
        int32_t t = ticks - delay - r.framesToContact;
        reach = loco_reachdist(&k->steer, k->steer.sprintSpeed, toA, t < 0 ? 0 : t, 1, 0);
        // Such a record is charged 32 of reach, though only if the keeper has to move at all.
        if (r.noPresetSide)
            reach -= 32;
        int32_t c = exactdist(at, &tr.approach) - reach;
        tr.cost = c < 0 ? 0 : c;
    }
    // Counts only if the approach point lies farther from the crossing than the keeper does now.
    int32_t gap = exactdist(&tr.approach, p) - exactdist(at, p);
    gap = gap < 0 ? 0 : gap;
    int32_t turn = 0;
    if (tr.cost != 0 && !samespot(at, p)) {
        PitchPoint rp{};
        // Where the run really ends; the turn compares the view of the crossing from there with
        // the view from the approach point.
        fx_projectfrom(at, reach, toA, &rp);
        if (!samespot(&rp, &tr.approach))
            turn = fold(angleto(&tr.approach, p) - angleto(&rp, p));
    }
    // A gap of 20, a turn of 4 and a cost of 6 give a base of 10 + 12 + 6 = 28. A run of 40 then
    // adds 20 + 10, for a score of 58.
    tr.base = gap / 2 + 3 * turn + tr.cost;
    tr.score = tr.base + r.runDistance / 2 + r.runDistance / 4;
    return tr;
}

// A negative d means no side was chosen. Digits of the middle column match any record whose first
// code is in that column, so 2 accepts 2, 5 or 8; other digits must equal one of the two codes.
bool presetallows(int32_t d, const KeeperMove& r)
{
    if (d < 0)
        return true;
    return (d % 3 == 2 && r.sideCodeA % 3 == 2) || d == r.sideCodeA || d == r.sideCodeB;
}

}  // namespace

// Makes up to ten passes over the records, each allowing a larger error in height, and returns the
// best of the first pass that accepts one. A better height therefore beats a better score. Returns
// -1 when no record fits even in the last pass.
int plan_pickdive(PlayerRecord* keeper, const PitchPoint* p, int32_t ticks)
{
    KeeperPlan* plan = plan_forplayer(keeper);
    const int side = plan_sideof(keeper, p);
    // Kept for plan_divetest, which must pick the same mirrored sequence.
    plan->mirrorSide = (uint32_t)side;
    uint8_t delay = plan_reactiondelay(keeper);
    bool predicted = false;
    const FixedPoint v = velocityat(ticks, &predicted);
    // Without the use of his hands, or for a crossing outside his box, only noHands records are
    // tried; with them, only the others.
    const bool hands = !plan_handlingbarred(keeper) && inownbox(keeper, p);
    if (!hands)
        delay = 0;
    plan->sideDelay = delay;
    // The speed allowed grows with the time left: at 20 ticks it is 28 per tick.
    const bool slowish = !predicted || fx_octdist(v.x, v.z) <= (ticks / 2 + 18) * FX_ONE;
    const bool dead = fx_abs(v.x >> 16) + fx_abs(v.y >> 16) + fx_abs(v.z >> 16) < 5;
    for (int k = 1; k <= 10; k++) {
        const KeeperMove* best = nullptr;
        int32_t bestScore = 0x7FFFFFFF, bestBase = 0x7FFFFFFF, bestCost = 0x7FFFFFFF;
        bool bestCatch = true;
        for (const KeeperMove& r : keepersaves) {
            if (r.stateId == 538 || (r.noHands != 0) != !hands)
                continue;
            // The margin is 24 in the first pass and 96 in the tenth.
            if (fx_abs((int32_t)r.contactHeight - p->y) > 8 * k + 16)
                continue;
            if (r.noPresetSide && (r.framesToContact > ticks || !slowish))
                continue;
            const bool isCatch = catchkind(r);
            // Catches are passed over once a record of another kind can be reached in full, and
            // for a ball that hardly moves.
            if (isCatch && ((best && !bestCatch && bestCost == 0) || dead))
                continue;
            if (!presetallows(plan->presetSide, r))
                continue;
            const int motion = (int)(side == 1 ? r.sequenceA : r.sequenceB);
            const Trial tr = costof(keeper, r, motion, p, ticks, v, delay);
            if (!isCatch) {
                // For a record that is not a catch, the marked point must lie in the keeper's box
                // or his own goal.
                PitchPoint mark{};
                if (plan_markpoint(motion, &tr.approach, p, 0, 0, &mark) && !inownbox(keeper, &mark) &&
                    !inowngoal(keeper, &mark))
                    continue;
            }
            bool take;
            // A record that is not a catch and has a base of 0 beats any catch whatever the
            // scores. bestCatch starts true, so this also works for the first record.
            if (!isCatch && tr.base == 0 && bestCatch)
                take = true;
            else
                take = tr.score < bestScore && !(isCatch && best && !bestCatch && bestBase == 0);
            if (take) {
                best = &r;
                bestScore = tr.score;
                bestBase = tr.base;
                bestCost = tr.cost;
                bestCatch = isCatch;
            }
        }
        if (best) {
            // Passes on the ticks left before the move has to start.
            match_addslice(ticks - best->framesToContact);
            return (int)best->stateId;
        }
    }
    return -1;
}

// Runs the save plane and the dive choice behind checks on the keeper's place and the ball. state
// may be written even when the answer is 0, so callers must look at the result first.
int plan_choosesave(PlayerRecord* keeper, uint32_t* state)
{
    const MatchBall& b = matchball;
    KeeperPlan* plan = plan_forplayer(keeper);
    // A chosen side keeps the save alive even for a ball that is going out.
    if (b.owner || (plan->presetSide == -1 && plan_ballgoingout(keeper)))
        return 0;
    if (!inownbox(keeper, loco_pos(&keeper->steer)))
        return 0;
    PitchPoint p{};
    int32_t t = 0;
    if (!plan_saveplane(keeper, &p, &t))
        return 0;
    const bool barred = plan_handlingbarred(keeper);
    // A crossing this high and more than 48 off the goal line is refused for now. diveRetry makes
    // plan_saveplane search again instead of giving the same stored point.
    if (fx_abs(p.z - pitchgeom.goalLine[endof(keeper)]) > 48 && p.y > (barred ? 142 : 170)) {
        plan->diveRetry = 1;
        return 0;
    }
    if (!inownbox(keeper, &p) && !inowngoal(keeper, &p))
        return 0;
    const int s = plan_pickdive(keeper, &p, t);
    *state = (uint32_t)s;
    if (s < 0)
        return 0;
    // The block test applies only to a keeper who may use his hands; if a block is possible it
    // takes precedence over the save.
    if (barred)
        return 1;
    int32_t ticks = 0, spare = 0, seq = 0;
    PitchPoint ball{}, approach{};
    return !plan_blocktest(keeper, &ticks, &ball, &spare, &approach, &seq);
}

// Times the save already chosen; run it after plan_pickdive, whose mirrorSide it reads. The
// outputs are filled only when it returns 1, and spare is negative once the move should already
// have begun.
int plan_divetest(PlayerRecord* keeper, uint32_t state, PitchPoint* approach, int32_t* spare, PitchPoint* ball)
{
    const KeeperPlan* plan = plan_forplayer(keeper);
    PitchPoint p{};
    int32_t t = 0;
    if (state < PLAN_FIRSTSAVE || state > PLAN_LASTSAVE || !plan_saveplane(keeper, &p, &t))
        return 0;
    int32_t bt = 0, bs = 0, bseq = 0;
    PitchPoint bp{}, ba{};
    if (plan_blocktest(keeper, &bt, &bp, &bs, &ba, &bseq))
        return 0;
    // The range check above keeps this index inside keepersaves.
    const KeeperMove& r = keepersaves[state - PLAN_FIRSTSAVE];
    const int32_t d = plan->presetSide;
    // A preset side overrides the stored one: digits 3, 6 and 9 take sequence A and the rest B, so
    // 6 gives 5 % 3 = 2 and A.
    const bool useA = d != -1 ? (d - 1) % 3 == 2 : plan->mirrorSide != 0;
    const int motion = (int)(useA ? r.sequenceA : r.sequenceB);
    match_addslice(t - r.framesToContact);
    const FixedPoint v = velocityat(t, nullptr);
    plan_approachpoint(keeper, motion, &p, v.x, v.z, nullptr, approach);
    *spare = t - r.framesToContact;
    *ball = p;
    return 1;
}

// ---- sides and manual control

int plan_presetside(PlayerRecord* keeper)
{
    const ControllerRecord* c = keeper->controller;
    KeeperPlan* plan = plan_forplayer(keeper);
    if (!c)
        return (rnd_match() + 1) % 9 + 1;
    if (!(c->command & 0x70))
        return plan->presetSide;
    int digit;
    if (c->analogue) {
        int32_t sx = c->stickX, sz = c->stickZ;
        // Both axes are turned round in the half of negative z, so a digit means the same to the
        // keeper at either end.
        if (keeper->steer.z < 0) {
            sx = -sx;
            sz = -sz;
        }
        // Deflections up to 40 count as centred. A stick at x 60 and z -50, not turned round,
        // gives row 2 and column 2, so digit 9.
        const int row = sz > 40 ? 0 : sz < -40 ? 2 : 1;
        const int column = sx > 40 ? 2 : sx < -40 ? 0 : 1;
        digit = column + 3 * row + 1;
    } else {
        // Code 0 is the centre; 1 to 8 go round the edge of the grid from the middle of its first
        // row.
        static const int Digits[9] = {5, 2, 3, 6, 9, 8, 7, 4, 1};
        // The code may come from another machine in a linked match.
        const int32_t code = c->padDirCode >= 0 && c->padDirCode < 9 ? c->padDirCode : 0;
        digit = Digits[code];
    }
    // The centre replaces a chosen side only on a fresh press, so letting the stick spring back
    // while holding the button does not lose the choice.
    if (digit != 5 || plan->presetSide == 5 || (c->pressed & 0x70))
        return digit;
    return plan->presetSide;
}

// Reduces a digit to its column: 1, 4 and 7 give 1; 2, 5 and 8 give 2; 3, 6 and 9 give 0.
int keeper_sideclass(int digit)
{
    // C's remainder keeps the dividend's sign: 0 and below all come out 1.
    const int m = (digit - 1) % 3;
    return m == 0 ? 1 : m == 1 ? 2 : m == 2 ? 0 : 1;
}

int plan_manualrush(PlayerRecord* player)
{
    const MatchBall& b = matchball;
    return b.owner && b.owner->team != player->team && matchstate.phase == PHASE_OPENPLAY &&
           plan_forplayer(player)->manualControl;
}

// Unlike plan_manualrush this also holds while nobody owns the ball.
int plan_manualactive(PlayerRecord* player)
{
    const MatchBall& b = matchball;
    return (!b.owner || b.owner->team != player->team) && matchstate.phase == PHASE_OPENPLAY &&
           plan_forplayer(player)->manualControl;
}

// Extends the player's present run in a straight line to where it enters the box he attacks.
// Returns 0 if he is inside already, stands still or would miss it; ticks is cut down to whole
// ticks.
int plan_boxentry(PlayerRecord* player, int32_t* ticks, PitchPoint* point)
{
    const PitchGeometry& g = pitchgeom;
    const SteeringBlock& s = player->steer;
    const int attacked = endof(player) ^ 1;
    if (pitch_inbox(attacked, loco_pos(&s)) || (!s.velX && !s.velZ))
        return 0;
    const int32_t dir = attacked == 1 ? 1 : -1;      // toward the attacked goal line
    const int32_t depth = g.halfLength - dir * s.z;  // from that goal line
    if (depth > g.boxDepth) {
        // Besides refusing runs away from the goal, this keeps velZ from being 0 in the division
        // below.
        if (sign(s.velZ) != dir)
            return 0;
        const Fixed t = fixdiv((depth - g.boxDepth) * FX_ONE, fx_abs(s.velZ));
        const int32_t x = s.x + (fixmul(t, s.velX) >> 16);
        if (fx_abs(x) > g.boxHalfWidth)
            return 0;
        *point = {x, 0, dir * g.boxLine};
        *ticks = t >> 16;
        return 1;
    }
    // Level with the box, he can only come in from the side, so he must be moving inward; that
    // also rules out a velX of 0.
    if (fx_abs(s.x) <= g.boxHalfWidth || sign(s.velX) != -sign(s.x))
        return 0;
    const Fixed t = fixdiv((fx_abs(s.x) - g.boxHalfWidth) * FX_ONE, fx_abs(s.velX));
    const int32_t z = s.z + (fixmul(t, s.velZ) >> 16);
    // The side line is crossed at the box only between its front edge and the goal line, at the
    // attacked end.
    if (fx_abs(z) < g.halfLength - g.boxDepth || fx_abs(z) > g.halfLength || sign(z) != dir)
        return 0;
    *point = {s.x < 0 ? -g.boxHalfWidth : g.boxHalfWidth, 0, z};
    *ticks = t >> 16;
    return 1;
}

// Checks phase and heights first, then where the meeting point lies before goal, and last whether
// the player gets there in time.
int plan_canvolley(PlayerRecord* player, const PitchPoint* p, int32_t ticks)
{
    const MatchBall& b = matchball;
    const PitchGeometry& g = pitchgeom;
    // A ball that is low now may still qualify through its coming bounce, so the greater of the
    // two heights is tested.
    if (matchstate.phase != PHASE_OPENPLAY || b.lastKicker == player ||
        (b.position.y > b.bounceHeight ? b.position.y : b.bounceHeight) < 76)
        return 0;
    if (p->y < 76 || p->y > 114)
        return 0;
    // In the half the player attacks.
    if (plan_ownhalf(endof(player), p->z) || fx_abs(p->x) > g.widthQuarter || fx_abs(p->z) < g.boxLine ||
        fx_abs(p->z) > g.halfLength)
        return 0;
    const SteeringBlock& s = player->steer;
    const int32_t dx = p->x - s.x, dz = p->z - s.z;
    // The meeting point may not lie behind him as he faces the goal.
    if ((p->z > 0 && dz < 0) || (p->z < 0 && dz > 0))
        return 0;
    // For a run with much sideways movement, such as dx 10 and dz 25, the point must be outside
    // the posts and the run must go inward.
    if (fx_abs(dz) < 3 * fx_abs(dx)) {
        if (fx_abs(p->x) < g.goalHalfWidth || (p->x > 0 && dx > 0) || (p->x < 0 && dx < 0))
            return 0;
    }
    // For a mostly forward run the allowed width narrows toward the goal: 80 from the goal line,
    // the point may be 20 outside a post.
    if (fx_abs(dz) > fx_abs(dx) && fx_abs(p->x) > (g.halfLength - fx_abs(p->z)) / 4 + g.goalHalfWidth)
        return 0;
    // Assumes the player covers 7 per tick, so 10 ticks reach 70.
    const bool ok = fx_octdist(dx, dz) <= 7 * ticks;
    const PitchPoint& hc = b.highCrossPoint;
    const int32_t toCross = fx_octdist(hc.x - s.x, hc.z - s.z);
    // If he already stands within 32 of the high cross point, nearer to it than to p, and the
    // cross is more than 60 ticks away, he is not sent off to volley.
    if (toCross <= 32 && toCross < fx_octdist(dx, dz) && b.highCrossTick - b.ticksSinceLaunch > 60)
        return 0;
    return ok;
}
