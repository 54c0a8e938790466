// Launch solvers and entry points.
#include "match/launch.h"

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bphys.h"
#include "match/flight.h"
#include "match/kick.h"
#include "match/stat.h"
#include "match/team.h"

namespace {

constexpr Fixed ONE = FX_ONE;
// In 16.16 units a tick: the limit for ground launches and lobs, and the ceiling in
// ball_launchcapped unless a header works out its own.
constexpr Fixed LIMIT_SPEED = 40 << 16;
// Replaces a ground speed that is over its limit, caps an arc's horizontal speed, and is the
// vertical limit for lobs and for capped kicks other than headers.
constexpr Fixed OVER_LIMIT = 35 << 16;
constexpr Fixed ARC_VERTICAL = 25 << 16;
constexpr Fixed GRAVITY_TICK = -12124;
constexpr int KIND_HEADER = 4;
constexpr int KIND_PUSH = 2;
// The ratings byte a header's power grows with, and the two diving headers.
constexpr int SKILL_HEADING = 6;
constexpr int SEQ_DIVINGHEADER_A = 243;
constexpr int SEQ_DIVINGHEADER_B = 244;

// Whole-unit x/z distance and fine direction from one Fixed point to another.
void horizontal(const FixedPoint* from, const FixedPoint* to, Fixed* D, int32_t* angle)
{
    // Shifting before subtracting floors each coordinate, so distance and direction both ignore
    // fractions: from 10.9 to 20.1 gives 10, not 9.2.
    int32_t dx = (to->x >> 16) - (from->x >> 16), dz = (to->z >> 16) - (from->z >> 16);
    *D = fx_wrapshl(fixlength(dx, dz), 16);
    *angle = fixatan2fine(dx, dz) & 0xFFFF;
}

// Sine goes to x and cosine to z, matching the (dx, dz) order that horizontal gives fixatan2fine.
// Swapping them in one place alone would mirror the launch direction.
void along(Fixed speed, int32_t angle, Fixed vy, FixedPoint* out)
{
    Fixed s, c;
    fixsincosfine(angle, &s, &c);
    *out = {fixmul(speed, s), vy, fixmul(speed, c)};
}

// Clamps both signs and ORs its bit in, so a LAUNCH_SPEEDMISSED already set in the result
// survives. The limit must be zero or more.
Fixed clampabs(Fixed v, Fixed limit, int* result)
{
    if (v > limit) {
        *result |= LAUNCH_LIMITED;
        return limit;
    }
    if (v < -limit) {
        *result |= LAUNCH_LIMITED;
        return -limit;
    }
    return v;
}

FixedPoint towhole(const PitchPoint* p) { return {fx_wrapshl(p->x, 16), fx_wrapshl(p->y, 16), fx_wrapshl(p->z, 16)}; }

// The ball at rest where it is, ready to be given a velocity.
void beginlaunch()
{
    FixedPoint here = matchball.positionFx;
    ball_place(&here, 0, 1);
}

// Velocity set: notes the kicker and rebuilds the path.
void endlaunch(PlayerRecord* kicker, int kind, int32_t flag)
{
    MatchBall& b = matchball;
    // Velocity and spin must be final by now, because the path is built from them. With no kicker,
    // the noted kick and launchFlag keep their earlier values.
    b.flags &= ~BALL_CONTROLLED;
    b.horizSpeed = fx_octdist(b.velocity.x, b.velocity.z);
    if (kicker) {
        ball_notekick(kicker, kind);
        b.launchFlag = flag;
    }
    bpath_rebuild(&b.path, b.velocity.x, b.velocity.y, b.velocity.z, b.spin, BPATH_SLOTS);
}

}  // namespace

int ball_solvelaunch(const FixedPoint* from, const FixedPoint* to, int32_t ticks, Fixed limit, FixedPoint* out)
{
    Fixed D;
    int32_t a;
    horizontal(from, to, &D, &a);
    Fixed speed = ball_groundspeed(D, fx_wrapshl(ticks, 16));
    int result = 0;
    // The replacement is OVER_LIMIT, not the limit itself: under ball_launchat's limit of 40, a
    // speed of 39 stays and 41 becomes 35.
    if (speed > limit) {
        speed = OVER_LIMIT;
        result = LAUNCH_LIMITED;
    }
    along(speed, a, 0, out);
    return result;
}

