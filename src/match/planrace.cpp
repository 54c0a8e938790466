// Interception planning: the come-out and block searches that race the
// keeper against an opponent for a ball through on goal, the high-ball and
// gather tests on a dropping ball, and the smother at an attacker's feet.
#include "match/plan.h"

#include "match/ball.h"
#include "match/bpath.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/pstonball.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"

// Rows are also working storage: plan_scanmoves rewrites their measurements, flags and approach on
// each scan, so they cannot be const and a result must be copied out before the next scan. Their
// order is a preference, since the first usable row wins.
ComeOutRow BlockMoveRows[2] = {{193, 320, 16000, 16, 1, 1, 0, 0, 0, 0, 0, 0, 0, {}},
                               {216, 160, 640, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0, {}}};
ComeOutRow ComeOutMoveRows[4] = {{193, 320, 16000, 16, 1, 1, 0, 0, 0, 0, 0, 0, 0, {}},
                                 {216, 0, 480, 32, 1, 0, 0, 0, 0, 0, 0, 0, 0, {}},
                                 {6, 32, 16000, 32, 0, 1, 0, 0, 0, 0, 0, 0, 0, {}},
                                 {5, 32, 16000, 32, 0, 1, 0, 0, 0, 0, 0, 0, 0, {}}};

namespace {

constexpr int32_t SCAN_STEP = 5, SCAN_LAST = 960;
// Samples of the ball at or above this height are passed over before a move is tried.
constexpr int32_t SCAN_HEIGHT = 142;
// Ticks that must pass after lastEval before the block or come-out search runs again.
constexpr int32_t REEVALUATE = 20;

// Unsigned on purpose: stored ticks are compared by subtraction, and a tick already past wraps to
// a huge number instead of a small one.
uint32_t tick() { return (uint32_t)matchclock.totalTicks; }

uint32_t endof(const PlayerRecord* p) { return p->team ? p->team->end : 0; }

bool samespot(const PitchPoint* a, const PitchPoint* b) { return a->x == b->x && a->z == b->z; }

Angle angleto(const PitchPoint* from, const PitchPoint* to)
{
    PointDelta d{};
    return samespot(from, to) ? 0 : fx_diffangle(from, to, &d);
}

int32_t octdist(const PitchPoint* a, const PitchPoint* b) { return fx_octdist(b->x - a->x, b->z - a->z); }

// plan_scanmoves compares this distance with what a player can cover; the coarser gates use
// octdist.
int32_t exactdist(const PitchPoint* a, const PitchPoint* b)
{
    PointDelta d{};
    return fx_vecdist(a, b, &d);
}

bool inownbox(const PlayerRecord* k, const PitchPoint* p) { return pitch_inbox((int)endof(k), p) != 0; }

// Drops the 16 fraction bits, rounding towards minus infinity, so -0.5 becomes -1.
PitchPoint whole(const FixedPoint& p) { return {p.x >> 16, p.y >> 16, p.z >> 16}; }

// The attacker can get within 800 of a low ball point: the block's race.
bool attackerwins(PlayerRecord* a, const PitchPoint* p, int32_t ticks)
{
    // No attacker means no race. plan_blocktest then fails, as it wants an opponent to block,
    // while plan_comeouttest carries on and may claim the ball.
    if (!a)
        return false;
    const PitchPoint* at = loco_pos(&a->steer);
    const int32_t d = octdist(at, p);
    // With the ball point 1000 away, an attacker who can cover 200 in the given ticks already
    // passes.
    return loco_reachdist(&a->steer, a->steer.sprintSpeed, angleto(at, p), ticks, 1, 1) >= d - 800 && p->y <= 32;
}

// The keeper's root at the motion's second mark lies in the box (true when
// it cannot be worked out and `needed` is false).
bool markinbox(PlayerRecord* k, int sequence, const PitchPoint* from, const PitchPoint* to, bool needed,
               bool orGoal)
{
    PitchPoint mark{};
    if (!plan_markpoint(sequence, from, to, 0, 0, &mark))
        return !needed;
    // `orGoal` widens the accepted area to the inside of the keeper's own goal, which only the
    // smother asks for.
    return inownbox(k, &mark) || (orGoal && plan_ownhalf(endof(k), mark.z) && pitch_ingoal((int)endof(k), &mark));
}

}  // namespace

