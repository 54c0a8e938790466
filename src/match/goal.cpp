// The goal frame, nets, walls and boards against the predicted ball.
#include "match/goal.h"

#include <cstring>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/bphys.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/team.h"
#include "scene/pipeline/r3dgoal.h"
#include "system/matchset.h"

// The z of the four back-net edges for the ball, both goals folded into one. goal_initnet fills it
// from the frame; the plane tests only read it.
GoalNet goalnet;

namespace {

constexpr Fixed ONE = FX_ONE;
// One step above 1.0. accept() wants a fraction below the best so far, so a contact exactly at the
// end of the step still counts.
constexpr Fixed NOFRACTION = 0x10001;
constexpr Fixed HIGH_CROSS = 142 << 16;
constexpr Fixed HEAD_CROSS = 85 << 16;
// Limits the counters of height crossings. The points themselves are kept only for the first two.
constexpr int CROSS_MAX = 8;
constexpr int LIST_MAX = 12;
constexpr uint32_t WALLED_PITCH = 0x2000;
constexpr int NET_LEAVE_TICKS = 60;
// Board and stand normals.
constexpr Fixed N_UP = 22414;       // 0.342
// With N_UP this makes a vector of length about 1 (0.342 squared plus 0.94 squared), pointing
// mainly back towards the pitch and tilted upwards. goal_reflect needs that unit length.
constexpr Fixed N_OUT = 61583;      // 0.94

// What the collision code carries from one generated step to the next, besides the path itself. It
// is saved and restored with memcpy, so its members must stay plain data.
struct DriverState {
    // Valid for one step: cleared by bphys_goalcollide, set by netentry and read after the contact
    // has been dealt with.
    int entered;
    // The generated position at the end of the previous step's net check. The inner net tests
    // start from it rather than from path->genPrevPosition.
    FixedPoint prevInside;
    float prevInsideWhole[3];
    // The sample flags of the last step with a net state, from which netflags repeats the goal
    // part.
    uint32_t netFlags;
    GoalBoundaryFn boundary;
    // Which surface goal_boardstest met last: 1 the low boards, 2 the stand. boards() picks the
    // rebound by it.
    int boundaryKind;
    FixedPoint entryPoint;
};
DriverState driver;

Fixed fxabs(Fixed v) { return v < 0 ? fx_wrapneg(v) : v; }
Fixed fxmax(Fixed a, Fixed b) { return a > b ? a : b; }
Fixed fxmin(Fixed a, Fixed b) { return a < b ? a : b; }
// Whole units to 16.16. Values beyond 16 signed bits wrap.
Fixed whole(int32_t v) { return fx_wrapshl(v, 16); }
// Zero counts as positive, here and in withsign, so a point exactly in the middle belongs to the
// positive side.
int sign(Fixed v) { return v < 0 ? -1 : 1; }
Fixed withsign(Fixed v, Fixed like) { return like < 0 ? fx_wrapneg(v) : v; }

// The goal's sizes (Fixed), read from the pitch geometry.
struct Frame {
    Fixed W2, L2, G, P, B, H, Dt, Db, r;
    // The ball's y is the height of its underside, since a bounce sets it to 0. The bar centre is
    // therefore lowered by the ball's radius, so that plain differences in y give distances
    // between centres.
    Fixed postX, postZ, barY;     // post and bar centres
    // Inside, the top of the ball meets the roof, so two radii come off; outside, its underside
    // rests on it. For a goal height of 128, bar 6 and radius 5, roofIn is 121, roofOut 131 and
    // barY 126.
    Fixed roofIn, roofOut;        // roof heights for the ball centre
    Fixed sideIn, sideOut;        // side netting x for the ball centre
};

// Kept from the last call: every generated step asks, and the sizes change
// only between matches.
const Frame& frame()
{
    // The reference returned stays valid, but its contents change when the pitch or ball sizes do.
    // Hold it within one step, not across a change of pitch.
    static Frame kept;
    // A half width of -1 cannot match a real pitch, so the first call fills the frame.
    static int32_t key[9] = {-1};
    const PitchGeometry& g = pitchgeom;
    const int32_t now[9] = {g.halfWidth,  g.halfLength,  g.goalHalfWidth, g.postThickness,
                            g.barThickness, g.goalHeight, g.netTopDepth,   g.netDepth,
                            matchball.radius ? matchball.radius : BALL_RADIUS};
    if (memcmp(now, key, sizeof key) == 0)
        return kept;
    memcpy(key, now, sizeof key);
    Frame& f = kept;
    f.W2 = whole(g.halfWidth);
    f.L2 = whole(g.halfLength);
    f.G = whole(g.goalHalfWidth);
    f.P = whole(g.postThickness);
    f.B = whole(g.barThickness);
    f.H = whole(g.goalHeight);
    f.Dt = whole(g.netTopDepth);
    f.Db = whole(g.netDepth);
    f.r = whole(now[8]);
    f.postX = f.G + f.P / 2;
    // The post's depth lies on the field side of the goal line, with its outer face on the line.
    f.postZ = f.L2 - f.P / 2;
    f.barY = f.H + f.B / 2 - f.r;
    f.roofIn = f.H + f.B / 2 - 2 * f.r;
    f.roofOut = f.H + f.B / 2;
    f.sideIn = f.postX - f.r;
    f.sideOut = f.postX + f.r;
    return f;
}

// Mirrors a point into the quarter with positive x and z, so one set of planes serves both goals
// and both sides. Callers restore the signs with withsign.
FixedPoint folded(const FixedPoint& p) { return {fxabs(p.x), p.y, fxabs(p.z)}; }

FixedPoint lerp(const FixedPoint& a, const FixedPoint& b, Fixed t)
{
    return {fx_wrapadd(a.x, fixmul(fx_wrapsub(b.x, a.x), t)), fx_wrapadd(a.y, fixmul(fx_wrapsub(b.y, a.y), t)),
            fx_wrapadd(a.z, fixmul(fx_wrapsub(b.z, a.z), t))};
}

// Fraction at which a value going from `from` to `to` reaches `plane`; 0 when
// it would be 32768 or more (a step too small for the distance).
bool planefraction(Fixed from, Fixed to, Fixed plane, Fixed* t)
{
    // In 64 bits, as the difference of two Fixed values can need 33.
    int64_t dist = (int64_t)plane - from, step = (int64_t)to - from;
    int64_t ad = dist < 0 ? -dist : dist, as = step < 0 ? -step : step;
    // Also keeps the division below within 32 bits. The fraction may still be negative or above
    // 1.0; accept() sorts those out. From 10.0 to 20.0 the plane 15.0 gives 32768, one half.
    if (step == 0 || ad >= 32768 * as)
        return false;
    *t = (Fixed)((dist * 65536) / step);
    return true;
}

// The rule that orders all contacts of a step: a test succeeds only if it is earlier than the best
// so far, and then lowers it. So the last kind to be set is the earliest contact, and on a tie the
// one tested first stays.
bool accept(Fixed t, Fixed* best)
{
    if (t < 0 || t >= *best)
        return false;
    *best = t;
    return true;
}

// Length of a Fixed 2D or 3D vector, in 64 bits.
Fixed length3(Fixed x, Fixed y, Fixed z)
{
    // Each square is at most 2^62, so three fit in an unsigned 64-bit sum. The root of a sum of
    // squared 16.16 values is itself 16.16, so no shift is needed.
    uint64_t s = (uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z);
    uint64_t r = fx_isqrt64(s);
    return r > 0x7FFFFFFF ? 0x7FFFFFFF : (Fixed)r;
}

// The inner and outer back planes: z of the plane at height y.
Fixed backinner(const Frame& f, Fixed y)
{
    // The plane runs in a straight line from backInnerBottom at height 0 to backInnerTop at
    // roofIn. Heights outside that range extend the line.
    Fixed slope = fixdiv(fx_wrapsub(goalnet.backInnerTop, goalnet.backInnerBottom), f.roofIn);
    return fx_wrapadd(goalnet.backInnerBottom, fixmul(slope, y));
}

Fixed backouter(const Frame& f, Fixed y)
{
    Fixed slope = fixdiv(fx_wrapsub(goalnet.backOuterTop, goalnet.backOuterBottom), f.roofOut);
    return fx_wrapadd(goalnet.backOuterBottom, fixmul(slope, y));
}

// With equal depth at top and bottom, backplane skips its limits on the hit point.
bool backvertical(const Frame& f) { return f.Dt == f.Db; }

// The back plane crossed outward (inner plane) or inward (outer plane).
int backplane(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check, bool inner)
{
    const Frame& f = frame();
    FixedPoint a = folded(*prev), b = folded(*cur);
    // Signed distance in z from the plane at the point's own height. It changes evenly along the
    // step, so the sloping plane becomes a search for 0 between sa and sb.
    Fixed sa = fx_wrapsub(a.z, inner ? backinner(f, a.y) : backouter(f, a.y));
    Fixed sb = fx_wrapsub(b.z, inner ? backinner(f, b.y) : backouter(f, b.y));
    // A ball already on the plane does not cross it again, because the starting side must be
    // strictly off it.
    bool crosses = inner ? (sa < 0 && sb >= 0) : (sa > 0 && sb <= 0);
    if (!crosses)
        return 0;
    Fixed t;
    if (!planefraction(sa, sb, 0, &t))
        return 0;
    // h is a folded point, so one comparison on x covers both side nets.
    if (check && !backvertical(f)) {
        FixedPoint h = lerp(a, b, t);
        Fixed side = inner ? f.sideIn : f.sideOut, roof = inner ? f.roofIn : f.roofOut;
        if (h.x > side || h.y > roof || h.y < 0)
            return 0;
    }
    return accept(t, best);
}

// A plane of constant height or |x|, crossed in the given sense, with the
// hit kept inside the face when `check` is set.
enum Axis { AXIS_X, AXIS_Y };

template <class Inside>
int planetest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check, Axis axis, Fixed plane,
              bool upward, Inside inside)
{
    FixedPoint a = folded(*prev), b = folded(*cur);
    Fixed va = axis == AXIS_X ? a.x : a.y, vb = axis == AXIS_X ? b.x : b.y;
    // Upward means growing height or growing |x|, the way out of the net. The starting side must
    // be strict, so a ball lying on the plane is not hit twice.
    bool crosses = upward ? (va < plane && vb >= plane) : (va > plane && vb <= plane);
    if (!crosses)
        return 0;
    Fixed t;
    if (!planefraction(va, vb, plane, &t))
        return 0;
    // The face test sees the folded hit point, so its limits are all written for positive x and z.
    if (check && !inside(lerp(a, b, t)))
        return 0;
    return accept(t, best);
}