int ball_solvearc(const FixedPoint* from, const FixedPoint* to, int32_t spin, int32_t ticks, FixedPoint* out)
{
    (void)spin;
    // ticks indexes flightRecip below, so it is range-checked first. A failed solve still writes a
    // zero velocity, which the entry points launch with.
    if (ticks < 0 || ticks >= FLIGHT_TICKS) {
        *out = {0, 0, 0};
        return LAUNCH_LIMITED;
    }
    Fixed D;
    int32_t a;
    horizontal(from, to, &D, &a);
    int result = 0;
    // flightRecip[t] is the horizontal speed needed per unit of distance to arrive in t ticks;
    // ball_predictlanding divides by the same entry to go the other way.
    Fixed h = fixmul(flightRecip[ticks], D);
    Fixed v = ball_vyfor(from->y, to->y, ticks << 16);
    if (h > OVER_LIMIT) {
        h = OVER_LIMIT;
        result = LAUNCH_LIMITED;
    }
    // Just the upward speed is capped here; a steep downward one passes unchanged, unlike in the
    // capped and lob solvers, which clamp both signs.
    if (v > ARC_VERTICAL) {
        v = ARC_VERTICAL;
        result = LAUNCH_LIMITED;
    }
    along(h, a, v, out);
    return result;
}

int ball_solvecapped(const FixedPoint* from, const FixedPoint* to, int32_t spin, Fixed speed, Fixed verticalLimit,
                     FixedPoint* out)
{
    (void)spin;
    Fixed D;
    int32_t a;
    horizontal(from, to, &D, &a);
    // Works the other way round from ball_solvearc: the tick count is looked up from the wanted
    // speed, and the speed is then read back from that tick's table entry.
    int t = flight_findtick(D, speed);
    if (t < 0 || t >= FLIGHT_TICKS) {
        *out = {0, 0, 0};
        return LAUNCH_LIMITED;
    }
    int result = 0;
    Fixed h = fixmul(flightRecip[t], D);
    // The launch uses the table's speed, not the one asked for. Asking for 20 and getting 19.2
    // misses by 0.8, so the flag is set, but the velocity is still written.
    Fixed miss = speed - h;
    if (miss > ONE / 2 || miss < -ONE / 2)
        result |= LAUNCH_SPEEDMISSED;
    Fixed v = clampabs(ball_vyfor(from->y, to->y, t << 16), verticalLimit, &result);
    along(h, a, v, out);
    return result;
}

int ball_solvelob(const FixedPoint* from, const FixedPoint* to, int32_t spin, Fixed apex, int risingHit,
                  Fixed speedLimit, Fixed verticalLimit, FixedPoint* out)
{
    (void)spin;
    // The apex is an absolute height, not a rise. A ball at 9 with an apex of 5 is given 13
    // instead.
    if (apex < from->y)
        apex = from->y + (4 << 16);
    Fixed T = ball_timetorise(from->y, apex);
    if (T < 0)
        risingHit = 0;
    Fixed v = ball_vyafter(T);
    // Negative times mean that the ball is not at the target height then; starting from -1 keeps
    // that meaning if ball_timesat leaves one unset.
    Fixed later = -ONE, earlier = -ONE;
    ball_timesat(from->y, to->y, v, &later, &earlier);
    Fixed t = risingHit ? earlier : later;
    Fixed other = risingHit ? later : earlier;
    // If the wanted crossing does not exist, the other one is used, so a hit on the rise can
    // become one on the way down.
    if (t < 0 && other > 0)
        t = other;
    int32_t n = flight_roundticks(t);
    if (n < 0 || n >= FLIGHT_TICKS) {
        *out = {0, 0, 0};
        return LAUNCH_LIMITED;
    }
    Fixed D;
    int32_t a;
    horizontal(from, to, &D, &a);
    int result = 0;
    Fixed h = fixmul(flightRecip[n], D);
    // Squares in 64 bits: 16.16 would overflow from about 181 units a tick.
    int64_t sum = (((int64_t)h * h) >> 16) + (((int64_t)v * v) >> 16);
    int64_t limits = (((int64_t)speedLimit * speedLimit) >> 16) + (((int64_t)verticalLimit * verticalLimit) >> 16);
    // The limit is on the combined speed. With limits 40 and 35 the squares allow 2825, so h 50
    // with v 10 (2600) passes unscaled. The sum > 0 test guards the division, and the ratio stays
    // below 1.
    if (sum > limits && sum > 0) {
        Fixed scale = fixtablecurve((Fixed)((limits << 16) / sum));
        h = fixmul(h, scale);
        v = fixmul(v, scale);
        result |= LAUNCH_LIMITED;
    }
    // Still needed after the combined test: h 0 with v 50 makes 2500, under 2825, yet v must come
    // down to 35.
    v = clampabs(v, verticalLimit, &result);
    along(h, a, v, out);
    return result;
}