// Normally the team's ballPlayer. A team-mate who was the previous owner replaces him while still
// within 80 of the ball and nearer to it. The replacement is not made when ballPlayer is also the
// team's support. Returns null without a team or a ballPlayer.
PlayerRecord* plan_attacker(const TeamRecord* team)
{
    if (!team)
        return nullptr;
    PlayerRecord* a = team->ballPlayer;
    PlayerRecord* prev = matchball.prevOwner;
    if (a && a != team->support && prev && prev != a && prev->team == a->team && prev->steer.ballDist < 80 &&
        prev->steer.ballDist < a->steer.ballDist)
        return prev;
    return a;
}

// Walks the predicted ball path in 5-tick steps and returns the earliest sample where some row
// works: the other player cannot get there first, the ball is at contact height, and the keeper
// can reach the start spot in time. Rows are tried in order at each sample. Outputs are written
// only on success.
int plan_scanmoves(PlayerRecord* keeper, PlayerRecord* other, ComeOutRow* rows, int count, int32_t* ticks,
                   PitchPoint* ball, int32_t* spare, PitchPoint* approach, int32_t* sequence)
{
    for (int i = 0; i < count; i++) {
        ComeOutRow& r = rows[i];
        r.dead = 0;
        int32_t dist = 0, dir = 0;
        // Measured once here because the motion does not change along the path. One row without a
        // contact mark makes the whole scan return 0.
        const int frames = seq_measure(r.sequence, 0, SEQ_CONTACT, 0, 0, &dist, &dir);
        if (frames < 0)
            return 0;
        r.frames = frames;
        r.runDistance = dist;
        r.runDirection = dir;
        r.startFacing = seq_facingat(r.sequence, 0);
        r.contactHeight = seq_contactheight(r.sequence, SEQ_CONTACT);
    }
    const PitchPoint* kat = loco_pos(&keeper->steer);
    for (int32_t t = SCAN_STEP; t <= SCAN_LAST; t += SCAN_STEP) {
        PitchPoint p{};
        if (bpath_pos(t, 0, &p) != 2)
            return 0;
        // Too high now, but the ball may drop later, so the sample is skipped without ruling out a
        // row.
        if (p.y >= SCAN_HEIGHT)
            continue;
        FixedPoint v{};
        if (bpath_vel(t, 0, &v) != 2)
            return 0;
        bool alive = false;
        for (int i = 0; i < count; i++) {
            ComeOutRow& r = rows[i];
            r.usable = 0;
            if (r.dead)
                continue;
            alive = true;
            // Contact comes r.frames into the motion, so an earlier meeting is impossible. The row
            // stays alive for later samples.
            if (t < r.frames)
                continue;
            r.usable = 1;
            // The keeper can be passed as his own rival when he is his team's ballPlayer; he does
            // not race himself.
            if (other && other != keeper) {
                const PitchPoint* oat = loco_pos(&other->steer);
                const int32_t reach =
                    loco_reachdist(&other->steer, other->steer.sprintSpeed, angleto(oat, &p), t, 1, 1);
                const int32_t d = exactdist(oat, &p);
                // The rival is too close to this point, and the row is dropped for the rest of the
                // scan. With distance 500, reach 300 and an inner margin of 250, 500 is below 550
                // and the row dies.
                if (d < reach + r.innerMargin) {
                    r.dead = 1;
                    r.usable = 0;
                    continue;
                }
                // A rival well beyond the outer margin makes the row unusable at this sample only;
                // unlike the inner test it may pass later.
                if (d > reach + r.outerMargin)
                    r.usable = 0;
            }
            if (r.apexTest) {
                Fixed apex = 0;
                if (bpath_vertical(t, 0, &apex) != 2) {
                    r.dead = 1;
                    r.usable = 0;
                    continue;
                }
                if ((apex >> 16) >= r.apexLimit)
                    r.usable = 0;
            }
            if (!r.usable)
                continue;
            // The ball must be within 24 of the height at which the motion makes contact.
            if (fx_abs(p.y - r.contactHeight) >= 25) {
                r.usable = 0;
                continue;
            }
            // A row with againstMotion gets no `from`, so the run is laid out from the ball's
            // velocity; otherwise the start spot lies on the keeper's side of the ball.
            plan_approachfrom(keeper, r.runDistance, r.runDirection, r.startFacing, &p, v.x, v.z,
                              r.againstMotion ? nullptr : kat, &r.approach);
            // Only the time before the motion starts is available for running: a meeting at tick
            // 60 with 20 frames to contact leaves 40.
            const int32_t reach = loco_reachdist(&keeper->steer, keeper->steer.sprintSpeed,
                                                 angleto(kat, &r.approach), t - r.frames, 1, 1);
            r.usable = exactdist(kat, &r.approach) <= reach;
        }
        for (int i = 0; i < count; i++) {
            const ComeOutRow& r = rows[i];
            if (!r.usable)
                continue;
            *ticks = t;
            *ball = p;
            *spare = t - r.frames;
            *approach = r.approach;
            *sequence = r.sequence;
            return 1;
        }
        // Dead rows do not come back, so later samples could not succeed.
        if (!alive)
            return 0;
    }
    return 0;
}

