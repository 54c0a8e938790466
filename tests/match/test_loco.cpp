// Locomotion: targets, the turn and speed steps, arrival and the reach
// estimate.
#include <gtest/gtest.h>

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/loco.h"
#include "match/seq.h"

namespace {

// Converts a plain number to 16.16 fixed point, so F(0.5) is 32768 and F(6.0) is 393216. The cast
// truncates toward zero, which loses nothing for the halves and whole numbers used as speeds here.
constexpr Fixed F(double v) { return (Fixed)(v * 65536.0); }

// Holds a steering block and a motion control that point at each other, standing at the origin.
// The ball is the global matchball, not a member, so a test that depends on its place relies on
// SetUp having put it back.
class LocoTest : public ::testing::Test {
protected:
    SteeringBlock b{};
    MotionControl m{};

    void SetUp() override
    {
        matchball = MatchBall{};
        // Gives the ball distance and angle a known, nonzero value from every start point: seen
        // from the origin the ball lies 2000 units along negative z.
        matchball.position = {0, 9, -2000};
        m = MotionControl{};
        // With these bits set the steering moves the block. MotionDrivenModeReadsTheRootBack
        // clears them to get the opposite mode, where the block follows the motion.
        m.seqFlags = 0x8 | 0x1;
        PitchPoint origin{0, 0, 0};
        loco_init(&b, &m, &origin);
        m.steer = &b;
        // Speeds and turn rate go in after loco_init, so the tests run on these values whatever
        // the initialisation writes. The turn rate of 8 is the first term in the turn limits
        // worked out below.
        setspeeds(F(6.0), F(0.5), F(0.5));
        b.turnRate = 8;
    }

    // Sets the rates together with their reciprocals. A test that wrote b.accel or b.decel alone
    // would leave the pair inconsistent, so change them through here, and never to zero, which has
    // no reciprocal. The sprint speed is 2.0 above the top, a gap the cap and reach tests count
    // on.
    void setspeeds(Fixed top, Fixed accel, Fixed decel)
    {
        b.baseSpeed = b.runSpeed = top;
        b.sprintSpeed = top + F(2.0);
        b.accel = b.sprintAccel = accel;
        b.accelRecip = b.sprintAccelRecip = fixrecip(accel);
        b.decel = decel;
        b.decelRecip = fixrecip(decel);
    }

    // Runs ticks until `done` or the limit; the number run.
    template <class Done>
    int run(int limit, Done done)
    {
        // Counts from 1, so the result is the tick on which `done` first held. Reaching the limit
        // without it returns the same number as success on the last tick, so pass a limit well
        // above the expected count.
        for (int i = 1; i <= limit; i++) {
            loco_update(&b, 1);
            if (done())
                return i;
        }
        return limit;
    }
};

TEST_F(LocoTest, InitStandsAtThePointAndMeasuresTheBall)
{
    PitchPoint p{100, 0, -300};
    loco_init(&b, &m, &p);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.z, -300);
    EXPECT_EQ(b.fx, 100 << 16);
    EXPECT_EQ(b.fz, -300 << 16);
    // The target is a pointer into the block itself. A plain copy of a block would still aim at
    // the headPoint of the one it was copied from.
    EXPECT_EQ(b.target, &b.headPoint);
    EXPECT_EQ(b.headPoint.x, 100);
    EXPECT_EQ(b.headPoint.z, -300);
    EXPECT_EQ(b.targetDist, 0);
    EXPECT_EQ(b.steerFlags, 0u);
    EXPECT_EQ(b.motion, &m);
    // Ball minus mover: 0 - 100 = -100 in x and -2000 + 300 = -1700 in z.
    EXPECT_EQ(b.ballDist, fx_octdist(-100, -1700));
    EXPECT_EQ(b.prevBallDist, b.ballDist);
    EXPECT_EQ(b.ballAngle, fx_atan2(-100, -1700));
}