// A circle in the plane of two coordinates around a centre.
int circletest(Fixed pu, Fixed pv, Fixed cu, Fixed cv, Fixed centreU, Fixed centreV, int32_t r2, Fixed* best)
{
    Fixed t;
    // goal_circlehit works from the step's start, so both the centre and the end point are given
    // relative to it. r2 is in squared whole units, not Fixed.
    if (!goal_circlehit(fx_wrapsub(centreU, pu), fx_wrapsub(centreV, pv), fx_wrapsub(cu, pu), fx_wrapsub(cv, pv), r2,
                        &t))
        return 0;
    return accept(t, best);
}

// Hands the path's position and velocity back to the flight model. It is needed after a contact
// changes them, or the next step would carry on from the old flight.
void reloadflight(const BallPath* path)
{
    const FixedPoint& p = path->genPosition;
    const FixedPoint& v = path->genVelocity;
    bphys_load(p.x, p.y, p.z, v.x, v.y, v.z);
}

// Updates entries 0 and 1, the current |x| and |z|. Entries 2 and 3 are those of the previous
// position and stay.
void refreshabs(BallPath* path)
{
    path->genAbs[0] = fxabs(path->genPosition.x);
    path->genAbs[1] = fxabs(path->genPosition.z);
}

// Records the first occurrence only; later ones leave the mark alone.
void settick(uint16_t* mark, int tick)
{
    if (*mark == BPATH_NOTICK)
        *mark = (uint16_t)tick;
}

// Notes a passage through a height in either direction. The point and tick are taken only on the
// way down and among the first two passages: a ball kicked from below rises through first and
// falls through second, while one starting above falls through first.
void crossing(MatchBall* ball, BallPath* path, BallSample* s, Fixed height, uint32_t flag, int16_t* count,
              PitchPoint* point, int32_t* tick)
{
    Fixed py = path->genPrevPosition.y, y = path->genPosition.y;
    if (!((py < height && y >= height) || (py > height && y <= height)))
        return;
    s->flags |= BPS_CROSSING | flag;
    if (*count < CROSS_MAX)
        (*count)++;
    if ((*count == 1 || *count == 2) && y < py) {
        const FixedPoint& g = path->genPosition;
        *point = {g.x >> 16, g.y >> 16, g.z >> 16};
        *tick = path->generatedTicks;
    }
    (void)ball;
}

