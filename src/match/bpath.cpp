// The predicted ball path.
#include "match/bpath.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bphys.h"
#include "match/cmd.h"
#include "match/evt.h"
#include "match/flight.h"
#include "match/form.h"
#include "match/goal.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/plan.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"

namespace {

// Simulates the ball's flight ahead of time into a ring of samples, then moves the real ball by
// reading them back. bpath_rebuild restarts the prediction at the ball's position, bpath_generate
// and bpath_carry write after lastSlot, and bpath_advance reads at head and applies each sample's
// contacts to the ball. Ticks count from the last rebuild with tick 0 in slot 0, so a tick modulo
// BPATH_SLOTS finds its sample. freeSlots and validCount divide the ring between them. The query
// functions at the end look ahead without moving the ball, though some may generate samples.
constexpr Fixed REST_HEIGHT = 9 << 16;
constexpr Fixed GRAVITY_TICK = -12124;
constexpr Fixed HOP_SPEED = 2 << 16;
constexpr Fixed HOP_HEIGHT = 11 << 16;
constexpr int LIST_MAX = 12;
constexpr uint32_t NOHIT_FLAGS = BPS_POST | BPS_BAR | BPS_WALL | BPS_GOALPARTS;
constexpr int EFFECT_WOODWORK = 26;
constexpr int EFFECT_WALL = 42;
constexpr int EVT_WOODWORKSHOT = 17;
constexpr int OWNER_BOUNCE_REACH = 63;

int nextslot(int slot) { return slot + 1 >= BPATH_SLOTS ? 0 : slot + 1; }

Fixed fxabs(Fixed v) { return v < 0 ? fx_wrapneg(v) : v; }

// Keeps the absolute x and z values in step with the generated positions. Both generators call it
// after moving genPosition and before bphys_goalcollide.
void refreshabs(BallPath* path)
{
    path->genAbs[0] = fxabs(path->genPosition.x);
    path->genAbs[1] = fxabs(path->genPosition.z);
    path->genAbs[2] = fxabs(path->genPrevPosition.x);
    path->genAbs[3] = fxabs(path->genPrevPosition.z);
}

// The float state as read (already times 65536), truncated to Fixed.
// Field by field: a whole record built at once went through the stack and
// was read back wider than it was written, which stalls every step.
void floattofixed(FixedPoint* out, const float v[3])
{
    out->x = bphys_toint(v[0]);
    out->y = bphys_toint(v[1]);
    out->z = bphys_toint(v[2]);
}

// Zeroing the counts is enough to empty the lists; their old entries stay in place but are out of
// range.
void resetmarks(BallPath* p)
{
    for (uint16_t* t : {&p->xReverseTick, &p->zReverseTick, &p->firstBounceTick, &p->outTick, &p->goalTick,
                        &p->boardTick, &p->woodworkTick, &p->penAreaTick, &p->goalAreaTick, &p->rollTick})
        *t = BPATH_NOTICK;
    p->riseEndCount = p->landingCount = p->highCrossCount = p->headCrossCount = 0;
}

// Whether a generated tick's sample is still in the ring.
bool inring(const BallPath* p, int tick)
{
    // With S slots and S + 5 generated ticks, ticks 5 to S + 4 can be read; tick 4 has already
    // been overwritten.
    return tick >= 0 && tick != BPATH_NOTICK && tick < p->generatedTicks && p->generatedTicks - tick <= BPATH_SLOTS;
}

void setorient(BallSample& s, const Fixed q[4])
{
    s.qw = q[0];
    s.qx = q[1];
    s.qy = q[2];
    s.qz = q[3];
}

// Works because slots and generatedTicks move forward together from a rebuild. Check the tick with
// inring first, as an overwritten slot holds a later tick's sample.
const BallSample& sampleof(const BallPath* p, int tick) { return p->samples[(uint32_t)tick % BPATH_SLOTS]; }

// Shifts the list down so that entry 0 is the next event to come. An empty list is left alone.
void dropfirst(uint16_t* list, int16_t* count)
{
    if (*count <= 0)
        return;
    for (int i = 1; i < *count; i++)
        list[i - 1] = list[i];
    (*count)--;
}

// One tick of the advance; 1 when the tick read a sample.
void advanceone(MatchBall* ball, int i)
{
    BallPath* path = &ball->path;
    if (path->validCount == 0)
        bpath_generate(ball, path, BPATH_SLOTS);   // never read a slot not generated
    const BallSample& s = path->samples[path->head];

    ball->prevPositionFx = ball->positionFx;
    ball->prevPosition = {ball->prevPositionFx.x >> 16, ball->prevPositionFx.y >> 16, ball->prevPositionFx.z >> 16};
    ball->positionFx = {s.x, s.y, s.z};
    // The comparison is in whole units, so a height of 9.7 also snaps down to exactly 9, the
    // resting height of the centre.
    if ((ball->positionFx.y >> 16) <= 9)
        ball->positionFx.y = REST_HEIGHT;
    ball->position = {ball->positionFx.x >> 16, ball->positionFx.y >> 16, ball->positionFx.z >> 16};
    ball->orientation[0] = s.qw;
    ball->orientation[1] = s.qx;
    ball->orientation[2] = s.qy;
    ball->orientation[3] = s.qz;
    if (i < 6)
        ball->recentPositions[i] = ball->position;

    // The velocity is the distance really covered in this tick, after the height snap, and not the
    // flight's own speed.
    ball->velocity = {fx_wrapsub(ball->positionFx.x, ball->prevPositionFx.x),
                      fx_wrapsub(ball->positionFx.y, ball->prevPositionFx.y),
                      fx_wrapsub(ball->positionFx.z, ball->prevPositionFx.z)};
    ball->horizSpeed = fx_octdist(ball->velocity.x, ball->velocity.z);

    // Copied because a rebuild further down refills the ring and can overwrite the slot that s
    // refers to.
    uint32_t f = s.flags;
    // The keepers get their chance at the ball only on a tick without contact with the frame, a
    // wall or the goal parts.
    if (!(f & NOHIT_FLAGS))
        for (TeamRecord& t : matchteams) {
            PlayerRecord* keeper = team_goalkeeper(&t);
            if (keeper)
                plan_touchball(keeper);
        }
    ball->sampleFlags = f;

    // Out of play.
    if (f & (BPS_OUT | 0x200000 | 0x400000)) {
        if (matchstate.phase == PHASE_OPENPLAY || matchstate.phase == PHASE_FREEKICK ||
            matchclock.periodKind == PERIOD_SHOOTOUT) {
            matchteams[0].support = matchteams[1].support = nullptr;
            ball->flags = (ball->flags & ~BALL_CONTROLLED) | BALL_OUTOFPLAY;
            ball->exitPoint = ball->position;
            // Pushes the exit point one unit further from the halfway line; a z of 0 goes to -1.
            ball->exitPoint.z += ball->exitPoint.z >= 1 ? 1 : -1;
            if (path->goalTick != BPATH_NOTICK)
                ball->flags |= BALL_OUTAFTERGOAL;
            else if (!(ball->flags & BALL_OUTAFTERGOAL))
                msv_AEV_shotcomment();
        }
    } else if (ball->flags & BALL_OUTOFPLAY) {
        // The first sample without an out flag puts the ball back in play.
        ball->flags &= ~BALL_OUTOFPLAY;
    }

    // The frame or the net.
    if (f & BPS_GOALPARTS) {
        // Finds the lowest part bit, counting from bit 16: with 0x40000 as the lowest one set,
        // part is 3. The loop relies on BPS_GOALPARTS holding no bits below 16.
        int part = 1;
        while (!(f & (0x10000u << (part - 1))))
            part++;
        ball->goalPart = part;
        ball->dribbler = nullptr;
        ball_clearowner(ball->owner);
        // While this is nonzero, ball_update follows the predicted flight even if the carried flag
        // is set.
        ball->goalContact = f & BPS_INNET ? 2 : 1;
    } else {
        ball->goalPart = ball->goalContact = 0;
    }

    // A shot at the woodwork counts as a shot.
    if ((f & (BPS_POST | BPS_BAR)) && !bpath_goalinwindow(ball) && matchclock.periodKind != PERIOD_SHOOTOUT) {
        // The half the ball is in tells which team defends there. The shot counts only for a free
        // ball last kicked by the other team, and not when a goal is already predicted in the
        // window.
        uint32_t half = ball->position.z < 1 ? 0 : 1;
        int defending = matchteams[0].end == half ? 0 : 1;
        PlayerRecord* k = ball->lastKicker;
        if (!ball->owner && k && team_indexof(k) != defending && !(f & BPS_WALL)) {
            matchlog.teams[team_indexof(k)].stats.shots++;
            if (k->ratings)
                k->ratings->shots++;
        }
    }
    if (f & (BPS_POST | BPS_BAR)) {
        if (f & BPS_POST)
            msv_AEV_ballhitcommenta(path->genVelocity.z);
        else
            msv_AEV_ballhitcommentb(path->genVelocity.z);
        msv_AEV_playsfxat(&ball->position, EFFECT_WOODWORK);
        if (ball->lastKicker && ball->lastKicker->action.kickClass == 3)
            evt_fire(EVT_WOODWORKSHOT);
    }
    if (f & BPS_WALL) {
        ball->dribbler = nullptr;
        // The flag lasts until ball_setowner or ball_place clears it.
        ball->flags |= BALL_REBOUNDED;
        msv_AEV_playsfxat(&ball->position, EFFECT_WALL);
    }

    bool rebuilt = false;
    if (f & BPS_BOUNCE) {
        PlayerRecord* owner = ball->owner;
        // A free ball, or one more than 63 from its owner, bounces as predicted. The finished
        // entries leave both lists, and the next rise end and landing supply the new bounceHeight
        // and landingPoint. inring guards against ticks whose samples are gone.
        if (!owner || owner->steer.ballDist > OWNER_BOUNCE_REACH) {
            msv_AEV_bouncesfx();
            dropfirst(path->riseEndList, &path->riseEndCount);
            if (path->riseEndCount > 0 && inring(path, path->riseEndList[0]))
                ball->bounceHeight = sampleof(path, path->riseEndList[0]).y >> 16;
            dropfirst(path->landingList, &path->landingCount);
            if (path->landingCount > 0 && inring(path, path->landingList[0]) && !(ball->flags & BALL_LANDINGFIXED)) {
                const BallSample& l = sampleof(path, path->landingList[0]);
                ball->landingPoint = {l.x >> 16, 0, l.z >> 16};
            }
        } else {
            // Damped at the owner's feet.
            ball->velocity.y >>= 2;
            // The vertical speed is cut to a quarter, so 4 units a tick become 1, and the old
            // prediction no longer fits. Sample 0 of the new path is the place the ball already
            // occupies, and the head step below skips it.
            bpath_rebuild(path, ball->velocity.x, ball->velocity.y, ball->velocity.z, ball->spin, BPATH_SLOTS);
            rebuilt = true;
        }
        ball->bounceTicks++;
    }
    (void)rebuilt;
    if (f & BPS_ROLLING)
        ball->bounceHeight = 0;

    path->head = nextslot(path->head);
    // Reached when the damped rebuild found no speed left and generated nothing. The head step
    // must then be undone, or tick 0 would no longer sit in slot 0.
    if (path->validCount == 0) {
        path->lastSlot = -1;
        path->head = 0;
        path->freeSlots = BPATH_SLOTS;
    } else {
        path->freeSlots++;
        path->validCount--;
    }
}

}  // namespace