// When the keeper already owns the ball this returns 1 with the outputs untouched, so callers must
// rule that out first; both tests below give up on an owned ball. Outputs may have been written
// even when 0 comes back, because the pitch checks follow the scan.
int plan_racemoves(PlayerRecord* keeper, PlayerRecord* other, ComeOutRow* rows, int count, int32_t* ticks,
                   PitchPoint* ball, int32_t* spare, PitchPoint* approach, int32_t* sequence)
{
    const MatchBall& b = matchball;
    if (b.owner == keeper)
        return 1;
    if (b.owner)
        return 0;
    return plan_scanmoves(keeper, other, rows, count, ticks, ball, spare, approach, sequence) &&
           pitch_onpitch(ball) && pitch_onpitch(approach);
}

// Looks for a meeting in the box where an attacker threatens to arrive and the keeper can still
// get his motion in. A found meeting is cached against the ball's path generation and counted down
// on later calls.
int plan_blocktest(PlayerRecord* keeper, int32_t* ticks, PitchPoint* ball, int32_t* spare, PitchPoint* approach,
                   int32_t* sequence)
{
    MatchBall& b = matchball;
    KeeperPlan* plan = plan_forplayer(keeper);
    auto& c = plan->block;
    const uint32_t end = endof(keeper);
    // Besides returning 0, this shuts off the cached meeting until a full search succeeds again.
    auto fail = [plan]() {
        plan->blockFailed = 1;
        return 0;
    };
    if (b.owner || plan_ownhalf(end, keeper->steer.z) == 0 || (keeper->team && keeper->team->handlingBarred) ||
        plan->handlingSpent)
        return fail();
    PlayerRecord* attacker = keeper->team ? plan_attacker(keeper->team->opponent) : nullptr;
    // Times are stored as absolute ticks and handed out relative to now. Stored at tick 1000 with
    // 60 and 40, they read 45 and 25 at tick 1015.
    auto fromcache = [&]() {
        *ticks = (int32_t)(c.meetTick - tick());
        *ball = c.point;
        *spare = (int32_t)(c.startTick - tick());
        *approach = c.approach;
        *sequence = (int32_t)c.sequence;
    };
    // The meeting stands while the path is unchanged and the attacker is the same, or when it is 0
    // to 10 ticks away, too late to reconsider. A meeting one tick past wraps to a huge value and
    // fails the second half of that rule.
    if (c.generation == b.pathGeneration && !plan->blockFailed &&
        (c.meetTick - tick() <= 10 || attacker == c.attacker)) {
        fromcache();
        return 1;
    }
    if (tick() - c.lastEval < REEVALUATE)
        return 0;
    // The ball must land strictly on the keeper's side of halfway; z of 0 fails here, though the
    // come-out test lets it through.
    if (end == 1 ? b.landingPoint.z <= 0 : b.landingPoint.z >= 0)
        return fail();
    // The move has to beat the opponent and then the keeper's own team-mate. Both races write the
    // same outputs, so the meeting that goes forward is the one from the second.
    if (!plan_racemoves(keeper, attacker, BlockMoveRows, 2, ticks, ball, spare, approach, sequence) ||
        !plan_racemoves(keeper, plan_attacker(keeper->team), BlockMoveRows, 2, ticks, ball, spare, approach,
                        sequence))
        return fail();
    // Stamped only after both races succeed, so a search that found nothing is not held back by
    // REEVALUATE.
    c.lastEval = tick();
    // A keeper already blocking on this path keeps his stored meeting instead of being redirected
    // in mid-move, and skips the attacker, mark and woodwork tests.
    if (keeper->state == PLAN_BLOCK && c.generation == b.pathGeneration) {
        fromcache();
    } else {
        if (!attackerwins(attacker, ball, *ticks))
            return fail();
        // `needed` is true, so a motion whose end mark cannot be worked out is refused here.
        if (!markinbox(keeper, *sequence, approach, ball, true, false) || !inownbox(keeper, ball))
            return fail();
        if (plan_woodworkbefore(*ticks))
            return fail();
    }
    if (!inownbox(keeper, ball))
        return fail();
    c.generation = b.pathGeneration;
    c.meetTick = tick() + (uint32_t)*ticks;
    c.point = *ball;
    c.startTick = tick() + (uint32_t)*spare;
    c.approach = *approach;
    c.sequence = (uint32_t)*sequence;
    c.attacker = attacker;
    match_addslice(*spare);
    plan->blockFailed = 0;
    return 1;
}