void bounce(MatchBall* ball, BallPath* path, BallSample* s)
{
    if (!ballflightmarks.bounced)
        return;
    s->flags |= BPS_BOUNCE;
    // Puts the ball exactly on the ground, so later tests of this step see the contact height
    // instead of a point below it.
    path->genPosition.y = 0;
    // A full list still lets the bounce flag through; only the bookkeeping stops.
    if (path->landingCount >= LIST_MAX)
        return;
    if (path->landingCount == 0) {
        path->firstBounceTick = (uint16_t)path->generatedTicks;
        // Landing data come from the first bounce, unless the ball's landing point has been fixed
        // already. The offset runs from the ball's present position, not from the path's start.
        if (!(ball->flags & BALL_LANDINGFIXED)) {
            const FixedPoint& g = path->genPosition;
            ball->landingPoint = {g.x >> 16, 0, g.z >> 16};
            ball->flightTicks = path->generatedTicks;
            PointDelta d;
            fx_octdiff(&ball->position, &ball->landingPoint, &d);
            ball->landingOffset[0] = d.dist;
            ball->landingOffset[1] = d.dx;
            ball->landingOffset[2] = d.dz;
        }
    }
    path->landingList[path->landingCount++] = (uint16_t)path->generatedTicks;
}

// The end walls and touch-line walls of a walled pitch.
int walls(const Frame& f, BallPath* path, Fixed* best)
{
    if (!(matchsettings.optionbits & WALLED_PITCH))
        return GOALK_NONE;
    int kind = GOALK_NONE;
    Fixed ax = path->genAbs[0], az = path->genAbs[1], pax = path->genAbs[2], paz = path->genAbs[3];
    Fixed y = path->genPosition.y;
    // One unit short of where the ball would touch the line, so the rebound starts inside the
    // pitch.
    Fixed side = f.W2 - f.r - ONE;
    Fixed t;
    // Only the current point is compared with the wall. If the previous one was already beyond it,
    // the fraction falls below 0 or above 1.0 and accept() drops it.
    if (ax > side && planefraction(pax, ax, side, &t) && accept(t, best))
        kind = GOALK_SIDEWALL;
    Fixed end = f.L2 - f.r - ONE;
    // Leaves the goal mouth open: below the bar and between the posts there is no wall, and none
    // anywhere once a goal has been recorded.
    if (path->goalTick == BPATH_NOTICK && az > end && (y > f.barY || ax > f.postX) &&
        planefraction(paz, az, end, &t) && accept(t, best))
        kind = GOALK_ENDWALL;
    return kind;
}

// Posts and crossbar, when the step passes near a goal.
int goalframe(const Frame& f, BallPath* path, Fixed* best)
{
    Fixed ax = path->genAbs[0], az = path->genAbs[1], pax = path->genAbs[2], paz = path->genAbs[3];
    Fixed y = path->genPosition.y, py = path->genPrevPosition.y;
    int32_t two = 2 << 16;
    // The whole step is measured, not just its end, with two units to spare, so a fast ball that
    // jumps over the frame is still tested.
    bool nearZ = fxmax(az, paz) >= f.L2 - f.P - f.r - two && fxmin(az, paz) <= f.L2 + f.P + f.r + two;
    if (!nearZ || fxmin(ax, pax) > f.G + f.P + f.r + two)
        return GOALK_NONE;
    int kind = GOALK_NONE;
    // The post test looks at x and z alone, so its height limit has to be applied here.
    if (fxmax(ax, pax) >= f.G - f.P - f.r - two && fxmin(y, py) <= f.H + f.B / 2 - f.r &&
        goal_posttest(&path->genPrevPosition, &path->genPosition, best))
        kind = GOALK_POST;
    // The bar is tested after the posts with the same best, so it replaces a post hit only if it
    // comes earlier. Its test ignores x, which the early return above has limited.
    if (fxmax(y, py) >= f.H - f.r - two && fxmin(y, py) <= f.H + f.B + f.r + two &&
        goal_bartest(&path->genPrevPosition, &path->genPosition, best))
        kind = GOALK_BAR;
    return kind;
}

// The goal mouth crossing and the net seen from inside.
// The mouth test's record of the last point inside the field, in floats.
void keepinside(const BallSample* s)
{
    // Must run before prevInside is moved on, since it stores the previous step's point. A point
    // beyond the goal line, or in a sample already marked out, leaves the older record standing.
    DriverState& d = driver;
    Fixed HL = whole(pitchgeom.length) / 2;
    if (!(s->flags & BPS_OUT) && fxabs(d.prevInside.z) <= HL) {
        d.prevInsideWhole[0] = bphys_tofloat(d.prevInside.x);
        d.prevInsideWhole[1] = bphys_tofloat(d.prevInside.y);
        d.prevInsideWhole[2] = bphys_tofloat(d.prevInside.z);
    }
}

// A step that meets nothing: the record alone.
void insidepoint(BallPath* path, const BallSample* s)
{
    // Same order as in netentry: record the old point first, then advance it.
    keepinside(s);
    driver.prevInside = path->genPosition;
}

// Looks for the ball crossing the goal mouth and for contact with the nets from within. It only
// marks the entry; whether it becomes a goal is settled after any contact has been answered.
int netentry(const Frame& f, BallPath* path, BallSample* s, Fixed* best)
{
    DriverState& d = driver;
    keepinside(s);
    const FixedPoint& cur = path->genPosition;
    float now[3] = {bphys_tofloat(cur.x), bphys_tofloat(cur.y), bphys_tofloat(cur.z)};
    // The mouth test answers only for a step over a goal line.
    const float line = (float)pitchgeom.length / 2, *was = d.prevInsideWhole;
    // Cheap check before the mouth test: the last inside point and the present one must lie on
    // opposite sides of the same goal line.
    const bool overLine = (now[2] > line && was[2] < line) || (now[2] < -line && was[2] > -line);
    R3DGoalMouth mouth{pitchgeom.length, pitchgeom.goalWidth, pitchgeom.goalHeight};
    if (overLine && R3D_goalCrossing(mouth, d.prevInsideWhole, now)) {
        d.entered = 1;
        s->flags |= BPS_OUT;
    }
    int kind = GOALK_NONE;
    Fixed ax = fxabs(cur.x), az = fxabs(cur.z);
    // The inner back plane also extends over the space behind the goal. One of these must hold: a
    // goal on this path, the goal phase, or a previous point not yet past the line by a ball's
    // radius.
    if (az >= goalnet.backInnerTop &&
        (path->goalTick != BPATH_NOTICK || matchstate.phase == PHASE_GOAL || fxabs(d.prevInside.z) < f.L2 + f.r) &&
        backplane(&d.prevInside, &cur, best, 1, true))
        kind = GOALK_BACKIN;
    if (az >= f.L2) {
        if (ax >= f.sideIn && goal_sideinnertest(&d.prevInside, &cur, best, 1))
            kind = GOALK_SIDEIN;
        if (cur.y >= f.roofIn && goal_roofinnertest(&d.prevInside, &cur, best, 1))
            kind = GOALK_ROOFIN;
    }
    // Comes after all three net tests, which need the old point as their start.
    d.prevInside = cur;
    return kind;
}