TEST_F(LocoTest, HeadToSlowsInsideOneSixtyAndHaltsWithinEight)
{
    // A deceleration above the top speed lets the mover shed all its speed in one tick, so the
    // slowdown seen below comes from the distance and not from the braking rate.
    setspeeds(F(6.0), F(0.5), F(8.0));
    PitchPoint goal{0, 0, 1000};
    loco_headto(&b, &goal);
    bool sawFull = false;
    for (int i = 0; i < 400; i++) {
        int32_t before = b.targetDist;
        loco_update(&b, 1);
        if (b.speed == F(6.0))
            sawFull = true;
        if (before < 160 && before >= 8) {
            // Shifting by 12 gives a sixteenth of the distance as a fixed-point speed: at 80 units
            // that is 5.0, and with the 1.0 of slack the limit is 6.0.
            EXPECT_LE(b.speed, (before << 12) + F(1.0)) << "at distance " << before;
        }
        if (before < 8) {
            EXPECT_EQ(b.speed, 0) << "at distance " << before;
        }
    }
    EXPECT_TRUE(sawFull);
    EXPECT_LT(b.targetDist, 8);
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.x, 0);
    // Coming to rest at a head point raises no arrival event. The event belongs to stop points, as
    // the next test shows.
    EXPECT_EQ(b.events & LOCOE_ARRIVED, 0u);
}

TEST_F(LocoTest, StopModeKeepsFullSpeedAndSnapsOntoThePointItPasses)
{
    // Along the diagonal at top speed, both differences change sign in the
    // same tick.
    setspeeds(F(12.0), F(0.5), F(0.5));
    b.speed = F(12.0);
    b.facing = b.moveDir = b.wantFacing = 128;
    Fixed step = fixmul(F(12.0), fixsin(128));
    // Each tick covers about 8.485 units on each axis, so 50 ticks reach 424 and 51 reach 432.
    // Adding 7 puts the point at 431, between the two, and so it is passed on tick 51 exactly.
    int32_t along = (fx_wrapmul(step, 50) >> 16) + 7;
    PitchPoint stop{along, 0, along};
    EXPECT_EQ(loco_stopat(&b, &stop), 0);
    int ticks = run(200, [&] { return (b.events & LOCOE_ARRIVED) != 0; });
    EXPECT_EQ(ticks, 51);
    EXPECT_EQ(b.x, along);
    EXPECT_EQ(b.z, along);
    EXPECT_EQ(b.xFrac, 0u);
    EXPECT_EQ(b.fx, along << 16);
    EXPECT_EQ(b.speed, F(12.0));
    EXPECT_EQ(b.steerFlags & STEER_STOPMODE, 0u);
    EXPECT_EQ(b.target, &b.headPoint);
}

// A point straight ahead along z keeps dx at 0: passing it still counts,
// or a mover stepping 30 ticks at a time runs past it and never settles.
TEST_F(LocoTest, APointPassedAlongAnAxisCountsAsPassed)
{
    b.speed = F(3.0);
    b.facing = b.moveDir = b.wantFacing = 0;
    PitchPoint ahead{0, 0, 200};
    loco_headto(&b, &ahead);
    int steps = 0;
    // The loop also ends on an overshoot, which would leave z above 200 and fail the equality
    // below. The step count only stops a mover that never gets there.
    while (b.z < 200 && steps++ < 20)
        loco_update(&b, 30);
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.z, 200);
    EXPECT_EQ(b.targetDist, 0);
}

// A 30-tick step at 5 units a tick carries a walker 150 past: landing more
// than 80 beyond its stop point must still count as arriving, or it swings
// back and forth over the point and never settles.
TEST_F(LocoTest, AStopPointJumpedOverInOneLongStepIsReached)
{
    struct Case {
        int32_t ahead;
        Angle dir;
    } cases[] = {{39, 0}, {39, 128}, {120, 0}, {75, 0}};
    for (const Case& c : cases) {
        // Each case needs a fresh block at the origin, because the one before has moved it and
        // ended its stop mode.
        SetUp();
        setspeeds(F(5.0), F(0.5), F(0.5));
        b.speed = F(5.0);
        b.facing = b.moveDir = b.wantFacing = c.dir;
        // The point is laid out along the walking direction and cut to whole units: 39 ahead at
        // angle 128 becomes 27 on each axis.
        Fixed sx = fixmul(F(c.ahead), fixsin(c.dir)), sz = fixmul(F(c.ahead), fixcos(c.dir));
        PitchPoint stop{sx >> 16, 0, sz >> 16};
        loco_stopat(&b, &stop);
        loco_update(&b, 30);
        EXPECT_NE(b.events & LOCOE_ARRIVED, 0u) << "ahead " << c.ahead << " dir " << c.dir;
        EXPECT_EQ(b.x, stop.x) << "ahead " << c.ahead << " dir " << c.dir;
        EXPECT_EQ(b.z, stop.z) << "ahead " << c.ahead << " dir " << c.dir;
        EXPECT_EQ(b.steerFlags & STEER_STOPMODE, 0u);
    }
    // Short of the point after the step: still on the way.
    SetUp();
    setspeeds(F(5.0), F(0.5), F(0.5));
    b.speed = F(5.0);
    PitchPoint far{0, 0, 400};
    loco_stopat(&b, &far);
    loco_update(&b, 30);
    EXPECT_EQ(b.events & LOCOE_ARRIVED, 0u);
    EXPECT_EQ(b.z, 150);
}

