// The flight model and tables, the launch solvers and the launches.
#include <cmath>
#include <cstring>

#include "ballfixture.h"
#include "cmn/fixmath.h"
#include "match/kick.h"
#include "match/rnd.h"

namespace {

// Checks fixed-point flight code against floating-point maths and against the path the ball really
// flies. F and D convert to and from 16.16, F cutting the fraction towards zero. The FlightModel
// tests call the formulas and tables directly and set up the ground or tables they need. The
// BallTest ones launch or place a ball and read the path by tick through sample, so their
// tolerances also cover the gap between the solvers' simpler model and the stepped flight.
constexpr Fixed F(double v) { return (Fixed)(v * 65536.0); }
double D(Fixed v) { return v / 65536.0; }

TEST(FlightModel, ExponentialAndLogarithm)
{
    EXPECT_EQ(flight_exp(0), 65536);
    EXPECT_NEAR(D(flight_exp(F(1.0))), std::exp(1.0), 2e-4);
    EXPECT_NEAR(D(flight_exp(F(-2.5))), std::exp(-2.5), 2e-4);
    // The tolerance grows with the value: e^10 is about 22026, so 4.0 is still only some 0.02
    // percent.
    EXPECT_NEAR(D(flight_exp(F(10.0))), std::exp(10.0), 4.0);
    // 16.16 ends just below 32768, whose logarithm is about 10.397, so 10.4 is barely too large.
    EXPECT_EQ(flight_exp(F(10.4)), 0x7FFFFFFF) << "beyond 16.16: saturated";
    EXPECT_EQ(flight_exp(F(300.0)), 0x7FFFFFFF);
    EXPECT_EQ(flight_exp(-681392), 0);
    EXPECT_EQ(flight_exp(INT32_MIN), 0);
    EXPECT_EQ(flight_exp(INT32_MAX), 0x7FFFFFFF);
    EXPECT_NEAR(D(flight_log(F(std::exp(1.0)))), 1.0, 2e-4);
    EXPECT_NEAR(D(flight_log(F(1000.0))), std::log(1000.0), 2e-4);
    EXPECT_NEAR(D(flight_log(F(0.25))), std::log(0.25), 2e-4);
    EXPECT_EQ(flight_log(F(1.0)), 0);
    // Zero has no logarithm; the result is close to the lowest 32-bit value.
    EXPECT_LT(flight_log(0), -0x7FFFFF00);
}

TEST(FlightModel, LambertBranches)
{
    // At -1/e both branches meet at -1.
    Fixed p, l;
    // -1/e is -24109.3 in raw units, so -24109 lies just inside the range where a solution exists.
    // The curve is vertical at this point, which is why the tolerance is as wide as 0.02.
    ASSERT_EQ(ball_lambert2(-24109, &p, &l), 1);
    EXPECT_NEAR(D(p), -1.0, 0.02);
    EXPECT_NEAR(D(l), -1.0, 0.02);
    // W e^W = x on both branches, within the table's resolution.
    for (double x : {-0.2, -0.25, -0.3, -0.35}) {
        // Between -1/e and 0 two values of W solve the equation, so putting each back into W e^W
        // checks it without reference figures. ball_lambert0 must agree exactly with the second
        // output.
        ASSERT_EQ(ball_lambert2(F(x), &p, &l), 1);
        EXPECT_NEAR(D(p) * std::exp(D(p)), x, 2e-3) << x;
        EXPECT_NEAR(D(l) * std::exp(D(l)), x, 2e-3) << x;
        EXPECT_EQ(ball_lambert0(F(x)), l) << x;
    }
    EXPECT_EQ(ball_lambert2(F(0.1), &p, &l), 0);
    EXPECT_EQ(ball_lambert0(F(0.1)), 0);
    EXPECT_EQ(ball_lambert0(F(-0.1)), 0) << "outside the table";
}

TEST(FlightModel, GroundAndVerticalModels)
{
    ball_setground(1);
    // At 0.4 ticks the formula would give a speed in the thousands; the function returns 15.0
    // instead.
    EXPECT_EQ(ball_groundspeed(F(1000.0), F(0.4)), F(15.0));
    // D d / (1 - (1 - d)^t): 500 units in 40 ticks on a 0.02 ground.
    double want = 500 * 0.02 / (1 - std::pow(0.98, 40));
    EXPECT_NEAR(D(ball_groundspeed(F(500.0), F(40.0))), want, 0.02);
    // The inverse takes the speed on arrival, not at launch: 18.04 slows to about 8.04 over 40
    // ticks, and that must lead back to 40.
    EXPECT_NEAR(D(ball_groundtime(F(500.0), F(want * std::pow(0.98, 40)))), 40.0, 0.5);
    ball_setground(3);
    EXPECT_NEAR(D(ball_groundspeed(F(500.0), F(40.0))), 500 * 0.05 / (1 - std::pow(0.95, 40)), 0.03);
    ball_setground(99);
    EXPECT_EQ(groundmodel.d4, 7864) << "kinds above 4 read as 4";
    EXPECT_EQ(ball_vyfor(0, F(100.0), F(0.2)), F(15.0));
    // A launch at vy peaks after timetoapex at apexheight.
    for (double vy : {3.0, 6.0, 10.0}) {
        double y = 0, v = vy, peak = 0;
        int ticks = 0;
        while (v > 0) {
            // The height moves with the old speed before gravity and drag change it. This order
            // matters when comparing tick counts: a launch at 3.0 takes 16 steps here.
            y += v;
            v = -0.185 + (v - 0.00359 * v);
            ticks++;
            peak = std::max(peak, y);
        }
        Fixed T = ball_timetoapex(F(vy));
        EXPECT_NEAR(D(T), ticks, 1.5) << vy;
        EXPECT_NEAR(D(ball_apexheight(0, T)), peak, peak * 0.03 + 1) << vy;
        // A round trip: the time came from vy, so the speed worked out from that time must be vy
        // again.
        EXPECT_NEAR(D(ball_vyafter(T)), vy, 0.1) << vy;
    }
}

TEST(FlightModel, FindTickExtremes)
{
    bphys_init();
    flight_build();
    EXPECT_EQ(flight_findtick(F(100.0), F(500.0)), 1) << "too fast for any entry";
    EXPECT_EQ(flight_findtick(F(3000.0), F(0.01)), 319) << "too slow";
    EXPECT_EQ(flight_findtick(0, F(5.0)), 1) << "no distance: no division";
    EXPECT_EQ(flight_findtick(-5, F(5.0)), 1);
    // The speed is built from entry 60, so the search must find its way back there; rounding may
    // shift it by one tick.
    int t = flight_findtick(F(800.0), fixmul(flightRecip[60], F(800.0)));
    EXPECT_NEAR(t, 60, 1);
    EXPECT_EQ(flightRecip[0], 0);
    // An entry is 16 bits wide, so a full 1.0, which is 65536, does not fit and 65535 takes its
    // place.
    EXPECT_EQ(flightRecip[1], 65535);
    EXPECT_EQ(flightRecip[3], 32768);
    for (int i = 2; i < FLIGHT_TICKS; i++)
        EXPECT_LE(flightRecip[i], flightRecip[i - 1]) << i;
}

TEST_F(BallTest, TheLobTable)
{
    int prevTick = 0;
    for (const LobEntry& e : flightlob) {
        EXPECT_GT(e.rollTick, prevTick) << D(e.vy);
        // Taking one off lets neighbours share a tick: after a rollTick of 50, another 50 passes
        // and 49 fails.
        prevTick = e.rollTick - 1;
        EXPECT_GT(e.rollDistance, 0);
        EXPECT_GT(e.rollLimit, 100);
    }
    EXPECT_EQ(flightlob[0].vy, F(1.5));
    EXPECT_EQ(flightlob[11].vy, F(4.5));
}

// What a build leaves: its tables and the ball it flew them with.
struct BuildState {
    MatchBall ball;
    BallFlight flight;
    BallFlightMarks marks;
    LobEntry lobs[FLIGHT_LOBS];
    uint16_t recip[FLIGHT_TICKS];
    GoalNet net;
    unsigned char driver[128];
    uint32_t draws;
};

BuildState buildstate()
{
    BuildState s;
    // The states are compared byte by byte, so the gaps between members are zeroed before anything
    // is filled in.
    memset(&s, 0, sizeof s);
    memcpy(&s.ball, &matchball, sizeof s.ball);
    s.flight = ballflight;
    s.marks = ballflightmarks;
    memcpy(s.lobs, flightlob, sizeof s.lobs);
    memcpy(s.recip, flightRecip, sizeof s.recip);
    s.net = goalnet;
    size_t n;
    const void* d = goal_driverstate(&n);
    // The copy is cut at the buffer's size; the test asserts beforehand that the driver state
    // fits.
    memcpy(s.driver, d, n < sizeof s.driver ? n : sizeof s.driver);
    s.draws = rnd_matchdraws();
    return s;
}

// A build that takes the last one's lobs leaves every byte as one that
// flies them all, whatever an earlier match left in the ball, and a changed
// pitch is flown again.
TEST_F(BallTest, AKeptLobTableLeavesWhatFlyingItDoes)
{
    const PitchGeometry pitch = pitchgeom;
    struct Case {
        const char* name;
        void (*dirty)();
    };
    const Case cases[] = {
        {"as reset", [] {}},
        {"lists and counts of a past path",
         [] {
             // Marker values: if taking the kept lobs skipped a write that flying them makes,
             // these would remain in one state only and the comparison would fail.
             for (uint16_t& t : matchball.path.riseEndList)
                 t = 0xBEEF;
             for (uint16_t& t : matchball.path.landingList)
                 t = 0xCAFE;
             matchball.path.netTimer = 7;
             matchball.pathGeneration = 77;
         }},
        {"a flight left spinning",
         [] {
             ballflight.angVel[1] = 0.5f;
             ballflight.orientation[0] = 0.25f;
             ballflight.rolling = 0;
             ballflightmarks.bounced = 1;
         }},
        {"another centre spot", [] { pitchgeom.centreSpot.x += 40; }},
        {"a longer pitch", [] { pitchgeom.goalLine[1] += 96; }},
    };
    for (const Case& c : cases) {
        // Fills the lob table for the current pitch, so that the build after dirty() has lobs it
        // can take over.
        flight_build();
        c.dirty();
        const MatchBall ball = matchball;
        const BallFlight flight = ballflight;
        const BallFlightMarks marks = ballflightmarks;
        // The size is set by the call, so it is read after it: arguments
        // have no set order.
        unsigned char driver[128];
        size_t n = 0;
        const void* d = goal_driverstate(&n);
        ASSERT_LE(n, sizeof driver);
        memcpy(driver, d, n);
        flight_build();
        const BuildState kept = buildstate();
        // The second build must start from the same dirtied state as the first, so ball, flight,
        // marks and driver go back before the lobs are forgotten. The draw count is not put back,
        // so the states match only if the second build leaves it unchanged.
        matchball = ball;
        ballflight = flight;
        ballflightmarks = marks;
        goal_setdriverstate(driver);
        flight_forgetlobs();
        flight_build();
        const BuildState flown = buildstate();
        EXPECT_EQ(memcmp(&kept, &flown, sizeof kept), 0) << c.name;
        EXPECT_EQ(memcmp(kept.lobs, flown.lobs, sizeof kept.lobs), 0) << c.name;
        // The last cases alter the pitch, and the next case must start from the original one.
        pitchgeom = pitch;
    }
}

TEST_F(BallTest, SolverLimitsAndEdges)
{
    FixedPoint from = {0, F(9.0), 0}, to = {0, 0, F(3000.0)};
    FixedPoint out;
    for (Fixed limit : {F(20.0), F(40.0), F(50.0)}) {
        // 3000 units in 5 ticks needs about 600 a tick. The result is held at 35.0 whichever limit
        // is passed.
        EXPECT_EQ(ball_solvelaunch(&from, &to, 5, limit, &out), LAUNCH_LIMITED);
        EXPECT_EQ(out.x, 0);
        EXPECT_EQ(out.z, F(35.0));
        EXPECT_EQ(out.y, 0);
    }
    FixedPoint mid = {0, 0, F(1000.0)};
    // Within reach: 20 / (1 - 0.98^200) is about 20.4, below the limit, so no flag is set.
    EXPECT_EQ(ball_solvelaunch(&from, &mid, 200, F(40.0), &out), 0);
    EXPECT_NEAR(D(out.z), 1000 * 0.02 / (1 - std::pow(0.98, 200)), 0.05);
    for (int32_t ticks : {320, -1, 1000}) {
        // Filled with ones so that an output left untouched would show. A tick count out of range
        // gives a zero velocity.
        out = {1, 1, 1};
        EXPECT_EQ(ball_solvearc(&from, &to, 0, ticks, &out), LAUNCH_LIMITED);
        EXPECT_EQ(out.x | out.y | out.z, 0);
    }
    // The same flag as for a bad tick count, but here the output holds a usable speed cut to 35.0.
    // The flag alone does not tell the two apart.
    EXPECT_EQ(ball_solvearc(&from, &to, 0, 10, &out), LAUNCH_LIMITED) << "too far for 10 ticks";
    EXPECT_EQ(out.z, F(35.0));
    // The capped solver reports a speed it cannot match.
    FixedPoint near = {0, 0, F(50.0)};
    int r = ball_solvecapped(&from, &near, 0, F(30.0), F(10.0), &out);
    EXPECT_NE(r & LAUNCH_SPEEDMISSED, 0);
    // A lob's speed is held within the limits.
    FixedPoint far = {0, 0, F(6000.0)};
    r = ball_solvelob(&from, &far, 0, F(900.0), 0, F(10.0), F(8.0), &out);
    EXPECT_NE(r & LAUNCH_LIMITED, 0);
    EXPECT_LE(out.y, F(8.0));
    // Both parts are capped separately, so the total may reach hypot(10, 8), about 12.8.
    EXPECT_LE(std::hypot(D(out.x), D(out.y), D(out.z)), std::hypot(10.0, 8.0) + 0.01);
}

// A launch to a point in the air passes through it at the given tick.
TEST_F(BallTest, ArcLaunchesMeetTheirTargetsOnTheRealPath)
{
    int cases = 0;
    for (int32_t height : {60, 100, 150})
        for (int32_t dist : {200, 700, 1300, 2000})
            for (int32_t ticks : {20, 45, 80})
                for (int32_t angle : {0, 300, -700}) {
                    PitchPoint start{-400, 0, -900};
                    ball_place(&start, 0, 0);
                    PitchPoint target;
                    Fixed sn, cs;
                    fixsincos(angle, &sn, &cs);
                    // Angle 0 points along +z, hence the sine goes to x and the cosine to z.
                    target.x = start.x + (int32_t)std::lround(dist * D(sn));
                    target.z = start.z + (int32_t)std::lround(dist * D(cs));
                    target.y = height;
                    ball_launcharc(nullptr, &target, ticks, 0, 0);
                    // An arc cut to the solver's limits cannot meet its target. The second bound
                    // sits just under 35.0 to allow for rounding.
                    if (matchball.velocity.y == F(25.0) || std::abs(D(matchball.horizSpeed)) >= 34.9)
                        continue;   // beyond the solver's limits
                    const BallSample& s = sample(ticks);
                    double dx = s.x / 65536.0 - target.x, dy = s.y / 65536.0 - target.y,
                           dz = s.z / 65536.0 - target.z;
                    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.03 * dist + 8)
                        << "height " << height << " distance " << dist << " ticks " << ticks;
                    cases++;
                }
    // Of the 108 combinations some are skipped above; this keeps the test from passing with hardly
    // any checked.
    EXPECT_GT(cases, 60);
}