// The net seen from outside.
int netoutside(const Frame& f, BallPath* path, Fixed* best)
{
    Fixed ax = path->genAbs[0], az = path->genAbs[1], pax = path->genAbs[2], paz = path->genAbs[3];
    Fixed y = path->genPosition.y, py = path->genPrevPosition.y;
    // Leaves when both ends of the step are in front of the line, behind the net, beside it or
    // above it. Each pair must fail on the same side, so a step that jumps across the goal goes on
    // to the tests.
    if ((az < f.L2 && paz < f.L2) || (az > goalnet.backOuterBottom && paz > goalnet.backOuterBottom) ||
        (ax > f.sideOut && pax > f.sideOut) || (y > f.roofOut && py > f.roofOut))
        return GOALK_NONE;
    int kind = GOALK_NONE;
    const FixedPoint* a = &path->genPrevPosition;
    const FixedPoint* b = &path->genPosition;
    if (az >= f.L2 && ax <= f.sideOut && goal_sideoutertest(a, b, best, 1))
        kind = GOALK_SIDEOUT;
    if (goal_roofoutertest(a, b, best, 1))
        kind = GOALK_ROOFOUT;
    // No else between the three: each may replace the one before if it lies earlier in the step.
    if (az <= goalnet.backOuterBottom && backplane(a, b, best, 1, false))
        kind = GOALK_BACKOUT;
    return kind;
}

void boards(BallPath* path, BallSample* s)
{
    DriverState& d = driver;
    // Needs the out flag of this very step, so the caller sets it first. Without a callback there
    // are no boards.
    if (!(s->flags & BPS_OUT) || !d.boundary)
        return;
    FixedPoint normal{};
    FixedPoint prev = path->genPrevPosition, cur = path->genPosition;
    Fixed t = d.boundary(&prev, &cur, &normal);
    if (t < 0 || t > ONE)
        return;
    // Rebound at 0.6 of the speed from the low boards and 0.2 otherwise. boundaryKind was set by
    // the callback just called.
    goal_reflect(path, &normal, d.boundaryKind == 1 ? 39321 : 13107);
    // t is the share of the way from the previous to the current point, so 0 puts the ball back at
    // the start of the step.
    path->genPosition = {fx_wrapadd(fixmul(cur.x, t), fixmul(prev.x, ONE - t)),
                         fx_wrapadd(fixmul(cur.y, t), fixmul(prev.y, ONE - t)),
                         fx_wrapadd(fixmul(cur.z, t), fixmul(prev.z, ONE - t))};
    reloadflight(path);
    settick(&path->boardTick, path->generatedTicks);
}

void areas(BallPath* path, BallSample* s)
{
    const PitchGeometry& g = pitchgeom;
    Fixed ax = path->genAbs[0], az = path->genAbs[1];
    // Uses the folded position, so it must follow refreshabs. The ticks keep the first entry,
    // while the flags are set on each sample inside.
    if (az > whole(g.boxLine) && ax < whole(g.boxHalfWidth)) {
        settick(&path->penAreaTick, path->generatedTicks);
        s->flags |= BPS_PENAREA;
    }
    if (az > whole(g.goalAreaLine) && ax < whole(g.goalAreaHalfWidth)) {
        settick(&path->goalAreaTick, path->generatedTicks);
        s->flags |= BPS_GOALAREA;
    }
}

void netflags(BallPath* path, BallSample* s)
{
    if (path->netState == 0)
        return;
    // A step without a contact of its own repeats the goal part of the step before, so a ball
    // lying in the net keeps its part flag. The in-net flag is added only while the net holds the
    // ball.
    if (!(s->flags & BPS_GOALPARTS)) {
        s->flags |= driver.netFlags & BPS_GOALPARTS;
        if (path->netState == 2)
            s->flags |= BPS_INNET;
    }
    driver.netFlags = s->flags;
}

// Reflects (vu, vv) about the fine angle n of the surface normal, at `scale`
// of its speed.
void bounceabout(Fixed* vu, Fixed* vv, Fixed n2, Fixed a, Fixed speed)
{
    // a points back to where the ball came from, so 2n - a is the mirrored way out. The mask keeps
    // the fine angle within one turn of 65536: n = 0 and a = 1000 give 64536, the same as -1000.
    int32_t dir = (int32_t)((uint32_t)(2 * n2 - a) & 0xFFFF);
    Fixed sn, cs;
    fixsincosfine(dir, &sn, &cs);
    *vu = fixmul(speed, sn);
    *vv = fixmul(speed, cs);
}

// Treats the post as an upright cylinder: the horizontal direction is mirrored about the line from
// post centre to ball, and both horizontal and vertical speed are halved.
void postbounce(BallPath* path, const Frame& f, const FixedPoint& I)
{
    FixedPoint& v = path->genVelocity;
    Fixed cx = withsign(f.postX, I.x), cz = withsign(f.postZ, I.z);
    int32_t n = fixatan2fine(fx_wrapsub(I.x, cx), fx_wrapsub(I.z, cz));
    // The direction comes from the step's positions, not the velocity, and must be read before
    // genPosition is moved to the impact.
    int32_t a = fixatan2fine(fx_wrapsub(path->genPrevPosition.x, path->genPosition.x),
                             fx_wrapsub(path->genPrevPosition.z, path->genPosition.z));
    Fixed speed = length3(v.x, 0, v.z) / 2;
    bounceabout(&v.x, &v.z, n, a, speed);
    v.y = v.y / 2;
    path->genPosition = I;
}