TEST_F(LocoTest, StopAtTheSamePointAgainReturnsZeroAndArrivalShowsInEvents)
{
    PitchPoint near{3, 0, 4};
    // The 1 reports a new point that is already close. Repeating the call gives 0 although the
    // mover is no farther away, so a caller that asks every tick has to watch for LOCOE_ARRIVED
    // instead.
    EXPECT_EQ(loco_stopat(&b, &near), 1);
    EXPECT_EQ(loco_stopat(&b, &near), 0);
    EXPECT_EQ(b.target, &b.stopPoint);
    loco_update(&b, 1);
    EXPECT_NE(b.events & LOCOE_ARRIVED, 0u);
    EXPECT_EQ(b.steerFlags & STEER_STOPMODE, 0u);
    EXPECT_EQ(b.target, &b.headPoint);
    // A far stop point is not reached at once.
    PitchPoint far{0, 0, 500};
    EXPECT_EQ(loco_stopat(&b, &far), 0);
    EXPECT_EQ(b.targetDist, 500);
}

TEST_F(LocoTest, HeadToTheSamePointChangesNothingUnlessPlacedOrStopping)
{
    PitchPoint p{0, 0, 400};
    loco_headto(&b, &p);
    // The flag serves as a marker: it survives the next call only if loco_headto leaves the block
    // alone.
    b.steerFlags |= STEER_ANGLEVALID;
    loco_headto(&b, &p);
    EXPECT_NE(b.steerFlags & STEER_ANGLEVALID, 0u) << "unchanged point: nothing happens";
    // STEER_PLACED makes loco_headto take even an equal point as new, which clears this flag and
    // the marker.
    b.steerFlags |= STEER_PLACED;
    loco_headto(&b, &p);
    EXPECT_EQ(b.steerFlags & (STEER_ANGLEVALID | STEER_PLACED), 0u);
}

// One combination of forced-side options, with the signs the direction and the facing must have
// after a single tick.
struct ForcedTurn {
    uint32_t options;
    int dirSign, faceSign;
};

class LocoForcedTurnTest : public LocoTest, public ::testing::WithParamInterface<ForcedTurn> {};

TEST_P(LocoForcedTurnTest, ForcedSidesTurnDirectionAndFacing)
{
    const ForcedTurn c = GetParam();
    // The speed must be above the 19660 threshold. Below it the direction jumps straight to the
    // aim, and no side of turning could be seen.
    b.speed = F(4.0);
    b.runSpeed = F(4.0);
    // A point 1000 units off at angle 100, so the short way round is positive for both direction
    // and facing. A negative sign therefore means the long way was forced.
    PitchPoint right{fixmul(F(1000.0), fixsin(100)) >> 16, 0, fixmul(F(1000.0), fixcos(100)) >> 16};
    loco_headto(&b, &right);
    b.wantFacing = 100;
    b.options = c.options;
    loco_update(&b, 1);
    EXPECT_EQ(b.moveDir > 0 ? 1 : b.moveDir < 0 ? -1 : 0, c.dirSign);
    EXPECT_EQ(b.facing > 0 ? 1 : b.facing < 0 ? -1 : 0, c.faceSign);
    EXPECT_EQ(b.motionDir, b.moveDir);
    EXPECT_EQ(b.motionFacing, b.facing);
}

// LOCO_FORCENEG alone sends only the direction the long way, LOCO_FORCEPOS alone only the facing.
// With both set the result is that of LOCO_FORCENEG.
INSTANTIATE_TEST_SUITE_P(Options, LocoForcedTurnTest,
                         ::testing::Values(ForcedTurn{0, 1, 1}, ForcedTurn{LOCO_FORCENEG, -1, 1},
                                           ForcedTurn{LOCO_FORCEPOS, 1, -1},
                                           ForcedTurn{LOCO_FORCENEG | LOCO_FORCEPOS, -1, 1}));