void ball_launchat(PlayerRecord* kicker, const PitchPoint* target, int32_t ticks, int kind)
{
    MatchBall& b = matchball;
    beginlaunch();
    // The target's height is ignored, since this launch runs along the ground; the arc, lob and
    // capped launches pass it on through towhole.
    FixedPoint to = {fx_wrapshl(target->x, 16), 0, fx_wrapshl(target->z, 16)};
    ball_solvelaunch(&b.positionFx, &to, ticks, LIMIT_SPEED, &b.velocity);
    b.velocity.y = 0;
    b.landingPoint = {target->x, 0, target->z};
    b.flightTicks = ticks;
    b.spin = 0;
    endlaunch(kicker, kind, 0);
}

void ball_launcharc(PlayerRecord* kicker, const PitchPoint* target, int32_t ticks, int32_t spin, int kind)
{
    MatchBall& b = matchball;
    beginlaunch();
    b.spin = spin;
    FixedPoint to = towhole(target);
    ball_solvearc(&b.positionFx, &to, spin, ticks, &b.velocity);
    endlaunch(kicker, kind, 0);
}

void ball_launchlob(PlayerRecord* kicker, const PitchPoint* target, int32_t spin, int risingHit, int32_t apexHeight,
                    int kind)
{
    MatchBall& b = matchball;
    beginlaunch();
    b.spin = spin;
    FixedPoint to = towhole(target);
    ball_solvelob(&b.positionFx, &to, spin, fx_wrapshl(apexHeight, 16), risingHit, LIMIT_SPEED, OVER_LIMIT,
                  &b.velocity);
    endlaunch(kicker, kind, 0);
}

void ball_launchcapped(PlayerRecord* kicker, const PitchPoint* target, Fixed speed, int32_t spin, int kind)
{
    MatchBall& b = matchball;
    Fixed limit = LIMIT_SPEED, vertical = OVER_LIMIT;
    bool header = kind == KIND_HEADER && kicker;
    if (header) {
        // The incoming ball's speed lends a header its power.
        Fixed s = fixtablecurve(fixmul(b.velocity.y, b.velocity.y) + fixmul(b.horizSpeed, b.horizSpeed));
        int heading = kicker->ratings ? kicker->ratings->skills[SKILL_HEADING] : 0;
        // 0.65 of the incoming speed, a quarter of the rating in whole units, and 9.5. Speed 4
        // with rating 31 gives 2.6 + 7 + 9.5 = 19.1; a diving header adds 5, and the 23.5 ceiling
        // then cuts 24.1.
        limit = fixmul(42598, s) + ((heading / 4) << 16) + 0x98000;
        if (kicker->action.motion == SEQ_DIVINGHEADER_A || kicker->action.motion == SEQ_DIVINGHEADER_B)
            limit += 5 << 16;
        if (limit > 0x178000)
            limit = 0x178000;
        // 0.4 of the incoming speed plus 3, so 10 gives 7, and the ceiling of 10 is reached at
        // 17.5.
        vertical = fixmul(26214, s) + (3 << 16);
        if (vertical > (10 << 16))
            vertical = 10 << 16;
    }
    // Must follow the header block, which reads the incoming velocity that placing the ball at
    // rest discards.
    beginlaunch();
    b.spin = spin;
    FixedPoint to = towhole(target);
    ball_solvecapped(&b.positionFx, &to, spin, speed < limit ? speed : limit, vertical, &b.velocity);
    // Scaled after the solve, so these factors act on top of the limits: the vertical part is cut
    // to 0.9, making a capped 10 into 9.
    if (header) {
        b.velocity.x = fixmul(b.velocity.x, kickpower.HEADER_POWER_SHORT);
        b.velocity.z = fixmul(b.velocity.z, kickpower.HEADER_POWER_SHORT);
        b.velocity.y = fixmul(b.velocity.y, 58982);
    }
    endlaunch(kicker, kind, 0);
}