// The same reflection in the y-z plane, around the bar. Speed there is halved, while movement
// along the bar keeps three quarters.
void barbounce(BallPath* path, const Frame& f, const FixedPoint& I)
{
    FixedPoint& v = path->genVelocity;
    Fixed cy = f.barY, cz = withsign(f.postZ, I.z);
    int32_t n = fixatan2fine(fx_wrapsub(I.y, cy), fx_wrapsub(I.z, cz));
    int32_t a = fixatan2fine(fx_wrapsub(path->genPrevPosition.y, path->genPosition.y),
                             fx_wrapsub(path->genPrevPosition.z, path->genPosition.z));
    Fixed speed = length3(0, v.y, v.z) / 2;
    bounceabout(&v.y, &v.z, n, a, speed);
    v.x = fixmul(v.x, 49152);
    path->genPosition = I;
}

Fixed wallrebound(Fixed v)
{
    v = fixmul(v, -49152);
    if (matchball.flags & BALL_CARRIED)
        v = v > (5 << 16) ? (5 << 16) : v < -(5 << 16) ? -(5 << 16) : v;
    return v;
}

}  // namespace

// Clears what belongs to one path and keeps the boundary callback, which is set up separately.
void goal_reset()
{
    GoalBoundaryFn keep = driver.boundary;
    driver = DriverState{};
    driver.boundary = keep;
}

// Gives the live state, not a copy, for saving along with a path. It contains a function pointer,
// so saved bytes are good only within the running program.
const void* goal_driverstate(size_t* size)
{
    *size = sizeof driver;
    return &driver;
}

// The bytes must come from goal_driverstate in full size. The callback is replaced as well.
void goal_setdriverstate(const void* state) { memcpy(&driver, state, sizeof driver); }

void goal_setboundary(GoalBoundaryFn callback) { driver.boundary = callback; }

// Stays at the last surface met; a step without a board hit does not clear it.
int goal_boundarykind() { return driver.boundaryKind; }

// Must run after the pitch geometry is set and before any net test, since frame() does not refresh
// goalnet.
void goal_initnet()
{
    const Frame& f = frame();
    Fixed rt = f.r, rovert = f.r;
    // With a sloping back, the ball touches net and ground together at some distance from their
    // corner: radius over the tangent of half the angle inside, radius times it outside. At 45
    // degrees the tangent is about 0.414, so a radius of 5 gives about 12.1 and 2.1.
    if (f.Dt != f.Db) {
        int32_t a = fixatan2fine(pitchgeom.goalHeight + pitchgeom.barThickness / 2,
                                 pitchgeom.netDepth - pitchgeom.netTopDepth);
        Fixed s, c;
        fixsincosfine(a / 2, &s, &c);
        Fixed t = fixdiv(s, c);
        rt = fixmul(f.r, t);
        rovert = t ? fixdiv(f.r, t) : f.r;
    }
    goalnet.backOuterBottom = f.L2 + f.Db + rt;
    goalnet.backInnerBottom = f.L2 + f.Db - rovert;
    // At the top the corner angle is the supplement of the one at the ground, so the two distances
    // change places: inside now takes the short one.
    goalnet.backInnerTop = f.L2 + f.Dt - rt;
    goalnet.backOuterTop = f.L2 + f.Dt + rt;
}

// Solves for where a step first comes within the radius of a centre, both measured from the step's
// start. With the centre 10 ahead, a step of 20 and r2 = 25, dd is 400, dc 200 and the root 100,
// so t = 100 / 400 = 0.25, five units along.
int goal_circlehit(Fixed cx, Fixed cz, Fixed dx, Fixed dz, int32_t r2, Fixed* t)
{
    int64_t dd = ((int64_t)dx * dx + (int64_t)dz * dz) >> 16;
    // A step too short to have a squared length in Fixed has no direction to test and would divide
    // by zero.
    if (dd == 0)
        return 0;
    int64_t dc = ((int64_t)dx * cx + (int64_t)dz * cz) >> 16;
    int64_t cross = ((int64_t)cx * dz - (int64_t)cz * dx) >> 16;
    // The cross product squared overflows 64 bits for a long step far from
    // the circle (a kick in a skip's 30-tick slice); such a step misses.
    const __int128 miss = ((__int128)cross * cross) >> 16;
    const int64_t reach = (dd * ((int64_t)r2 << 16)) >> 16;
    // Both sides carry the factor dd: the squared distance of the line from the centre against the
    // squared radius.
    if (miss > reach)
        return 0;
    int64_t disc = reach - (int64_t)miss;
    // disc is a Fixed value, and shifting it by 16 before the root makes the root Fixed too.
    int64_t root = (int64_t)fx_isqrt64((uint64_t)disc << 16);
    // Takes the smaller solution, the entry. It is negative when the step starts inside the circle
    // or past it, and accept() then refuses it.
    int64_t v = ((dc - root) << 16) / dd;
    *t = v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : (Fixed)v;
    return 1;
}

int goal_posttest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best)
{
    const Frame& f = frame();
    // Sum of both radii, cut to whole units. The centre tested is the post on the side where the
    // step ends.
    int32_t r = (f.P / 2 + f.r) >> 16;
    return circletest(prev->x, prev->z, cur->x, cur->z, withsign(f.postX, cur->x), withsign(f.postZ, cur->z), r * r,
                      best);
}

int goal_bartest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best)
{
    const Frame& f = frame();
    int32_t r = (f.B / 2 + f.r) >> 16;
    // Height takes the place of x. The bar counts as endless here; goalframe limits its length.
    return circletest(prev->y, prev->z, cur->y, cur->z, f.barY, withsign(f.postZ, cur->z), r * r, best);
}

int goal_backtest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check)
{
    // Moving away from the middle of the pitch tests the inner plane, moving towards it the outer
    // one.
    bool outward = fxabs(cur->z) >= fxabs(prev->z);
    return backplane(prev, cur, best, check, outward);
}

int goal_sideinnertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check)
{
    const Frame& f = frame();
    return planetest(prev, cur, best, check, AXIS_X, f.sideIn, true, [&](const FixedPoint& h) {
        // The far limit follows the slope of the back net at the height of the hit.
        return h.y <= f.roofIn && h.z >= f.L2 && h.z <= backinner(f, h.y);
    });
}

int goal_roofinnertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check)
{
    const Frame& f = frame();
    return planetest(prev, cur, best, check, AXIS_Y, f.roofIn, true, [&](const FixedPoint& h) {
        // At roof height the back net's depth is just backInnerTop, so no slope is needed.
        return h.x <= f.sideIn && h.z >= f.L2 && h.z <= goalnet.backInnerTop;
    });
}