// Decides whether the keeper should leave his line for the ball, giving a point and the ticks to
// it. There are two kinds of refusal: a plain 0 leaves his current roles alone, while forget()
// also strips them through plan_forget. The outputs are written only when 1 is returned.
int plan_comeouttest(PlayerRecord* keeper, PitchPoint* point, int32_t* ticks)
{
    MatchBall& b = matchball;
    KeeperPlan* plan = plan_forplayer(keeper);
    auto& c = plan->comeOut;
    TeamRecord* team = keeper->team;
    if (!team)
        return 0;
    const uint32_t end = team->end;
    const bool barred = plan_handlingbarred(keeper);
    // With a goal tick still ahead, a keeper who is not already the support, not barred and not
    // coming out does not start.
    if (plan_ticksahead(b.path.goalTick) >= 0 && team->support != keeper && !barred && keeper->state != PLAN_COMEOUT)
        return 0;
    auto forget = [keeper]() {
        plan_forget(keeper);
        return 0;
    };
    if (b.owner)
        return forget();
    PlayerRecord* attacker = plan_attacker(team->opponent);
    if (attacker && pst_prefer(keeper, attacker))
        return forget();
    // The ball must be on the ground already or have a roll tick still ahead of it.
    const bool rolling = b.position.y <= BALL_RADIUS && !b.velocity.y;
    if (!rolling && plan_ticksahead(b.path.rollTick) < 0)
        return 0;
    if (plan_ballgoingout(keeper))
        return forget();
    PlayerRecord* own = plan_attacker(team);
    // Another player holds the support role, or below a team-mate is within 96 of the ball, so the
    // keeper stays back without losing his roles.
    if (team->support && team->support != keeper)
        return 0;
    if (own && own->steer.ballDist < 96)
        return 0;
    auto fromcache = [&]() {
        int32_t t = (int32_t)(c.meetTick - tick());
        *point = c.point;
        // More than 15 ticks overdue, the stored point is abandoned for the ball itself, with 1
        // tick if the keeper is within 9 of it and 60 otherwise. Smaller delays go out as negative
        // ticks.
        if (t < -15) {
            *point = b.position;
            t = keeper->steer.ballDist <= 9 ? 1 : 60;
        }
        *ticks = t;
        return 1;
    };
    const bool current = c.generation == b.pathGeneration;
    if (current && (c.meetTick - tick() <= 10 || attacker == c.attacker))
        return fromcache();
    if (tick() - c.lastEval < REEVALUATE)
        return 0;
    if (end == 1 ? b.landingPoint.z < 0 : b.landingPoint.z > 0)
        return forget();
    // Once under way on the same path the keeper keeps his meeting, even if the attacker has
    // changed.
    if (keeper->state == PLAN_COMEOUT && current)
        return fromcache();
    int32_t t = 0, spare = 0, seq = 0;
    PitchPoint p{}, approach{};
    bool found;
    // Until he holds the support role the keeper must beat his own team-mate as well as the
    // opponent. Afterwards only the opponent is raced, so a team-mate drifting closer does not
    // call him back.
    if (team->support != keeper)
        found = plan_racemoves(keeper, attacker, ComeOutMoveRows, 4, &t, &p, &spare, &approach, &seq) &&
                plan_racemoves(keeper, own, ComeOutMoveRows, 4, &t, &p, &spare, &approach, &seq);
    else
        found = plan_scanmoves(keeper, attacker, ComeOutMoveRows, 4, &t, &p, &spare, &approach, &seq) &&
                pitch_onpitch(&p) && pitch_onpitch(&approach);
    // Stamped before the result is judged, so a failed search also waits out REEVALUATE.
    c.lastEval = tick();
    if (!found || !pitch_onpitch(&p) || (plan_ownhalf(end, p.z) && pitch_ingoal((int)end, &p)) ||
        plan_woodworkbefore(t))
        return forget();
    // If the ball and the motion's end mark are both in the box and the attacker gets close, these
    // are the conditions plan_blocktest looks for, so the come-out gives way. The check is skipped
    // when handling is barred and the ball is in the box.
    if (!(inownbox(keeper, &p) && barred)) {
        PitchPoint mark{};
        if (plan_markpoint(seq, &approach, &p, 0, 0, &mark) && inownbox(keeper, &mark) && inownbox(keeper, &p) &&
            attackerwins(attacker, &p, t))
            return forget();
    }
    c.generation = b.pathGeneration;
    c.point = p;
    c.meetTick = tick() + (uint32_t)t;
    c.attacker = attacker;
    match_addslice(spare);
    *point = p;
    *ticks = t;
    return 1;
}