// Throws away the old prediction and starts one from ball->positionFx, which the caller must have
// set. It also writes the ball's velocity and spin, so ball and path agree. The flight receives
// the position even for a ball at rest, whose ring stays empty until bpath_generate runs.
void bpath_rebuild(BallPath* path, Fixed vx, Fixed vy, Fixed vz, int32_t spin, int count)
{
    (void)count;
    MatchBall* ball = &matchball;
    ball->pathGeneration++;
    path->startPos = path->genPosition = ball->positionFx;
    ball->velocity = path->startVel = path->genVelocity = {vx, vy, vz};
    ball->spin = path->startSpin = path->spin = spin;
    path->baseTick = (uint32_t)matchclock.totalTicks;
    // Tick numbers restart at 0, so the marks and lists of the old path have to be cleared along
    // with them.
    path->generatedTicks = path->netState = path->netPart = 0;
    resetmarks(path);
    path->head = 0;
    path->freeSlots = BPATH_SLOTS;
    path->validCount = 0;
    path->lastSlot = -1;
    bphys_loadpos(&ball->positionFx);
    if (vx == 0 && vy == 0 && vz == 0) {
        path->flags |= BPATH_ATREST;
        return;
    }
    const FixedPoint& p = ball->positionFx;
    bphys_load(p.x, p.y, p.z, vx, vy, vz);
    path->flags &= ~BPATH_ATREST;
    bpath_generate(ball, path, BPATH_SLOTS);
}