int goal_roofoutertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check)
{
    const Frame& f = frame();
    // False asks for a downward crossing, a ball falling onto the roof.
    return planetest(prev, cur, best, check, AXIS_Y, f.roofOut, false, [&](const FixedPoint& h) {
        return h.x <= f.sideOut && h.z >= f.L2 && h.z <= goalnet.backOuterTop;
    });
}

int goal_sideoutertest(const FixedPoint* prev, const FixedPoint* cur, Fixed* best, int check)
{
    const Frame& f = frame();
    return planetest(prev, cur, best, check, AXIS_X, f.sideOut, false, [&](const FixedPoint& h) {
        return h.y <= f.roofOut && h.z >= f.L2 && h.z <= backouter(f, h.y);
    });
}

void goal_reflect(BallPath* path, const FixedPoint* n, Fixed restitution)
{
    FixedPoint& v = path->genVelocity;
    Fixed speed = length3(v.x, v.y, v.z);
    // A ball at rest has no direction, and the division below needs a speed.
    if (speed == 0)
        return;
    // u points back along the flight, so 2(u.n)n - u is the mirrored way out. n must have length
    // 1. Falling at 10 onto a normal of (0, 1, 0) with restitution 0.6 gives 6 upwards.
    FixedPoint u = {fixdiv(fx_wrapneg(v.x), speed), fixdiv(fx_wrapneg(v.y), speed), fixdiv(fx_wrapneg(v.z), speed)};
    Fixed un = fixmul(u.x, n->x) + fixmul(u.y, n->y) + fixmul(u.z, n->z);
    Fixed twice = 2 * un;
    Fixed scale = fixmul(restitution, speed);
    v.x = fixmul(fixmul(twice, n->x) - u.x, scale);
    v.y = fixmul(fixmul(twice, n->y) - u.y, scale);
    v.z = fixmul(fixmul(twice, n->z) - u.z, scale);
}

// Changes path and sample to suit the contact, but does not touch the flight model; the caller
// reloads it afterwards. Wood and walls return at once with a rebound, nets go on to choose a rest
// point.
void goal_respond(MatchBall* ball, BallPath* path, BallSample* s, int kind, const FixedPoint* impact)
{
    const Frame& f = frame();
    const FixedPoint I = *impact;
    FixedPoint& v = path->genVelocity;
    switch (kind) {
    case GOALK_POST:
        settick(&path->woodworkTick, path->generatedTicks);
        s->flags |= BPS_POST;
        postbounce(path, f, I);
        return;
    case GOALK_BAR:
        settick(&path->woodworkTick, path->generatedTicks);
        s->flags |= BPS_BAR;
        barbounce(path, f, I);
        return;
    case GOALK_SIDEWALL:
        s->flags |= BPS_WALL;
        v.x = wallrebound(v.x);
        path->genPosition = I;
        return;
    case GOALK_ENDWALL:
        s->flags |= BPS_WALL;
        v.z = wallrebound(v.z);
        path->genPosition = I;
        return;
    default:
        break;
    }
    if (kind < GOALK_ROOFIN || kind > GOALK_BACKOUT)
        return;

    // A net contact: the ball is held and pulled to a rest point.
    bool sameSigns = (I.x < 0) == (I.z < 0);
    int part = 0;
    FixedPoint rest = I;
    switch (kind) {
    case GOALK_ROOFIN:
        part = 1;
        rest.y = 0;
        v.y = 0;
        break;
    case GOALK_SIDEIN:
    case GOALK_SIDEOUT: {
        // Whether x and z have the same sign tells the two side nets apart in a way that holds for
        // both goals.
        part = kind == GOALK_SIDEIN ? (sameSigns ? 3 : 2) : (sameSigns ? 7 : 6);
        rest.y = 0;
        // Lets the ball run on for 7.5 steps' worth of its z speed, then keeps the rest point two
        // units clear of the goal line and of the foot of the back net.
        Fixed z = fx_wrapadd(I.z, fixmul(0x78000, v.z));
        if (fxabs(z) > goalnet.backInnerBottom)
            z = withsign(goalnet.backInnerBottom - (2 << 16), I.z);
        else if (fxabs(z) < f.L2)
            z = withsign(f.L2 + (2 << 16), I.z);
        rest.z = z;
        break;
    }
    case GOALK_BACKIN: {
        part = 4;
        // Keeps the rest point 16 units clear of the side net, however fast the ball drifts
        // across.
        Fixed limit = f.postX - f.r - (16 << 16);
        Fixed x = fx_wrapadd(I.x, 5 * v.x);
        if (fxabs(x) > limit)
            x = withsign(limit, v.x);
        rest = {x, 0, I.z};
        break;
    }
    case GOALK_ROOFOUT:
        part = 5;
        // Six units below the contact. goal_netstep does not pull part 5 towards its rest point,
        // but the ball's landing point is still taken from it.
        rest.y = fx_wrapsub(I.y, 6 << 16);
        break;
    case GOALK_BACKOUT:
        part = 8;
        // A ball hitting the back from outside comes to rest at the foot of the net.
        rest = {I.x, 0, withsign(goalnet.backOuterBottom, I.z)};
        break;
    }
    path->netEntryPrev = path->genPrevPosition;
    path->netState = 2;
    path->netPart = part;
    // Parts 1..8 take consecutive flag bits from 0x10000, so part 4 sets 0x80000.
    s->flags |= (0x10000u << (part - 1)) | BPS_INNET;
    path->netRestPoint = rest;
    ball->landingPoint = {rest.x >> 16, rest.y >> 16, rest.z >> 16};
    // Only contacts from inside can press into a second net at once.
    if (kind == GOALK_ROOFIN || kind == GOALK_SIDEIN || kind == GOALK_BACKIN)
        goal_netdamp(path);
}

// Handles the nets next to the one that holds the ball: when it also presses outward against one
// of them, that speed turns back at a quarter. Which nets are checked depends on netPart, so that
// must be set first.
void goal_netdamp(BallPath* path)
{
    const Frame& f = frame();
    FixedPoint& v = path->genVelocity;
    const FixedPoint& p = path->genPosition;
    auto xrule = [&] {
        // A positive product means the ball is still moving away from the centre. Without this
        // test a speed already turned back would be turned again.
        if (fxabs(p.x) >= f.sideIn && (int64_t)v.x * p.x > 0)
            v.x = fixmul(v.x, -16384);
    };
    auto zrule = [&] {
        if (fxabs(p.z) >= goalnet.backInnerTop && (int64_t)v.z * p.z > 0)
            v.z = fixmul(v.z, -16384);
    };
    switch (path->netPart) {
    case 1:
        xrule();
        zrule();
        break;
    case 2:
    case 3:
        if (path->genPrevPosition.y >= f.roofIn && v.y > 0)
            v.y = fixmul(v.y, -16384);
        zrule();
        break;
    case 4:
        xrule();
        break;
    default:
        break;
    }
}