TEST_F(LocoTest, TurnIsLimitedBySpeedAndRating)
{
    b.speed = F(4.0);
    b.runSpeed = F(4.0);
    PitchPoint back{-1000, 0, 0};   // a quarter turn to the negative side
    loco_headto(&b, &back);
    // A quarter turn is far more than two ticks allow, so both angles stop at their limits and the
    // limits can be read off directly.
    b.wantFacing = -256;
    loco_update(&b, 2);
    // (8 - 4 + 14) x 2 ticks for the direction, (8 + 14) x 2 for the facing.
    EXPECT_EQ(b.moveDir, -36);
    EXPECT_EQ(b.facing, -44);
    EXPECT_EQ(b.turnApplied, -36);
    // The gap is what the facing gained on the direction: 44 - 36 = 8.
    EXPECT_EQ(b.turnGap, 8);
    b.options = LOCO_HALFTURN;
    loco_update(&b, 2);
    // Slowed to 3.0 by the overshoot: (8 - 3 + 14) x 2, halved.
    EXPECT_EQ(b.moveDir, -36 - 19);
    // The facing's limit has no speed term, so it is again (8 + 14) x 2 = 44, halved to 22.
    EXPECT_EQ(b.facing, -44 - 22);
}

TEST_F(LocoTest, ThePointThreeThresholds)
{
    PitchPoint side{1000, 0, 0};
    // Below 19660 the direction jumps to the aim; at 19660 it turns.
    for (Fixed speed : {19659, 19660}) {
        SetUp();
        b.speed = speed;
        loco_headto(&b, &side);
        loco_update(&b, 1);
        // The 22 is 8 - 0 + 14 for one tick, as the speed has no whole units to subtract.
        EXPECT_EQ(b.moveDir, speed == 19659 ? 256 : 22) << "speed " << speed;
    }
    // loco_turned: 19660 counts as stopped, 19661 as moving.
    b.events = LOCOE_FACEMOVE;
    b.moveDir = 0;
    b.wantFacing = 300;
    b.facing = 114;
    b.speed = 19660;
    EXPECT_EQ(loco_turned(&b), 0);
    b.speed = 19661;
    EXPECT_EQ(loco_turned(&b), 1);
    b.facing = 300;
    EXPECT_EQ(loco_turned(&b), 0);
    b.speed = 19660;
    EXPECT_EQ(loco_turned(&b), 1);
    b.wantFacing = -300;
    b.speed = 19661;
    b.facing = -114;
    EXPECT_EQ(loco_turned(&b), 1);
    // 50 lies within the 114 limit, so the wanted facing itself is the goal even while moving.
    b.wantFacing = 50;
    b.facing = 50;
    EXPECT_EQ(loco_turned(&b), 1);
}

TEST_F(LocoTest, FaceDirectionAndPoint)
{
    b.wantFacing = 77;
    // A zero vector has no direction, so the wanted facing stays as it was.
    loco_facedir(&b, 0, 0);
    EXPECT_EQ(b.wantFacing, 77);
    loco_facedir(&b, 10, 0);
    EXPECT_EQ(b.wantFacing, 256);
    loco_facedir(&b, 0, -10);
    // Angles run 1024 to the turn, with 0 along positive z and 256 along positive x. The half turn
    // comes out as -512, not 512.
    EXPECT_EQ(b.wantFacing, -512);
    PitchPoint p{-50, 0, 0};
    loco_facepoint(&b, &p);
    EXPECT_EQ(b.wantFacing, -256);
    // The mover's own position gives the zero vector again.
    loco_facepoint(&b, loco_pos(&b));
    EXPECT_EQ(b.wantFacing, -256);
}