TEST_F(BallTest, GroundAndLobLaunches)
{
    PlayerRecord* kicker = player(0, 6);
    PitchPoint target{300, 0, 400};
    ball_launchat(kicker, &target, 50, 2);
    EXPECT_EQ(matchball.landingPoint.x, 300);
    EXPECT_EQ(matchball.flightTicks, 50);
    EXPECT_EQ(matchball.velocity.y, 0);
    EXPECT_EQ(matchball.lastKicker, kicker);
    EXPECT_EQ(matchball.kickKind, 2);
    EXPECT_EQ(matchball.flags & BALL_CONTROLLED, 0u);
    // The model's ground is 0.02 a tick, the flight step rolls at 0.03: the
    // ball runs along the line to the target, somewhat short of it.
    const BallSample& s = sample(50);
    double sx = s.x / 65536.0, sz = s.z / 65536.0;
    EXPECT_NEAR(std::atan2(sx, sz), std::atan2(300.0, 400.0), 0.01);
    // The launch speed is about 15.7 for 500 units at 0.02. Rolling at 0.03 that covers some 410
    // units in 50 ticks, between the bounds of 375 and 500.
    EXPECT_GT(std::hypot(sx, sz), 0.75 * 500);
    EXPECT_LT(std::hypot(sx, sz), 500);

    PitchPoint lobTarget{200, 0, 800};
    PitchPoint from{0, 9, -1000};
    ball_place(&from, 0, 0);
    ball_launchlob(kicker, &lobTarget, 0, 0, 400, 4);
    int bounce = matchball.path.firstBounceTick;
    // The marker for no bounce is not a tick of the path, so the test stops before using it as
    // one.
    ASSERT_NE(bounce, BPATH_NOTICK);
    EXPECT_NEAR(sample(bounce).x / 65536.0, 200, 40);
    EXPECT_NEAR(sample(bounce).z / 65536.0, 800, 40);
}