// One step of a ball held by a net: first whether it is still held, then its new velocity, which
// goes to the flight model at the end.
void goal_netstep(BallPath* path)
{
    const Frame& f = frame();
    FixedPoint& v = path->genVelocity;
    FixedPoint& p = path->genPosition;
    int part = path->netPart;
    Fixed zs = path->netEntryPrev.z, xs = path->netEntryPrev.x;

    // Still pressed into its net part?
    FixedPoint ref = {0, 16 << 16, withsign(goalnet.backInnerTop - (16 << 16), zs)};
    Fixed best = NOFRACTION;
    int held = 1;
    switch (part) {
    case 1:
        held = goal_roofinnertest(&ref, &p, &best, 0);
        break;
    case 2:
    case 3:
        held = goal_sideinnertest(&ref, &p, &best, 0);
        break;
    case 4:
        // Further out than this the ball counts as held without a test, through the initial value
        // of held.
        if (fxabs(p.z) < goalnet.backInnerBottom + (16 << 16)) {
            // The reference takes the ball's own height, because the depth of a sloping net
            // depends on height.
            ref.y = fxmin(p.y, f.roofIn - (16 << 16));
            held = backplane(&ref, &p, &best, 0, true);
        }
        break;
    case 5:
        ref.y = f.roofOut + (16 << 16);
        held = goal_roofoutertest(&ref, &p, &best, 0);
        break;
    case 6:
    case 7:
        ref.x = withsign(f.postX + (16 << 16) + f.r, xs);
        held = goal_sideoutertest(&ref, &p, &best, 0);
        break;
    case 8:
        ref.z = withsign(goalnet.backOuterBottom + (16 << 16), zs);
        held = backplane(&ref, &p, &best, 0, false);
        break;
    default:
        break;
    }
    // State 1 starts the leaving timer. The velocity below is still worked out for this step.
    if (!held) {
        path->netState = 1;
        path->netTimer = NET_LEAVE_TICKS;
    }

    if (part != 5) {
        Fixed before = length3(v.x, 0, v.z);
        v.x = fixmul(v.x, 49152);
        v.y = fixmul(v.y, 49152);
        v.z = fixmul(v.z, 49152);
        FixedPoint d = {fx_wrapsub(path->netRestPoint.x, p.x), fx_wrapsub(path->netRestPoint.y, p.y),
                        fx_wrapsub(path->netRestPoint.z, p.z)};
        int64_t wx = d.x >> 16, wy = d.y >> 16, wz = d.z >> 16;
        int64_t L = (int64_t)fx_isqrt64((uint64_t)(wx * wx + wy * wy + wz * wz));
        if (L < 5)
            L = 5;
        // The pull is 0.8 towards the rest point at any distance from 5 units up. The floor on L
        // makes it fade closer in: 2 units away it is 2 * 0.8 / 5 = 0.32, so the ball settles
        // instead of swinging past.
        Fixed pull = fixdiv(52429, (Fixed)(L << 16));
        v.x = fx_wrapadd(v.x, fixmul(d.x, pull));
        v.y = fx_wrapadd(v.y, fixmul(d.y, pull));
        v.z = fx_wrapadd(v.z, fixmul(d.z, pull));
        Fixed after = length3(v.x, 0, v.z);
        // Caps horizontal speed at 16.0 only when the pull has raised it; a ball that arrived
        // faster and is slowing keeps its speed.
        if (after > before && after > (16 << 16)) {
            int32_t a = fixatan2fine(v.x, v.z);
            Fixed s, c;
            fixsincosfine(a, &s, &c);
            v.x = fixmul(16 << 16, s);
            v.z = fixmul(16 << 16, c);
        }
    } else {
        int64_t h2 = ((int64_t)v.x * v.x + (int64_t)v.z * v.z) >> 16;
        // Falling onto the roof faster than 8.0 horizontally makes the ball skip: up at 0.3 of its
        // fall speed, held within 3.0 to 5.0, with horizontal speed cut to a fifth.
        if (h2 > ((int64_t)64 << 16) && v.y < 0) {
            Fixed up = fixmul(v.y, -19661);
            v.y = up < (3 << 16) ? (3 << 16) : up > (5 << 16) ? (5 << 16) : up;
            v.x = fixmul(v.x, 13107);
            v.z = fixmul(v.z, 13107);
        } else {
            // The roof sags under the ball between the bar and the back.
            Fixed h = fx_wrapsub(f.roofOut, p.y);
            Fixed az = fxabs(p.z);
            Fixed fr = fx_wrapsub(f.L2, az), bk = fx_wrapsub(goalnet.backOuterTop, az);
            Fixed span = fx_wrapsub(goalnet.backOuterTop, f.L2);
            int64_t sum = (int64_t)length3(fr, h, 0) + length3(bk, h, 0);
            // The roof counts as stretched when the way from front edge to ball to back edge
            // exceeds the straight span by a tenth. Over a span of 40 with the ball in the middle,
            // that needs a sag of about 9.2.
            if (sum - span > fixmul(span, 6554)) {
                int zsign = sign(p.z);
                Angle a1 = fx_atan2(zsign * fr, h), a2 = fx_atan2(zsign * bk, h);
                // Half the sum of the directions to the two edges gives the normal. In the middle
                // they cancel and it points straight up; elsewhere it leans.
                Angle m = fx_anglewrap(a1 + a2) / 2;
                FixedPoint normal = {0, fixcos(m), fixsin(m)};
                Fixed vy = fxabs(v.y);
                // Nearly still, the ball gets a small fixed push upwards and loses its horizontal
                // speed. Below 2.0 it rebounds with 0.98, falling faster with 0.3, and rising at
                // 2.0 or more it is left alone.
                if (vy < 328)
                    v = {0, 12124, 0};
                else if (vy < (2 << 16))
                    goal_reflect(path, &normal, 64225);
                else if (v.y < 0)
                    goal_reflect(path, &normal, 19661);
            }
            if (fxabs(p.x) > f.sideOut)
                v.x = fx_wrapneg(v.x);
        }
    }
    bphys_setvel(&v);
}

