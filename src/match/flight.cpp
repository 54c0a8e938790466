// The flight model, its tables and its functions.
#include "match/flight.h"

#include <cstring>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bphys.h"
#include "match/goal.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"

// Answers questions about a ball in the air or on the ground by solving the drag equations in
// 16.16 fixed point instead of stepping the ball. flight_exp and flight_log work from a table of
// powers, and height questions with the time both inside and outside an exponent go through the
// Lambert tables. flight_build fills flightRecip and flightlob by flying lobs with the match's own
// ball, which it leaves changed. The ground functions use whatever ground ball_setground chose
// last.
GroundModel groundmodel;
uint16_t flightRecip[FLIGHT_TICKS];
LobEntry flightlob[FLIGHT_LOBS];

namespace {

constexpr Fixed ONE = FX_ONE;
constexpr Fixed EXP_MAX = 681390;       // e^x still fits 16.16
constexpr Fixed EXP_MIN = -681391;      // below it e^x reads as 0
constexpr Fixed LAMBERT_LOW0 = 176947;  // 2.7
constexpr Fixed LAMBERT_LOW1 = 129761;  // 1.98
constexpr Fixed HALF_TICK = ONE / 2;
constexpr Fixed FAST = 15 << 16;

const GroundModel GroundByWeather[5] = {
    {-677890, 3276800, 5242, -3243921},  {-677890, 3276800, 5242, -3243921}, {-1369758, 1638400, 10485, -1605409},
    {-1721117, 1310720, 13107, -1277671}, {-1022041, 2184533, 7864, -2151598},
};

const Fixed LobSpeeds[FLIGHT_LOBS] = {0x18000, 0x20000, 0x22666, 0x23333, 0x24000, 0x28000,
                                      0x2C000, 0x30000, 0x34000, 0x38000, 0x40000, 0x48000};

// fixmul in 64 bits, saturated.
Fixed mulsat(Fixed a, Fixed b)
{
    int64_t p = ((int64_t)a * b + 0x8000) >> 16;
    return p > 0x7FFFFFFF ? 0x7FFFFFFF : p < -0x7FFFFFFF ? -0x7FFFFFFF : (Fixed)p;
}

// 1.0 / x in 64 bits, saturated.
Fixed recipsat(Fixed x)
{
    if (x == 0)
        return 0x7FFFFFFF;
    int64_t q = ((int64_t)1 << 32) / x;
    return q > 0x7FFFFFFF ? 0x7FFFFFFF : q < -0x7FFFFFFF ? -0x7FFFFFFF : (Fixed)q;
}

// Entries 0 to 255 lie 2.7 above the true value, the rest 1.98. interpolate fetches both
// neighbours through here, so 255 and 256 each lose their own offset.
Fixed lowvalue(int n) { return (Fixed)flightLambertLow[n] - (n < 256 ? LAMBERT_LOW0 : LAMBERT_LOW1); }

Fixed highvalue(int n) { return (Fixed)flightLambertHigh[n] - ONE; }

template <class Value>
Fixed interpolate(int i, int j, Fixed f, Value value)
{
    Fixed a = value(i), b = value(j);
    return a + fixmul(b - a, f);
}

// y = 1024 e (-x): the table index and fraction of a Lambert argument.
void lambertindex(Fixed x, int* i, Fixed* f)
{
    // The tables cover the half of the range next to -1/e. With -e x = 0.75, y is 768.0 and the
    // index 255; an x closer to 0 than about half of -1/e gives a negative index.
    Fixed y = fixmul(cE, fx_wrapneg(x));
    *i = (y >> 16) - 513;
    *f = y & 0xFFFF;
}

int clampindex(int i) { return i < 0 ? 0 : i > 511 ? 511 : i; }

Fixed roundticks(Fixed t) { return (t + HALF_TICK) >> 16; }

// Follows a ball launched at 1.0 through the drag and stores 1 / distance for each tick, the
// distance cut to whole units: at 4.7 the entry is 65536 / 4 = 16384. Below 2 units it reads
// 65535, the most that 16 bits hold. flight_findtick's search needs the entries from tick 1 on
// never to rise.
void buildrecip()
{
    flightRecip[0] = 0;
    Fixed s = ONE, X = 0;
    Fixed k = bphys_dragfx();
    for (int t = 1; t < FLIGHT_TICKS; t++) {
        X += s;
        s -= fixmul(k, s);
        int32_t wholeX = X >> 16;
        Fixed r = wholeX > 0 ? fixdiv(ONE, wholeX << 16) : 65535;
        flightRecip[t] = (uint16_t)(r > 65535 || r < 0 ? 65535 : r);
    }
}

// One lob launched at (1.0, vy, 0) from the centre spot into its entry.
void flylob(LobEntry& e, Fixed vy)
{
    MatchBall& b = matchball;
    e.vy = vy;
    ball_place(&pitchgeom.centreSpot, 0, 0);
    bphys_clear();
    bpath_rebuild(&b.path, ONE, e.vy, 0, 0, BPATH_SLOTS);
    uint16_t tick = b.path.rollTick;
    if (tick == BPATH_NOTICK || tick + 1 >= BPATH_SLOTS) {
        e.rollTick = -1;
        e.rollDistance = 0;
        e.rollLimit = 0;
        return;
    }
    e.rollTick = tick;
    e.rollDistance = b.path.samples[tick].x;
    Fixed step = b.path.samples[tick + 1].x - e.rollDistance;
    // The 9 is a plain integer, so the product is a whole number: a distance of 40.0 with a first
    // rolling step of 0.5 gives 80.0 steps and a limit of 720.
    e.rollLimit = step > 0 ? fixmul(9, fixdiv(e.rollDistance, step)) : 0;
}

// Everything the lobs read besides the ball's own fields, which every lob
// places anew: a match start that finds all of it as the last one that flew
// them did takes their table again.
struct LobKey {
    PitchGeometry pitch;
    GoalNet net;
    BallFlight flight;              // as a lob's clear leaves it
    BallFlightMarks marks;
    unsigned char driver[128];
    const PlayerRecord* owner;
    int32_t periodKind, phase;
};

// The table of the first lobs; the flight's record and markers and the
// goal's step record as they leave them; the rise and landing lists beyond
// the last lob's own (the state hash reads the whole path).
struct LobRun {
    bool kept;
    LobKey key;
    LobEntry lobs[FLIGHT_LOBS - 1];
    BallFlight flight;
    BallFlightMarks marks;
    unsigned char driver[128];
    uint16_t riseEndList[12], landingList[12];
    int riseEndWritten, landingWritten;
    uint32_t generations;           // paths they built
};

LobRun lobrun;

void lobkey(LobKey* k)
{
    // Keys are compared with memcmp, so padding and the unused end of driver start at zero.
    memset(k, 0, sizeof *k);
    k->pitch = pitchgeom;
    k->net = goalnet;
    // Reading the flight after a clear keeps leftovers out of the comparison; the saved copy then
    // restores the real record.
    const BallFlight flight = ballflight;
    bphys_clear();
    k->flight = ballflight;
    ballflight = flight;
    k->marks = ballflightmarks;
    size_t n;
    const void* d = goal_driverstate(&n);
    memcpy(k->driver, d, n < sizeof k->driver ? n : sizeof k->driver);
    k->owner = matchball.owner;
    k->periodKind = matchclock.periodKind;
    k->phase = matchstate.phase;
}

// The first lobs flown, kept when they left nothing behind beyond what
// takefirst puts back: no draw of the match's numbers, no net.
void flyfirst(const LobKey& before)
{
    BallPath& p = matchball.path;
    const uint32_t draws = rnd_matchdraws();
    const BallPath start = p;
    const uint32_t generation = matchball.pathGeneration;
    int rise = 0, land = 0;
    for (int i = 0; i + 1 < FLIGHT_LOBS; i++) {
        flylob(flightlob[i], LobSpeeds[i]);
        // A short list leaves the tail of a longer one behind, so the greatest count tells how
        // many entries the lobs wrote.
        rise = p.riseEndCount > rise ? p.riseEndCount : rise;
        land = p.landingCount > land ? p.landingCount : land;
    }
    size_t n;
    const void* d = goal_driverstate(&n);
    lobrun.kept = draws == rnd_matchdraws() && n <= sizeof lobrun.driver && p.netTimer == start.netTimer &&
                  memcmp(&p.netRestPoint, &start.netRestPoint, sizeof p.netRestPoint) == 0 &&
                  memcmp(&p.netEntryPrev, &start.netEntryPrev, sizeof p.netEntryPrev) == 0;
    if (!lobrun.kept)
        return;
    lobrun.key = before;
    lobrun.generations = matchball.pathGeneration - generation;
    lobrun.flight = ballflight;
    lobrun.marks = ballflightmarks;
    memcpy(lobrun.driver, d, n);
    memcpy(lobrun.lobs, flightlob, sizeof lobrun.lobs);
    memcpy(lobrun.riseEndList, p.riseEndList, sizeof p.riseEndList);
    memcpy(lobrun.landingList, p.landingList, sizeof p.landingList);
    lobrun.riseEndWritten = rise < 12 ? rise : 12;
    lobrun.landingWritten = land < 12 ? land : 12;
}

// The first lobs' table and what they leave in the ball, as flyfirst found.
void takefirst()
{
    BallPath& p = matchball.path;
    memcpy(flightlob, lobrun.lobs, sizeof lobrun.lobs);
    ballflight = lobrun.flight;
    ballflightmarks = lobrun.marks;
    goal_setdriverstate(lobrun.driver);
    memcpy(p.riseEndList, lobrun.riseEndList, lobrun.riseEndWritten * sizeof p.riseEndList[0]);
    memcpy(p.landingList, lobrun.landingList, lobrun.landingWritten * sizeof p.landingList[0]);
    // The count moves on as if the paths had been built, so both ways end on the same generation.
    matchball.pathGeneration += lobrun.generations;
}

void buildlobs()
{
    LobKey key;
    lobkey(&key);
    if (lobrun.kept && memcmp(&key, &lobrun.key, sizeof key) == 0)
        takefirst();
    else
        flyfirst(key);
    // Flown in both cases, since it places the ball and builds the path that takefirst does not
    // restore.
    flylob(flightlob[FLIGHT_LOBS - 1], LobSpeeds[FLIGHT_LOBS - 1]);
}

}  // namespace