namespace {

// One generated step into sample s.  `vel` is the flight's velocity as the
// last step of the same call left it (nothing moves it between steps), when
// `known`.
void genstep(MatchBall* ball, BallPath* path, BallSample& s, FixedPoint* vel, bool* known)
{
    // The sample records the position before the physics step, so the first sample after a rebuild
    // is the starting point itself. The contact test comes next, then the step, whose resulting
    // velocity is compared with the sample's to find turning points.
    s.flags = 0;
    path->genPrevPosition = path->genPosition;
    float fp[3];
    // Only the first step of a call reads the velocity from the flight; later ones reuse what the
    // step before left in vel.
    if (!*known) {
        float fv[3];
        bphys_getvel(fv);
        floattofixed(vel, fv);
    }
    bphys_getpos(fp);
    path->genVelocity = *vel;
    floattofixed(&path->genPosition, fp);
    refreshabs(path);

    bphys_goalcollide(ball, path, &s);
    // Read after bphys_goalcollide, so that the comparisons below use the velocity as the contact
    // left it.
    const FixedPoint v = path->genVelocity;

    // A ball hanging above the ground with no vertical speed gets one tick of gravity, about 0.185
    // units, and starts to fall.
    if (v.y == 0 && path->genPosition.y > REST_HEIGHT) {
        path->genVelocity.y = GRAVITY_TICK;
        bphys_setvel(&path->genVelocity);
    } else if (v.y == 0) {
        if (v.x > HOP_SPEED || v.z > HOP_SPEED) {
            // Once v.x or v.z exceeds 2 units a tick, 15 of 100 remainders lift the sample to
            // height 11: a draw of 13 gives 14 and hops, a draw of 14 gives 15 and does not. The
            // next step reads genPosition from the flight again.
            int r = (rnd_match() + 1) % 100;
            if (r < 15)
                path->genPosition.y = HOP_HEIGHT;
        }
        s.flags |= BPS_ROLLING;
        // Keeps the first rolling tick; later ones leave it alone.
        if (path->rollTick == BPATH_NOTICK)
            path->rollTick = (uint16_t)path->generatedTicks;
    }

    bphys_step(0.0f);

    if (path->netState == 2) {
        // In state 2 goal_netstep runs after every step. In state 1 the timer counts down instead,
        // and a netTimer of 3 releases the net on the third step.
        goal_netstep(path);
    } else if (path->netState == 1 && --path->netTimer < 1) {
        path->netState = 0;
        path->netPart = 0;
    }

    // The velocity the step leaves, against the one the sample had.
    float after[3];
    bphys_getvel(after);
    FixedPoint now;
    floattofixed(&now, after);
    *vel = now;
    *known = true;
    uint16_t tick = (uint16_t)path->generatedTicks;
    // Coming to a stop counts as a reversal too. Each new reversal overwrites the mark, so it
    // holds the latest one generated.
    if ((v.x > 0 && now.x < 1) || (v.x < 0 && now.x >= 0))
        path->xReverseTick = tick;
    if ((v.z > 0 && now.z < 1) || (v.z < 0 && now.z >= 0))
        path->zReverseTick = tick;
    if (now.y < 1) {
        s.flags |= BPS_NOTRISING;
        // A sample with v.y 5000 whose step leaves -7124 is the top of a rise. Past 12 entries the
        // flag is still set but the tick is not listed.
        if (v.y > 0) {
            s.flags |= BPS_RISEEND;
            if (path->riseEndCount < LIST_MAX) {
                path->riseEndList[path->riseEndCount++] = tick;
                // The only entry in the list is the next top to come, so its height becomes the
                // ball's bounceHeight.
                if (path->riseEndCount == 1)
                    ball->bounceHeight = path->genPosition.y >> 16;
            }
        }
    }

    s.x = path->genPosition.x;
    s.y = path->genPosition.y;
    s.z = path->genPosition.z;
    Fixed q[4];
    bphys_getorient(q);
    setorient(s, q);
    // Raised last, because the marks above need this sample's own tick.
    path->generatedTicks++;
}

// Everything a step writes besides its sample and the tick count.  A step
// that leaves all of it as it was, twice running, meets a ball that lies
// still: every later step gives the same sample again (the steps read
// nothing else, and the tick count is written only by the marks a still
// ball never sets, as two unchanged steps in a row prove).
struct StepState {
    unsigned char ballHead[offsetof(MatchBall, path)];
    unsigned char ballTail[sizeof(MatchBall) - offsetof(MatchBall, path) - sizeof(BallPath)];
    // Begins at head, so path members declared before it are not compared.
    unsigned char pathTail[sizeof(BallPath) - offsetof(BallPath, head)];
    BallFlight flight;
    BallFlightMarks marks;
    unsigned char driver[128];      // the unused end stays zero
    // A step that took a random number is never taken for an unchanged one, even if nothing else
    // moved.
    uint32_t draws;
};

void capture(StepState* st)
{
    // Raw bytes are enough here: a false difference only costs more simulated steps and never a
    // wrong sample.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&matchball);
    memcpy(st->ballHead, b, sizeof st->ballHead);
    memcpy(st->ballTail, b + offsetof(MatchBall, path) + sizeof(BallPath), sizeof st->ballTail);
    memcpy(st->pathTail, b + offsetof(MatchBall, path) + offsetof(BallPath, head), sizeof st->pathTail);
    // The tick count moves on every step.
    memset(st->pathTail + (offsetof(BallPath, generatedTicks) - offsetof(BallPath, head)), 0, sizeof(int32_t));
    memcpy(&st->flight, &ballflight, sizeof st->flight);
    memcpy(&st->marks, &ballflightmarks, sizeof st->marks);
    size_t n = 0;
    const void* d = goal_driverstate(&n);
    memcpy(st->driver, d, n < sizeof st->driver ? n : sizeof st->driver);
    st->draws = rnd_matchdraws();
}

// Whether the state as it is now is the one captured, read in place.
bool samestate(const StepState& st)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&matchball);
    const unsigned char* tail = b + offsetof(MatchBall, path) + offsetof(BallPath, head);
    const size_t ticks = offsetof(BallPath, generatedTicks) - offsetof(BallPath, head);
    // generatedTicks grows on every step, so the path tail is compared in two pieces around it.
    const size_t afterTicks = ticks + sizeof(int32_t);
    size_t n = 0;
    const void* d = goal_driverstate(&n);
    if (n > sizeof st.driver)
        n = sizeof st.driver;
    return st.draws == rnd_matchdraws() && memcmp(st.ballHead, b, sizeof st.ballHead) == 0 &&
           memcmp(st.ballTail, b + offsetof(MatchBall, path) + sizeof(BallPath), sizeof st.ballTail) == 0 &&
           memcmp(st.pathTail, tail, ticks) == 0 &&
           memcmp(st.pathTail + afterTicks, tail + afterTicks, sizeof st.pathTail - afterTicks) == 0 &&
           memcmp(&st.flight, &ballflight, sizeof st.flight) == 0 &&
           memcmp(&st.marks, &ballflightmarks, sizeof st.marks) == 0 && memcmp(st.driver, d, n) == 0;
}