TEST_F(LocoTest, TargetAngleAndFacingTheBall)
{
    PitchPoint p{0, 0, 5};
    loco_headto(&b, &p);
    b.facing = 33;
    EXPECT_EQ(loco_targetangle(&b), 33) << "within 8 units: the facing";
    PitchPoint q{-100, 0, 0};
    loco_headto(&b, &q);
    EXPECT_EQ(loco_targetangle(&b), -256);
    EXPECT_NE(b.steerFlags & STEER_ANGLEVALID, 0u);
    b.ballAngle = 100;
    // 85 of 1024 is just under 30 degrees: the last difference that still counts as facing the
    // ball.
    b.facing = 100 - 85;
    EXPECT_EQ(loco_facesball(&b), 1);
    b.facing = 100 - 86;
    EXPECT_EQ(loco_facesball(&b), 0);
    // The plain difference is 1000, so this passes only if the subtraction wraps at 1024.
    b.ballAngle = -500;
    b.facing = 500;   // 24 apart across the wrap
    EXPECT_EQ(loco_facesball(&b), 1);
}

TEST_F(LocoTest, PlaceStandsFacingThePoint)
{
    b.speed = F(5.0);
    b.velX = F(1.0);
    PitchPoint at{200, 0, 200};
    PitchPoint face{200, 0, 0};
    loco_place(&b, &at, &face);
    EXPECT_EQ(b.x, 200);
    EXPECT_EQ(b.fz, 200 << 16);
    EXPECT_EQ(b.facing, -512);
    EXPECT_EQ(b.moveDir, -512);
    // An octant spans 128 angle units, so the half turn falls in octant 4.
    EXPECT_EQ(b.octant, 4u);
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.velX, 0);
    EXPECT_EQ(b.headPoint.x, 200);
    EXPECT_EQ(b.headPoint.z, 200);
    EXPECT_EQ(b.targetDist, 0);
    // Without points only the speed and the target change.
    b.speed = F(3.0);
    // Null is allowed for either point and leaves the position or the facing untouched, but the
    // mover is still halted.
    loco_place(&b, nullptr, nullptr);
    EXPECT_EQ(b.x, 200);
    EXPECT_EQ(b.facing, -512);
    EXPECT_EQ(b.speed, 0);
}

TEST_F(LocoTest, SetPosMovesAtOnce)
{
    PitchPoint p{-40, 0, 60};
    b.xFrac = 0x8000;
    loco_setpos(&b, &p);
    EXPECT_EQ(b.x, -40);
    EXPECT_EQ(b.xFrac, 0u);
    EXPECT_EQ(b.fx, -40 << 16);
    // The head point stays at the origin, where SetUp put it, so there is now a distance to walk.
    // loco_place differs in moving the head point along.
    EXPECT_EQ(b.targetDist, fx_octdist(40, -60));
    EXPECT_EQ(b.ballDist, fx_octdist(40, -2060));
}

TEST_F(LocoTest, OptionsAreCopiedIntoEvents)
{
    b.options = LOCO_FACEMOVE | LOCO_CAP65 | 0x10000 | 0x1000000 | 0x4000000 | LOCO_SPRINT;
    loco_update(&b, 1);
    // Compares the whole word: six options go in and five bits come out, so not every option is
    // passed on.
    EXPECT_EQ(b.events, LOCOE_FACEMOVE | 0x8u | 0x10000u | 0x1000000u | 0x4000000u);
}

TEST_F(LocoTest, SpeedCapsAndTheBallPenalty)
{
    struct Case {
        uint32_t options;
        Fixed top;
    } cases[] = {{0, F(10.0)},          {LOCO_CAP65, F(6.5)},  {LOCO_CAP80, F(8.0)},
                 {LOCO_CAP65 | LOCO_CAP80, F(6.5)},           {LOCO_WITHBALL, F(9.0)},
                 {LOCO_SPRINT, F(12.0)}, {LOCO_CAP125 | LOCO_SPRINT, F(12.0)}};
    for (const Case& c : cases) {
        SetUp();
        // Rates of 20.0 exceed every top speed here, so acceleration never hides the cap under
        // test.
        setspeeds(F(10.0), F(20.0), F(20.0));
        // Set above every expected speed, so the base or sprint speed is what limits the mover.
        // The penalty is set in every case too, yet only LOCO_WITHBALL brings 10.0 down to 9.0.
        // With both caps the lower wins, and LOCO_CAP125 does not lift a sprint above 12.0.
        b.runSpeed = F(14.0);
        b.ballPenalty = F(1.0);
        // Far outside the 160 units in which a mover slows for its point.
        PitchPoint far{0, 0, 5000};
        loco_headto(&b, &far);
        b.options = c.options;
        loco_update(&b, 1);
        loco_update(&b, 1);
        EXPECT_EQ(b.speed, c.top) << "options " << c.options;
    }
}