namespace {

// A descending crossing of the contact height: 1 found, 0 none; `above`
// tells the caller the ball is at or above the height now.
int descending(const KeeperShortMove& r, PitchPoint* p, int32_t* t)
{
    FixedPoint at{};
    uint32_t flags = 0;
    // The scan height has to be set before a crossing is asked for. A row without a contact height
    // finds nothing.
    if (r.contactHeight == PLAN_NOHEIGHT || !plan_setheightscan((Fixed)r.contactHeight * FX_ONE) ||
        !plan_nextheightcross(&at, t, &flags))
        return 0;
    // A first crossing on the way up is no use; the next one is taken in its place.
    if (!(flags & BPS_NOTRISING) && !plan_nextheightcross(&at, t, &flags))
        return 0;
    *p = whole(at);
    return 1;
}

// The shared failure of the high-ball and gather tests: stored only for a
// ball that lies still (and no woodwork before the meeting).
bool storefailure(int32_t t) { return plan_ballstill() && !plan_woodworkbefore(t); }

}  // namespace

int plan_highballtest(PlayerRecord* keeper, uint32_t state, PitchPoint* approach, int32_t* spare,
                      PitchPoint* ball)
{
    // The state doubles as the index into both the move table and the cache, so it is limited to
    // their three entries.
    if (state < PLAN_FIRSTHIGH || state > PLAN_FIRSTHIGH + 2)
        return 0;
    MatchBall& b = matchball;
    KeeperPlan* plan = plan_forplayer(keeper);
    const KeeperShortMove& r = keeperhighballs[state - PLAN_FIRSTHIGH];
    auto& h = plan->highBall[state - PLAN_FIRSTHIGH];
    const uint32_t end = endof(keeper);
    // A pending retry marks the three entries stale together, and stays pending until one of the
    // tests stores a result.
    if (plan->highBallRetry)
        for (auto& c : plan->highBall)
            c.stale = 1;
    if (plan_ballgoingout(keeper) || b.owner)
        return 0;
    PlayerRecord* attacker = keeper->team ? plan_attacker(keeper->team->opponent) : nullptr;
    // A change of attacker matters only to saveKind 1, the kind whose test races him. For a keeper
    // who is the dribbler the stored entry is used even if stale. The outputs are filled from a
    // stored failure too, so the return value must be checked.
    if (b.dribbler == keeper ||
        (h.generation == b.pathGeneration && !h.stale && (attacker == h.attacker || r.saveKind != 1))) {
        *approach = h.approach;
        *spare = (int32_t)(h.startTick - tick());
        *ball = h.point;
        return (int)h.found;
    }
    PitchPoint p{};
    int32_t t = 0;
    // `t` is captured by reference and stays 0 until a crossing is found. A failure that is not
    // stored leaves the entry alone, so the next call works it out again.
    auto failure = [&]() {
        if (!storefailure(t))
            return 0;
        h.generation = b.pathGeneration;
        h.found = 0;
        h.stale = 0;
        plan->highBallRetry = 0;
        return 0;
    };
    const int32_t high = b.position.y > b.bounceHeight ? b.position.y : b.bounceHeight;
    // A move whose motion has no contact mark meets the ball at no height.
    if (!high || r.contactHeight == PLAN_NOHEIGHT || plan_handlingbarred(keeper) ||
        !plan_setheightscan((Fixed)r.contactHeight * FX_ONE))
        return failure();
    FixedPoint at{};
    uint32_t flags = 0;
    // A ball at or above the contact height now may still come down, so that case returns 0
    // without being remembered as a failure.
    if (!plan_nextheightcross(&at, &t, &flags))
        return b.position.y >= r.contactHeight ? 0 : failure();
    if (!(flags & BPS_NOTRISING) && !plan_nextheightcross(&at, &t, &flags))
        return 0;
    p = whole(at);
    const PitchPoint* kat = loco_pos(&keeper->steer);
    const PitchPoint& goal = pitchgeom.goalCentre[end];
    FixedPoint v{};
    if (bpath_vel(t, 1, &v) != 2)
        v = b.velocity;
    PitchPoint a1{};
    // One kind of move starts on the line from the goal centre to the ball, runDistance short of
    // it; the other meets the ball along its travel.
    if (r.approachFromGoal) {
        fx_projectback(&p, r.runDistance, angleto(&goal, &p), &a1);
        a1.y = 0;
    } else {
        plan_approachpoint(keeper, (int)r.sequence, &p, v.x, v.z, nullptr, &a1);
    }
    // The remainder is below 20, so the divisor 20 - skill is at least 1.
    const int skill = keeper->ratings ? keeper->ratings->skills[8] % 20 : 10;
    // A handicap in distance that varies from path to path but stays fixed within one, so repeated
    // calls agree. Skill 10 with generation 37 gives 96 + 48 * 7 = 432; skill 19 leaves a flat 96.
    const int32_t margin = 96 + 48 * (int32_t)(b.pathGeneration % (uint32_t)(20 - skill));
    // Standing on the spot counts as reached; otherwise the ground covered before the motion must
    // start has to exceed the distance by more than the margin.
    auto reaches = [&](const PitchPoint& a, Fixed speed) {
        return samespot(kat, &a) ||
               loco_reachdist(&keeper->steer, speed, angleto(kat, &a), t - r.framesToContact, 1, 1) - margin >
                   octdist(kat, &a);
    };
    PitchPoint chosen{};
    const int32_t vy = v.y >> 16, vxz = fx_abs(v.x >> 16) + fx_abs(v.z >> 16);
    if (reaches(a1, keeper->steer.runSpeed)) {
        chosen = a1;
    } else {
        PitchPoint a2{};
        // A second start spot, tried at sprint speed, is allowed only for a steep drop. Falling at
        // 30 with 10 of ground speed qualifies, since 30 exceeds 20.
        if (vy >= 0 || -vy <= 2 * vxz || r.approachFromGoal)
            return failure();
        // Zero velocity makes plan_approachfrom place the start on the goal side of the ball
        // instead of along its travel.
        plan_approachpoint(keeper, (int)r.sequence, &p, 0, 0, nullptr, &a2);
        if (!reaches(a2, keeper->steer.sprintSpeed))
            return failure();
        chosen = a2;
    }
    if (r.saveKind == 1) {
        const PitchPoint& place = b.placePoint;
        const bool q = pitch_ingoalarea((int)end, &p) && octdist(&place, &p) + 96 < octdist(&place, &goal) &&
                       fx_abs(place.x) > pitchgeom.boxHalfWidth && fx_abs(place.z) < pitchgeom.boxDepth;
        if (!q && attacker) {
            // Give up if the attacker is already under the ball or his sprint brings him within
            // 400 of it by the meeting.
            const PitchPoint* aat = loco_pos(&attacker->steer);
            if (samespot(aat, &p) || loco_reachdist(&attacker->steer, attacker->steer.sprintSpeed,
                                                    angleto(aat, &p), t, 1, 1) > octdist(aat, &p) - 400)
                return failure();
        }
    }
    // How far the start spot is from the keeper's own goal line; the row sets the limits on both
    // sides.
    const int32_t depth = fx_abs(pitchgeom.goalLine[end] - chosen.z);
    if (depth < r.depthMin || depth > r.depthMax || !inownbox(keeper, &p) ||
        (!r.checkMarkPoint && !markinbox(keeper, (int)r.sequence, &chosen, &p, false, false)) ||
        plan_woodworkbefore(t))
        return failure();
    h.approach = chosen;
    h.generation = b.pathGeneration;
    // The motion has to start framesToContact before the meeting, and that start is stored as an
    // absolute tick.
    h.startTick = tick() + (uint32_t)(t - r.framesToContact);
    h.point = p;
    h.found = 1;
    h.stale = 0;
    h.attacker = attacker;
    *approach = chosen;
    *spare = t - r.framesToContact;
    *ball = p;
    match_addslice(*spare);
    plan->highBallRetry = 0;
    return 1;
}