bool samesample(const BallSample& a, const BallSample& b) { return memcmp(&a, &b, sizeof a) == 0; }

// The flight at rest: the only state worth comparing.
bool restflight()
{
    // A cheap test that spares a moving ball the cost of capturing and comparing the whole state.
    const BallFlight& f = ballflight;
    return f.rolling && f.vel[0] == 0.0f && f.vel[1] == 0.0f && f.vel[2] == 0.0f;
}

}  // namespace

// Fills every free slot, continuing after lastSlot, and does nothing when the ring is full. Once
// the ball is proved still it stops simulating and copies. With 10 free slots and a ball at rest
// throughout, step 0 has no earlier sample to match, steps 1 and 2 prove it still, and the other 7
// slots are copies.
void bpath_generate(MatchBall* ball, BallPath* path, int count)
{
    (void)count;
    int n = path->freeSlots < BPATH_SLOTS ? path->freeSlots : BPATH_SLOTS;
    if (n <= 0)
        return;
    // Only the match's ball is compared (the steps also read it by name).
    const bool watch = ball == &matchball && path == &matchball.path;
    int slot = path->lastSlot, prev = -1, still = 0;
    FixedPoint vel{};
    bool known = false;
    // The state after the last watched step, which is the state before the
    // next one: nothing between two steps writes it.
    static StepState last;
    // The captured state outlives the call because it is static, so each call starts by treating
    // it as stale.
    bool havelast = false;
#ifdef KESTO_BPATH_CHECK
    // In the checking build the loop runs to the end, and after two still steps the next one must
    // be still as well.
    int checkedstill = 0;
#endif
    int k = 0;
    for (; k < n; k++) {
        slot = nextslot(slot);
        BallSample& s = path->samples[slot];
        // Proof takes two unchanged steps, so watching pays only while more than two slots remain.
        // An unwatched step resets the proof.
        if (watch && (n - k > 2 || still >= 2) && restflight()) {
            if (!havelast)
                capture(&last);
            genstep(ball, path, s, &vel, &known);
            const bool unchanged = samestate(last);
            // After a change the new state becomes the reference for the next step; otherwise the
            // old one still matches it.
            if (!unchanged)
                capture(&last);
            havelast = true;
            // StepState leaves out the sample, so it is compared separately. The first step of a
            // call has none to compare with.
            const bool same = unchanged && prev >= 0 && samesample(s, path->samples[prev]);
            still = same ? still + 1 : 0;
        } else {
            genstep(ball, path, s, &vel, &known);
            still = 0;
            havelast = false;
        }
#ifdef KESTO_BPATH_CHECK
        // The checking build steps on and holds the skip to its promise.
        if (prev >= 0 && checkedstill >= 2 && (still < 3 || !samesample(s, path->samples[prev]))) {
            fprintf(stderr, "bpath: a still ball's step %d changed\n", path->generatedTicks);
            abort();
        }
        checkedstill = still;
#endif
        prev = slot;
#ifndef KESTO_BPATH_CHECK
        if (still >= 2)
            break;
#endif
    }
    // The rest repeats the last sample.
    if (k < n) {
        const BallSample last = path->samples[slot];
        // Slot k is already written, so copying starts at the next one. Each copy still counts as
        // a generated tick, which keeps ticks and slots matched.
        for (k++; k < n; k++) {
            slot = nextslot(slot);
            path->samples[slot] = last;
            path->generatedTicks++;
        }
    }
    path->lastSlot = slot;
    path->freeSlots -= n;
    path->validCount += n;
}