Fixed flight_exp(Fixed x)
{
    if (x == 0)
        return ONE;
    if (x < EXP_MIN)
        return 0;
    if (x > EXP_MAX)
        return 0x7FFFFFFF;
    // Splits the size of x into five-bit digits and multiplies one table power for each: 1.0 is
    // 65536 = 2 * 32^3, so flightExp[3][2] alone is used. A negative x becomes 1 over the positive
    // result.
    uint32_t a = x < 0 ? 0u - (uint32_t)x : (uint32_t)x;
    Fixed p = ONE;
    for (int r = 4; r >= 0; r--) {
        uint32_t d = (a >> (5 * r)) & 31;
        if (d)
            p = mulsat(p, flightExp[r][d]);
    }
    return x < 0 ? recipsat(p) : p;
}

// Undoes flight_exp digit by digit: at each level it takes the largest power not above the
// remainder and divides it out. Below 1.0 it works on 1 / x and flips the sign.
Fixed flight_log(Fixed x)
{
    if (x <= 0)
        return -0x7FFFFFFF;
    bool inverse = x < ONE;
    Fixed rem = inverse ? recipsat(x) : x;
    Fixed result = 0;
    for (int r = 3; r >= 0; r--) {
        // Digit 21 at this level would be 21 * 32768 = 688128, beyond EXP_MAX.
        int lo = 0, hi = r == 3 ? 20 : 31;
        while (lo < hi) {
            // Rounded up, or lo = mid would loop for ever once hi is lo + 1.
            int mid = (lo + hi + 1) / 2;
            if (flightExp[r][mid] <= rem)
                lo = mid;
            else
                hi = mid - 1;
        }
        if (lo) {
            result += lo << (5 * r);
            rem = fixdivwide(rem, flightExp[r][lo]);
        }
    }
    return inverse ? -result : result;
}