TEST_F(BallTest, AHeaderFromASlowBallWithALowRatingStaysUnderItsLimit)
{
    PlayerRecord* header = player(0, 8);
    header->ratings->skills[6] = 3;
    PitchPoint target{0, 0, 800};
    for (double incoming : {0.0, 2.0, 6.0}) {
        launch(0, 80, 0, 0, 0, incoming);
        tick();
        tick();
        // Read before the launch, which replaces the velocity. An incoming speed near 6.0 gives a
        // limit of about 13.4, and 0.8 of that is about 10.7.
        double s = std::sqrt(std::pow(D(matchball.velocity.y), 2) + std::pow(D(matchball.horizSpeed), 2));
        ball_launchcapped(header, &target, F(40.0), 0, 4);
        double limit = 9.5 + 0.65 * s;
        // The capped speed, then the header's power 0.8 on x and z.
        EXPECT_LE(D(matchball.horizSpeed), limit * 0.8 + 0.05) << incoming;
        EXPECT_EQ(matchball.launchFlag, 0);
    }
    // A diving header gets 5.0 more before the cap of 23.5.
    header->ratings->skills[6] = 19;
    header->action.motion = 243;
    launch(0, 80, 0, 0, 0, 30.0);
    tick();
    tick();
    ball_launchcapped(header, &target, F(40.0), 0, 4);
    EXPECT_LE(D(matchball.horizSpeed), 23.5 * 0.8 + 0.05);
    // The cap leaves at most 18.8. The lower bound shows that the header really is fast, since a
    // weak launch would also pass the check above.
    EXPECT_GT(D(matchball.horizSpeed), 15.0);
}