void ball_launchvel(PlayerRecord* kicker, const FixedPoint* velocity, int32_t spin, int32_t flag, int kind)
{
    MatchBall& b = matchball;
    // Copied before beginlaunch, so a caller may pass the ball's own velocity without it being
    // reset first.
    FixedPoint v = *velocity;
    beginlaunch();
    b.velocity = v;
    b.spin = spin;
    endlaunch(kicker, kind, flag);
}

void ball_reflect(PlayerRecord* kicker, const FixedPoint* n, Fixed restitution, int32_t flag)
{
    MatchBall& b = matchball;
    b.flags &= ~BALL_REBOUNDED;
    FixedPoint& v = b.velocity;
    // There is no beginlaunch here, as the current velocity is the input. For a normal along x and
    // v.x of -10, a restitution of 1.0 leaves about 0 and 2.0 gives about 10.
    Fixed dot = fixmul(v.x, n->x) + fixmul(v.y, n->y) + fixmul(v.z, n->z);
    Fixed along = fixmul(dot, restitution + 1);
    v.x -= fixmul(n->x, along);
    v.y -= fixmul(n->y, along);
    v.z -= fixmul(n->z, along);
    endlaunch(kicker, 0, flag);
}

void ball_push(PlayerRecord* kicker, Angle angle, Fixed speed)
{
    MatchBall& b = matchball;
    bphys_setcarried(1);
    // Saved before beginlaunch resets it; a ball pushed in the air keeps its vertical speed, held
    // within 6 either way.
    Fixed vy = b.velocity.y;
    beginlaunch();
    Fixed s, c;
    fixsincos(angle, &s, &c);
    b.velocity.x = fixmul(speed, s);
    b.velocity.z = fixmul(speed, c);
    // A low ball is set down at height 9 with no vertical speed. Both the 16.16 and the whole-unit
    // height are written so that they agree.
    if (b.position.y < 14) {
        b.velocity.y = 0;
        b.positionFx.y = 9 << 16;
        b.position.y = 9;
    } else {
        b.velocity.y = vy > (6 << 16) ? (6 << 16) : vy < -(6 << 16) ? -(6 << 16) : vy;
    }
    endlaunch(kicker, KIND_PUSH, 0);
    bphys_setcarried(0);
}

void ball_stop()
{
    beginlaunch();
    matchball.velocity = {0, 0, 0};
    matchball.spin = 0;
    endlaunch(nullptr, 0, 0);
}

void ball_drop()
{
    beginlaunch();
    // Starts with a small downward speed, about 0.185 units a tick, where ball_stop leaves the
    // ball with none.
    matchball.velocity = {0, GRAVITY_TICK, 0};
    matchball.spin = 0;
    endlaunch(nullptr, 0, 0);
}

void ball_predictlanding(Angle angle, Fixed horizSpeed, Fixed vertSpeed, PolarVector* out, int32_t* apex)
{
    Fixed T = ball_timetoapex(vertSpeed);
    *apex = ball_apexheight(0, T) >> 16;
    // Both heights are 0, so the earlier time is the launch itself and the later one the landing.
    Fixed later = 0, earlier = 0;
    ball_timesat(0, 0, vertSpeed, &later, &earlier);
    int32_t t = flight_roundticks(later);
    t = t < 0 ? 0 : t >= FLIGHT_TICKS ? FLIGHT_TICKS - 1 : t;
    // Inverts the arc solver's multiplication: speed 10 with an entry of 0.05 gives 200 units. An
    // entry of 0 gives distance 0 rather than a division by zero.
    Fixed distance = flightRecip[t] ? fixdivwide(horizSpeed, flightRecip[t]) : 0;
    fx_polar4(distance >> 16, angle, out);
}