void ball_setground(int weather)
{
    groundmodel = GroundByWeather[weather < 0 ? 0 : weather > 4 ? 4 : weather];
}

void flight_forgetlobs() { lobrun.kept = false; }

void flight_build()
{
    buildrecip();
    goal_initnet();
    buildlobs();
}

// Scales the question to the launch at 1.0: 40.0 units at speed 2.0 asks when that ball has gone
// 20, so r is 65536 / 20 = 3276. A speed at or above the distance gives tick 1, and a distance
// beyond the table the last tick.
int flight_findtick(Fixed distance, Fixed speed)
{
    if (distance <= 0)
        return 1;
    int64_t q = ((int64_t)speed << 16) / distance;
    Fixed r = q > 0x7FFFFFFF ? 0x7FFFFFFF : q < 0 ? 0 : (Fixed)q;
    if (r > flightRecip[1])
        return 1;
    if (r < flightRecip[FLIGHT_TICKS - 1])
        return FLIGHT_TICKS - 1;
    int lo = 1, hi = FLIGHT_TICKS - 1;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (flightRecip[mid] > r)
            lo = mid;
        else
            hi = mid;
    }
    int32_t dl = flightRecip[lo] - r, dh = r - flightRecip[hi];
    if (dl < 0)
        dl = -dl;
    if (dh < 0)
        dh = -dh;
    return dh < dl ? hi : lo;
}