// Writes n samples that lead the ball in a straight line from genPosition to carryPoint, in place
// of the physics. A negative n, or one beyond the free slots, becomes the number of free slots.
void bpath_carry(MatchBall* ball, BallPath* path, int n)
{
    path->flags &= ~BPATH_ATREST;
    if (n < 0 || n > path->freeSlots)
        n = path->freeSlots < 0 ? 0 : path->freeSlots;
    if (n <= 0)
        return;
    Fixed step = fixrecip(n << 16);
    const PitchPoint& c = ball->carryPoint;
    FixedPoint& v = path->genVelocity;
    // Spreads the distance evenly over the steps: 12 units in 2 ticks gives 6 a tick.
    v.x = fixmul(fx_wrapsub(fx_wrapshl(c.x, 16), path->genPosition.x), step);
    v.y = fixmul(fx_wrapsub(fx_wrapshl(c.y, 16), path->genPosition.y), step);
    v.z = fixmul(fx_wrapsub(fx_wrapshl(c.z, 16), path->genPosition.z), step);
    auto clamp = [](Fixed a, Fixed lim) { return a > lim ? lim : a < -lim ? -lim : a; };
    // The limits can leave the ball short of carryPoint. 40 units along x in 2 ticks would need 20
    // a tick, so at 15 the ball ends 10 units behind.
    v.x = clamp(v.x, 15 << 16);
    v.z = clamp(v.z, 15 << 16);
    v.y = clamp(v.y, 10 << 16);
    Fixed len = fixtablecurve(fixmul(v.x, v.x) + fixmul(v.y, v.y) + fixmul(v.z, v.z));
    if (len > (30 << 16)) {
        Fixed scale = fixdiv(30 << 16, len);
        v.x = fixmul(v.x, scale);
        v.y = fixmul(v.y, scale);
        v.z = fixmul(v.z, scale);
    }
    int slot = path->lastSlot;
    for (int k = 0; k < n; k++) {
        slot = nextslot(slot);
        BallSample& s = path->samples[slot];
        s.flags = 0;
        path->genPrevPosition = path->genPosition;
        // v refers to genVelocity, so this fall speed carries on into the following steps.
        if (v.y == 0 && path->genPosition.y > REST_HEIGHT) {
            v.y = GRAVITY_TICK;
            bphys_setvel(&v);
        }
        path->genPosition.x = fx_wrapadd(path->genPosition.x, v.x);
        path->genPosition.y = fx_wrapadd(path->genPosition.y, v.y);
        path->genPosition.z = fx_wrapadd(path->genPosition.z, v.z);
        // Keeps the centre at resting height when carryPoint lies at ground level.
        if (path->genPosition.y < REST_HEIGHT)
            path->genPosition.y = REST_HEIGHT;
        refreshabs(path);
        bphys_goalcollide(ball, path, &s);
        s.x = path->genPosition.x;
        s.y = path->genPosition.y;
        s.z = path->genPosition.z;
        // Follows bphys_goalcollide so that the flight receives the velocity the contact left,
        // before its rotation is advanced.
        bphys_setvel(&v);
        Fixed q[4];
        bphys_carryrotate(q);
        setorient(s, q);
        path->generatedTicks++;
    }
    path->lastSlot = slot;
    path->freeSlots -= n;
    path->validCount += n;
}