TEST_F(BallTest, ReflectPushStopAndDrop)
{
    launch(0, 9, 0, 4.0, 0, 0);
    tick();
    tick();
    // A unit normal along -x, against the ball's motion.
    FixedPoint normal = {-65536, 0, 0};
    // Set by hand so that the reflection can be seen to clear it.
    matchball.flags |= BALL_REBOUNDED;
    ball_reflect(player(1, 3), &normal, F(0.5), 7);
    // About half the speed along the normal goes (restitution and one raw unit).
    EXPECT_NEAR(D(matchball.velocity.x), 2.0, 0.001);
    EXPECT_EQ(matchball.flags & BALL_REBOUNDED, 0u);
    EXPECT_EQ(matchball.lastKicker, player(1, 3));
    EXPECT_EQ(matchball.launchFlag, 7);

    launch(0, 30, 0, 0, 9.0, 0);
    tick();
    tick();
    // Angle 256 is a quarter turn, so the whole push goes into x.
    ball_push(player(0, 2), 256, F(5.0));
    EXPECT_EQ(matchball.velocity.x, F(5.0));
    EXPECT_EQ(matchball.velocity.y, F(6.0)) << "limited to 6.0 up in the air";
    EXPECT_EQ(matchball.kickKind, 2);
    EXPECT_EQ(ballflightmarks.carried, 0) << "the carried marker only while it rebuilds";
    // Near the ground a push behaves differently: this ball at 12 is set down to 9.0 with no
    // vertical speed, while the one at 30 kept rising.
    PitchPoint low{0, 12, 0};
    ball_place(&low, 0, 0);
    ball_push(nullptr, 0, F(3.0));
    EXPECT_EQ(matchball.velocity.y, 0);
    EXPECT_EQ(matchball.positionFx.y, F(9.0));

    ball_stop();
    EXPECT_NE(matchball.path.flags & BPATH_ATREST, 0u);
    ball_drop();
    // One tick of gravity: 0.185 in 16.16 is 12124.
    EXPECT_EQ(matchball.velocity.y, -12124);
    EXPECT_EQ(matchball.spin, 0);
}

TEST_F(BallTest, PredictedLanding)
{
    PolarVector out;
    int32_t apex = 0;
    ball_predictlanding(256, F(10.0), F(6.0), &out, &apex);
    // Without drag a rise at 6.0 gains 36 / 0.37, about 97 units, which lies within these bounds.
    EXPECT_GT(apex, 80);
    EXPECT_LT(apex, 110);
    EXPECT_EQ(out.angle, 256);
    // Compare with the real flight of the same launch.
    launch(0, 9, 0, 10.0, 6.0, 0.0);
    int bounce = matchball.path.firstBounceTick;
    ASSERT_NE(bounce, BPATH_NOTICK);
    // Angle 256 runs along x, so the predicted length can be compared with the x of the first
    // bounce.
    EXPECT_NEAR(out.length, sample(bounce).x >> 16, 0.05 * (sample(bounce).x >> 16) + 8);
}

}  // namespace