Fixed ball_groundspeed(Fixed distance, Fixed ticks)
{
    if (ticks < HALF_TICK)
        return FAST;
    const GroundModel& g = groundmodel;
    // den is the share of its whole run that the ball covers in this time. The factors 512 and 4
    // in the constants are divided out after the products.
    Fixed den = ONE - flight_exp(fixmul(g.ln512, ticks) / 512);
    if (den <= 0)
        return FAST;
    return fixdiv(fixmul(distance, g.d4), den) / 4;
}

Fixed ball_groundtime(Fixed distance, Fixed arrival)
{
    const GroundModel& g = groundmodel;
    if (arrival <= 0)
        return 0x7FFFFFFF;
    // inner is the launch speed over the arrival speed. A distance of 0 makes it 1.0 and the time
    // 0.
    Fixed inner = ONE + fixdiv(fixmul(g.d4, distance) / 4, arrival);
    return fixmul(fx_wrapneg(flight_log(inner)), g.invLn);
}

Fixed ball_vyfor(Fixed y0, Fixed y1, Fixed ticks)
{
    if (ticks < HALF_TICK)
        return FAST;
    Fixed num = fixmul(cK4096, y1 - y0) / 4096 - fixmul(cG256, ticks) / 256;
    Fixed den = ONE - flight_exp(fixmul(cLnQ1024, ticks) / 1024);
    if (den == 0)
        return FAST;
    return fixdiv(num, den) + cTerm;
}

// The negated exponent runs the drag backwards from the apex, where vy is 0, so ticks of 0 give 0.
Fixed ball_vyafter(Fixed ticks)
{
    return fixmul(cTerm, ONE - flight_exp(fixmul(fx_wrapneg(cLnQ1024), ticks) / 1024));
}

Fixed ball_timetoapex(Fixed vy)
{
    Fixed den = ONE - fixmul(vy, cKG);
    if (den <= 0)
        return 0;
    return fixmul(flight_log(recipsat(den)), cInvLnQ);
}

Fixed ball_apexheight(Fixed y0, Fixed ticks)
{
    Fixed rise = ONE - flight_exp(fixmul(fx_wrapneg(cLnQ1024), ticks) / 1024);
    return y0 + fixmul(cTerm, ticks + fixmul(cInvK, rise));
}

Fixed ball_timetorise(Fixed y0, Fixed y1)
{
    Fixed arg = fixmul(cNegInvE, flight_exp(fixmul(cKKG, y1 - y0) / 32768)) / 16384;
    // The lower branch stays at -1.0 or below, so 0 is free to mean no answer. The -1 handed on is
    // raw, not -1.0.
    Fixed w = ball_lambert0(arg);
    if (w == 0)
        return -1;
    return fixmul(w, cInvLnQ) - cInvK + fixmul(cKG, y1 - y0);
}

// Gives both moments at which the ball passes y1, the later from the principal root and the
// earlier from the lower one. When it returns 0, neither output is written.
int ball_timesat(Fixed y0, Fixed y1, Fixed vy, Fixed* later, Fixed* earlier)
{
    Fixed c = (fixmul(cKG64, y1 - y0) - fixmul(cInvG64, vy)) / 64;
    Fixed z = fixmul(fixmul(cW, vy) + cNegInvE, flight_exp(fixmul(c, cLnQ1024) / 1024)) / 16384;
    Fixed principal, lower;
    if (!ball_lambert2(z, &principal, &lower))
        return 0;
    *later = cInvK + c - fixmul(cInvLnQ, principal);
    *earlier = cInvK + c - fixmul(cInvLnQ, lower);
    return 1;
}

Fixed ball_lambert0(Fixed x)
{
    if (x > 0)
        return 0;
    int i;
    Fixed f;
    lambertindex(x, &i, &f);
    if (i < 0 || i + 1 >= 512)
        return 0;
    return interpolate(i, i + 1, f, lowvalue);
}

int ball_lambert2(Fixed x, Fixed* principal, Fixed* lower)
{
    if (x > 0)
        return 0;
    int i;
    Fixed f;
    lambertindex(x, &i, &f);
    // Clamps where ball_lambert0 gives up. An argument beyond -1/e, as for a height above the
    // apex, reads the last entries, where the two branches meet, so both roots come out close
    // together.
    int a = clampindex(i), b = clampindex(i + 1);
    *principal = interpolate(a, b, f, highvalue);
    *lower = interpolate(a, b, f, lowvalue);
    return 1;
}

int32_t flight_roundticks(Fixed t) { return roundticks(t); }