// Plays n samples, then updates what depends on where the ball ended up. ticksSinceLaunch grows
// only after the loop, so every tick of one call sees the same value.
void bpath_advance(MatchBall* ball, int n)
{
    ball->recentCount = n < 6 ? n : 6;
    for (int i = 0; i < n; i++)
        advanceone(ball, i);

    BallPath* path = &ball->path;
    FixedPoint interest = ball->positionFx;
    // The zone comes from the first bounce while that sample is in the ring, so it can change
    // before the ball gets there.
    if (path->firstBounceTick != BPATH_NOTICK && inring(path, path->firstBounceTick)) {
        const BallSample& s = sampleof(path, path->firstBounceTick);
        interest = {s.x, s.y, s.z};
    }
    int32_t pair[2];
    form_ballzone(&interest, pair, 1);
    ball->zone = pair[0];
    ball->zoneOther = pair[1];
    if (ball->zone == ball->timedZone) {
        ball->ticksInZone += n;
    } else {
        ball->ticksInZone = 0;
        ball->timedZone = ball->zone;
    }
    ball->ticksSinceLaunch += n;
    // Once the predicted flight time is over, the landing point follows the ball.
    if (ball->ticksSinceLaunch > ball->flightTicks)
        ball->landingPoint = ball->position;
}