// Looks for a ball heading for goal that drops to gathering height in front of it. Unlike the
// high-ball cache, the stored answer depends on the path generation alone, not on an attacker.
int plan_gathertest(PlayerRecord* keeper, PitchPoint* ball, int32_t* ticks)
{
    MatchBall& b = matchball;
    KeeperPlan* plan = plan_forplayer(keeper);
    auto& c = plan->gather;
    const KeeperShortMove& r = keepergather;
    const uint32_t end = endof(keeper);
    if (c.generation == b.pathGeneration && !plan->gatherRetry) {
        *ball = c.point;
        *ticks = (int32_t)(c.meetTick - tick());
        return (int)c.found;
    }
    // These refusals are not stored, so they are looked at afresh on the next call.
    if (b.owner || plan_handlingbarred(keeper) || plan_ballgoingout(keeper))
        return 0;
    PitchPoint p{};
    int32_t t = 0;
    if (plan_headingforgoal(keeper) && descending(r, &p, &t)) {
        const PitchPoint& goal = pitchgeom.goalCentre[end];
        // The meeting must be no farther from the goal than the keeper is now, so he does not have
        // to come forward for it.
        if (plan_ownhalf(end, p.z) && plan_infrontofgoal(&p) &&
            octdist(&goal, &p) <= octdist(&goal, loco_pos(&keeper->steer)) && inownbox(keeper, &p) &&
            !plan_woodworkbefore(t)) {
            c.generation = b.pathGeneration;
            c.point = p;
            c.found = 1;
            c.meetTick = tick() + (uint32_t)t;
            match_addslice(t - r.framesToContact);
            plan->gatherRetry = 0;
            *ball = p;
            *ticks = t;
            return 1;
        }
    }
    // While the ball is moving a failure is not remembered, and the test runs again on the next
    // call.
    if (!storefailure(t))
        return 0;
    c.generation = b.pathGeneration;
    c.found = 0;
    plan->gatherRetry = 0;
    return 0;
}