TEST_F(LocoTest, TheHookMayMoveTheMover)
{
    // Static so that the lambda can count its calls without capturing anything.
    static int calls;
    calls = 0;
    b.posHook = [](SteeringBlock* block, PitchPoint* pos) {
        calls++;
        // The hook writes the whole units through `pos` and clears the fraction itself. The
        // fixed-point position is then expected to follow, as the check of b.fx shows.
        pos->x = 77;
        block->xFrac = 0;
        return 1;
    };
    loco_update(&b, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b.x, 77);
    EXPECT_EQ(b.fx, 77 << 16);
}

TEST_F(LocoTest, MotionDrivenModeReadsTheRootBack)
{
    m.seqFlags = 0;
    // Only the fixed-point position is moved. The update has to derive the rest from it: 3.0 units
    // in one tick gives speed 3.0 and whole position 3.
    b.fx += F(3.0);   // the root moved three units along +x
    b.motionFacing = 256;
    b.motionDir = 256;
    loco_update(&b, 1);
    EXPECT_EQ(b.speed, F(3.0));
    EXPECT_EQ(b.x, 3);
    EXPECT_EQ(b.facing, 256);
    EXPECT_EQ(b.moveDir, 256);
    EXPECT_EQ(b.octant, 2u);
    EXPECT_EQ(b.velX, F(3.0));
    // The facing came from the motion, so no steering turn is recorded.
    EXPECT_EQ(b.turnApplied, 0);
}

TEST_F(LocoTest, ReachDistanceByHand)
{
    struct Case {
        Fixed speed, base, limit;
        Angle moveDir, angle;
        int32_t ticks;
        int straight;
        uint32_t speedClass;
        int32_t expect;
    } cases[] = {
        {F(6.0), F(6.0), F(10.0), 0, 0, 10, 1, 0, 60},     // at speed: 6 x 10
        {0, F(6.0), F(10.0), 0, 0, 20, 1, 0, 84},          // 12 ticks at 3.0, then 8 at 6.0
        {0, F(6.0), F(10.0), 0, 0, 5, 1, 0, 6},            // still speeding up: 1.25 x 5
        {F(8.0), F(8.0), F(10.0), 0, 256, 20, 1, 0, 32},   // 16 ticks lost turning
        {F(8.0), F(8.0), F(10.0), 0, 256, 16, 1, 0, 0},    // all of them lost
        {F(0.5), F(0.5), F(10.0), 0, 0, 10, 1, 0, 0},      // at speed below 1.0
        {F(8.0), F(6.0), F(10.0), 0, 0, 10, 1, 0, 62},     // slowing 2 ticks, then 8 at 6.0
        {F(5.0), F(6.0), F(10.0), 0, 0, 10, 0, 1, 50},     // turning class: capped at 5.0
        {0, F(6.0), F(2.0), 0, 0, 10, 1, 0, 16},           // limit 2.0: 4 ticks at 1.0, 6 at 2.0
    };
    for (const Case& c : cases) {
        SetUp();
        // Speeding up at 0.5 and slowing at 1.0 set the length of each ramp, which counts at its
        // mean speed. From 8.0 down to 6.0 takes 2 ticks at 7.0, so 14 + 8 x 6 = 62. Fractions are
        // dropped: 1.25 x 5 = 6.25 gives 6.
        setspeeds(c.base, F(0.5), F(1.0));
        b.speed = c.speed;
        b.moveDir = c.moveDir;
        b.speedClass = c.speedClass;
        EXPECT_EQ(loco_reachdist(&b, c.limit, c.angle, c.ticks, 0, c.straight), c.expect)
            << "speed " << c.speed << " ticks " << c.ticks;
    }
    // Sprinting uses the sprint speed and rate.
    setspeeds(F(6.0), F(0.5), F(1.0));
    b.speed = F(8.0);
    // The sprint speed is 6.0 + 2.0 = 8.0, already reached, so 10 ticks give 80. Without the
    // sprint argument the mover would slow to 6.0 and cover 62, as in the table. The move
    // direction and speed class are still 0 from the last case.
    EXPECT_EQ(loco_reachdist(&b, F(12.0), 0, 10, 1, 1), 80);
}

}  // namespace