int bpath_goalinwindow(const MatchBall* ball)
{
    const BallPath& p = ball->path;
    if (p.goalTick == BPATH_NOTICK)
        return 0;
    // With goalTick 45 and ticksSinceLaunch 30 the goal is 15 ticks ahead, and it counts if at
    // least 15 samples are waiting.
    int64_t t = (int64_t)p.goalTick - ball->ticksSinceLaunch;
    if (t > p.validCount)
        return 0;
    int64_t slot = p.head + t;
    if (slot >= BPATH_SLOTS)
        slot -= BPATH_SLOTS;
    return slot >= 0 && slot < BPATH_SLOTS;
}

// Turns a slot into the count the position queries use: head gives 1 and the slot after it 2. A
// slot before head has wrapped round the ring, and one beyond the waiting samples gives -1.
int bpath_offsetof(const BallPath* path, int slot)
{
    int d = slot - path->head;
    if (slot < path->head)
        d += BPATH_SLOTS;
    return (uint32_t)d <= (uint32_t)path->validCount ? d + 1 : -1;
}

// Here n starts at 0 for head. A single wrap covers every n within the ring; larger or negative
// results give -1.
int bpath_slot(const BallPath* path, int n)
{
    if (path->generatedTicks < n)
        return -1;
    int slot = path->head + n;
    if (slot >= BPATH_SLOTS)
        slot -= BPATH_SLOTS;
    if (slot >= BPATH_SLOTS || slot < 0)
        return -1;
    return slot;
}

// Looks up a tick counted from the path's start and reports in dt how far ahead it lies. Ticks
// already passed give 0. The tick must be one that was generated, since the modulo finds a slot
// for any number. dt and flags may be null.
int bpath_samplefx(int tick, FixedPoint* out, int32_t* dt, uint32_t* flags)
{
    if (tick == -1)
        return 0;
    int32_t d = tick - matchball.ticksSinceLaunch;
    if (d < 0 || tick < 0)
        return 0;
    const BallSample& s = matchball.path.samples[tick % BPATH_SLOTS];
    *out = {s.x, s.y, s.z};
    if (dt)
        *dt = d;
    if (flags)
        *flags = s.flags;
    return 1;
}