// Records a goal once per path. It is refused if the boards were hit earlier or in the same step,
// or if the ball went out ten or more ticks ago.
void goal_entered(BallPath* path, BallSample* sample)
{
    int now = path->generatedTicks;
    if (path->goalTick != BPATH_NOTICK)
        return;
    if (path->boardTick != BPATH_NOTICK && path->boardTick <= now)
        return;
    if (path->outTick != BPATH_NOTICK && now >= path->outTick + 10)
        return;
    sample->flags |= BPS_OUT | BPS_GOAL;
    driver.entryPoint = path->genPosition;
    path->goalTick = (uint16_t)now;
    PlayerRecord* k = matchball.lastKicker;
    // The kicker is credited with a shot only when the ball goes in at the end that differs from
    // his team's end value, with 1 standing for positive z.
    if (k && k->team && k->team->end != (path->genPosition.z > 0 ? 1u : 0u)) {
        matchball.flags |= BALL_SHOTONGOAL;
        msv_AEV_notekick(k);
    }
}

Fixed goal_boardstest(const FixedPoint* prev, const FixedPoint* cur, FixedPoint* normal)
{
    // In 64 bits: a ball far beyond the boards must not wrap round.
    const Frame& f = frame();
    int64_t ax = fxabs(prev->x), ay = prev->y, az = fxabs(prev->z);
    int64_t bx = fxabs(cur->x), by = cur->y, bz = fxabs(cur->z);
    int64_t stand = 160 << 16;
    // Both ends of the step must be at 160 or higher for the stand. Such a step is judged here
    // alone and does not reach the low boards.
    if (ay >= stand && by >= stand) {
        int64_t line = (int64_t)f.L2 + (352 << 16);
        if (az < line && line <= bz) {
            *normal = {0, N_UP, prev->z > 0 ? -N_OUT : N_OUT};
            driver.boundaryKind = 2;
            return ONE / 2;
        }
        return -1;
    }
    int64_t endLine = (int64_t)f.L2 + (288 << 16);
    // The boards lean back one unit for each unit of height: a ball at height 10 meets them 298
    // units behind the goal line, not 288. They end 288 units inside the touch lines.
    if (az < endLine + ay && bz >= by + endLine && bx < (int64_t)f.W2 - (288 << 16)) {
        *normal = {0, N_UP, prev->z > 0 ? -N_OUT : N_OUT};
        driver.boundaryKind = 1;
        // Reports a fixed half, not the computed crossing, so boards() puts the ball midway along
        // the step.
        return ONE / 2;
    }
    int64_t sideLine = (int64_t)f.W2 + (160 << 16);
    // The same slope beside the pitch, from 160 units outside the touch line and only between the
    // goal lines.
    if (ax < sideLine + ay && bx >= by + sideLine && bz < f.L2) {
        *normal = {prev->x > 0 ? -N_OUT : N_OUT, N_UP, 0};
        driver.boundaryKind = 1;
        return ONE / 2;
    }
    return -1;
}

namespace {

// Walls, goal frame and nets: the contact met first in the step, or none.
int contacts(MatchBall* ball, BallPath* path, BallSample* s, const Frame& f, Fixed* best)
{
    int kind = GOALK_NONE;
    if (int k = walls(f, path, best))
        kind = k;
    if (path->netState == 2) {
        // Runs before the net tests, so a speed turned back here is what any new contact starts
        // from. A held ball is not tested against posts, bar or the outside of the nets.
        goal_netdamp(path);
        if (int k = netentry(f, path, s, best))
            kind = k;
    } else {
        if (int k = goalframe(f, path, best))
            kind = k;
        // netentry runs in both branches, because it also advances prevInside and the mouth test's
        // record.
        if (int k = netentry(f, path, s, best))
            kind = k;
        if (int k = netoutside(f, path, best))
            kind = k;
    }
    (void)ball;
    return kind;
}

}  // namespace

// Called for a generated step whose previous and current points are already in the path. It notes
// heights and bounces, finds and answers the earliest contact, then settles goal, out, boards and
// areas. The later parts rely on flags and positions left by the earlier ones.
void bphys_goalcollide(MatchBall* ball, BallPath* path, BallSample* s)
{
    DriverState& d = driver;
    const Frame& f = frame();
    d.entered = 0;
    Fixed best = NOFRACTION;
    int kind = GOALK_NONE;

    // Height crossings come before bounce(), which sets the height to 0.
    crossing(ball, path, s, HIGH_CROSS, BPS_CROSS142, &path->highCrossCount, &ball->highCrossPoint,
             &ball->highCrossTick);
    crossing(ball, path, s, HEAD_CROSS, BPS_CROSS85, &path->headCrossCount, &ball->headCrossPoint,
             &ball->headCrossTick);
    bounce(ball, path, s);

    // Well inside the field, with the ball not held by a net, no wall, post,
    // bar, net or goal line is within the step: only the mouth test's
    // record of the last point inside is kept.
    const Fixed two = 2 << 16;
    // Larger coordinates of both ends are used, so a step reaching the edge from either direction
    // takes the full tests.
    if (path->netState != 2 && fxmax(path->genAbs[0], path->genAbs[2]) < f.W2 - f.r - ONE - two &&
        fxmax(path->genAbs[1], path->genAbs[3]) < f.L2 - f.P - f.r - two - two) {
        insidepoint(path, s);
    } else {
        kind = contacts(ball, path, s, f, &best);
    }

    if (kind == GOALK_NONE) {
        if (d.entered)
            goal_entered(path, s);
    } else {
        FixedPoint impact = lerp(path->genPrevPosition, path->genPosition, best);
        // Kept because goal_respond overwrites it. After a contact the entry counts as a goal only
        // if the ball still moves the same way in z, so one thrown back out by the post does not
        // count.
        Fixed oldvz = path->genVelocity.z;
        goal_respond(ball, path, s, kind, &impact);
        // The flight model has to take over the new position and speed before the next step is
        // generated.
        reloadflight(path);
        if (d.entered && (int64_t)oldvz * path->genVelocity.z > 0)
            goal_entered(path, s);
        refreshabs(path);
    }

    // Out needs three units more than a ball's radius beyond the line. This must precede boards(),
    // which acts only on a sample marked out.
    if (path->genAbs[1] > f.L2 + f.r + (3 << 16) || path->genAbs[0] > f.W2 + f.r + (3 << 16)) {
        settick(&path->outTick, path->generatedTicks);
        s->flags |= BPS_OUT;
    }
    boards(path, s);
    // Repeated because boards() may have moved the ball, and areas() reads these values.
    refreshabs(path);
    areas(path, s);
    // Last, since it stores the finished flags of this sample for the next step.
    netflags(path, s);
}