// Decides afresh on each call whether to go down at the feet of an opponent on the ball. It stores
// nothing and returns 1 or 0.
int plan_smothertest(PlayerRecord* keeper)
{
    MatchBall& b = matchball;
    const KeeperPlan* plan = plan_forplayer(keeper);
    TeamRecord* team = keeper->team;
    if (!team || plan_handlingbarred(keeper))
        return 0;
    PlayerRecord* q = b.owner;
    if (!q) {
        q = b.prevOwner;
        // With the ball loose, its previous owner still counts if the path is at most 15 ticks old
        // and possessionTick is at least 3 ticks back.
        if (!q || tick() - b.path.baseTick > 15 || tick() - b.possessionTick < 3)
            return 0;
    }
    const PitchPoint* qat = loco_pos(&q->steer);
    if (octdist(&b.position, qat) > 96 || q->team == team)
        return 0;
    // In open play with manual control, an opponent on the ball is enough; the position tests
    // below are skipped.
    if (b.owner && matchstate.phase == PHASE_OPENPLAY && plan->manualControl)
        return 1;
    const uint32_t end = team->end;
    const PitchPoint* kat = loco_pos(&keeper->steer);
    if (!plan_ownhalf(end, q->steer.z) || !inownbox(keeper, kat))
        return 0;
    // The motion is chosen by the side the ball lies on; a ball on the keeper's own spot takes
    // sequenceA.
    const int motion = (int)(plan_sideof(keeper, &b.position) ? keepersmother.sequenceA : keepersmother.sequenceB);
    if (!markinbox(keeper, motion, kat, &b.position, true, true))
        return 0;
    const int32_t d = octdist(kat, qat);
    // The limit is wider once the smother is under way, so a small drift past 240 does not cancel
    // it.
    if (q->state == 768 && d > (keeper->state == PLAN_SMOTHER ? 480 : 240))
        return 0;
    const PitchPoint& goal = pitchgeom.goalCentre[end];
    const int skill = keeper->ratings ? keeper->ratings->skills[8] : 10;
    // Close to goal, or with the ball loose, no more is asked. Skill 10 puts that edge at 645.
    if (octdist(qat, &goal) < skill / 2 + 640 || !b.owner)
        return 1;
    OnBallStep step{};
    if (!pst_isthrough(q, &step))
        return 0;
    // An opponent standing exactly on the goal centre has no direction to it, so a fixed one for
    // that end is used.
    const Angle toGoal = samespot(qat, &goal) ? (end == 1 ? 0 : 512) : angleto(qat, &goal);
    // Farther out he must be through and moving within a quarter turn (256) of the line to goal.
    return fx_abs(fx_anglewrap(q->steer.moveDir - toGoal)) <= 256;
}