// As bpath_samplefx, but floored to whole units; out stays untouched on failure.
int bpath_sample(int tick, PitchPoint* out, int32_t* dt, uint32_t* flags)
{
    FixedPoint p;
    if (!bpath_samplefx(tick, &p, dt, flags))
        return 0;
    *out = {p.x >> 16, p.y >> 16, p.z >> 16};
    return 1;
}

namespace {

// Makes sure sample n ahead exists; 0 when it cannot.
bool reach(int n, int allowGenerate)
{
    BallPath* path = &matchball.path;
    if (n <= path->validCount)
        return true;
    // A request longer than the ring can never be met, so it is refused before generating.
    if (n > BPATH_SLOTS || !allowGenerate)
        return false;
    bpath_generate(&matchball, path, BPATH_SLOTS);
    return n <= path->validCount;
}

// n starts at 1, the sample the next tick will read.
const BallSample& ahead(int n) { return matchball.path.samples[(matchball.path.head + n - 1) % BPATH_SLOTS]; }

}  // namespace

int bpath_posat(int n, int allowGenerate, PitchPoint* out)
{
    const FixedPoint& p = matchball.positionFx;
    // Fills out in every case: with no sample to give, the caller gets the present position and a
    // 0. Asking for n of 0 is a valid request for it and returns 2.
    if (n <= 0 || !reach(n, allowGenerate)) {
        *out = {p.x >> 16, p.y >> 16, p.z >> 16};
        return n == 0 ? 2 : 0;
    }
    const BallSample& s = ahead(n);
    *out = {s.x >> 16, s.y >> 16, s.z >> 16};
    return 2;
}

int bpath_velat(int n, int allowGenerate, FixedPoint* out)
{
    if (n == 0) {
        *out = matchball.velocity;
        return 2;
    }
    if (n < 0 || !reach(n, allowGenerate))
        return 0;
    const BallSample& s = ahead(n);
    // A sample holds no velocity, so it is the step from the one before; for n of 1 that is the
    // ball's present position.
    FixedPoint before = matchball.positionFx;
    if (n >= 2) {
        const BallSample& b = ahead(n - 1);
        before = {b.x, b.y, b.z};
    }
    *out = {fx_wrapsub(s.x, before.x), fx_wrapsub(s.y, before.y), fx_wrapsub(s.z, before.z)};
    return 2;
}

int bpath_apexat(int n, int allowGenerate, Fixed* out)
{
    if (n == 0)
        return 2;
    if (n < 0 || !reach(n, allowGenerate))
        return 0;
    Fixed h = ahead(n).y;
    Fixed before = n >= 2 ? ahead(n - 1).y : matchball.positionFx.y;
    // The step in height between two samples serves as vertical speed, from which the time to the
    // top and then its height follow.
    Fixed dy = fx_wrapsub(h, before);
    *out = ball_apexheight(h, ball_timetoapex(dy));
    return 2;
}

namespace {

// A ball placed on the ground and not yet updated answers only for the
// ticks generated so far.
int limitplaced(int n)
{
    const MatchBall& b = matchball;
    // Any speed or a height other than 0 lifts the limit. The first advance raises the ball to 9,
    // so height 0 marks one not yet moved.
    if (b.velocity.x || b.velocity.y || b.velocity.z || b.position.y != 0)
        return n;
    // With baseTick 100, 40 generated ticks and the clock at 110 the limit is 29, so a request for
    // 35 becomes 29. With nothing generated at the base tick the unsigned result wraps to its
    // maximum and limits nothing.
    uint32_t limit = b.path.baseTick + (uint32_t)b.path.generatedTicks - 1u - (uint32_t)matchclock.totalTicks;
    return (uint32_t)n > limit ? (int)limit : n;
}

}  // namespace

// This and the next two apply the limit for placed balls; the matching functions ending in "at"
// take n as given.
int bpath_pos(int n, int allowGenerate, PitchPoint* out) { return bpath_posat(limitplaced(n), allowGenerate, out); }

int bpath_vel(int n, int allowGenerate, FixedPoint* out) { return bpath_velat(limitplaced(n), allowGenerate, out); }

int bpath_vertical(int n, int allowGenerate, Fixed* out)
{
    return bpath_apexat(limitplaced(n), allowGenerate, out);
}

// Equal entries are passed over: in 4, 9, 15 a value of 9 gives 15. The result is the nearest
// later entry only if the list ascends.
int fx_firstabove(const int16_t* list, int count, int value)
{
    for (int i = 0; i < count; i++)
        if (list[i] > value)
            return list[i];
    return -1;
}
