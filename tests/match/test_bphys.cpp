// The float flight step: bounce and landing, rolling to a stop, the first
// bounce's spin kick, rotation, and the conversions to and from 16.16.
#include <cmath>
#include <limits>

#include "ballfixture.h"

namespace {

// Puts the ball into a known state, runs single flight steps and compares the float results with
// hand-worked numbers. The step reads and writes the globals ballflight and ballflightmarks, so
// the tests read the outcome there. SetUp clears the ball and the marks before bphys_init, so each
// fixture test starts afresh. Loading takes 16.16 values, and a state that loading would not give,
// such as falling while on the ground, is written into ballflight afterwards.
class FlightStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        matchball = MatchBall{};
        bphys_resetmarks();
        bphys_init();
    }
    static constexpr Fixed F(double v) { return (Fixed)(v * 65536.0); }
    static void load(double y, double vx, double vy, double vz)
    {
        bphys_load(0, F(y), 0, F(vx), F(vy), F(vz));
    }
};

TEST_F(FlightStepTest, FallingAtOneBouncesAtHalfAndAtPointSevenFourLands)
{
    // Height 9.0 is the ground, so the load marks the ball as rolling; the flag is cleared by hand
    // to make the step treat it as falling.
    load(9.0, 0, 0, 0);
    ballflight.rolling = 0;
    ballflight.vel[1] = -1.0f;
    bphys_step(0.0f);
    EXPECT_EQ(ballflightmarks.bounced, 1);
    EXPECT_EQ(ballflight.pos[1], 9.5f) << "the bounced speed 0.5 is integrated";
    // Drag is taken from the bounced speed before gravity: 0.5 - 0.001795 = 0.498205, then minus
    // 0.185 gives 0.313205.
    EXPECT_FLOAT_EQ(ballflight.vel[1], -0.185f + (0.5f - 0.00359f * 0.5f));

    load(9.0, 0, 0, 0);
    ballflight.rolling = 0;
    ballflight.vel[1] = -0.74f;
    bphys_step(0.0f);
    EXPECT_EQ(ballflightmarks.bounced, 0);
    EXPECT_EQ(ballflight.rolling, 1);
    EXPECT_EQ(ballflight.vel[1], 0.0f);
    EXPECT_EQ(ballflight.pos[1], 9.0f);
}

TEST_F(FlightStepTest, ASlowRollStopsDeadRotationIncluded)
{
    // The squares lie on either side of 0.05: 0.22 gives 0.0484 and stops, 0.23 gives 0.0529 and
    // rolls on.
    for (double speed : {0.22, 0.23}) {
        load(9.0, speed, 0, 0);
        ASSERT_EQ(ballflight.rolling, 1);
        // A spin that does not belong to the speed, so that clearing it on the stop can be seen.
        ballflight.angVel[2] = 0.5f;
        bphys_step(0.0f);
        bool stopped = speed * speed < 0.05;
        EXPECT_EQ(ballflight.vel[0] == 0.0f, stopped) << speed;
        EXPECT_EQ(ballflight.angVel[2] == 0.0f, stopped) << speed;
        if (!stopped) {
            // The load truncates 0.23 to 15073/65536, so the exact comparison below must start
            // from that value and not from 0.23.
            float v = bphys_tofloat(F(speed));
            EXPECT_EQ(ballflight.vel[0], v - 0.03f * v);
        }
    }
}

TEST_F(FlightStepTest, TheFirstBounceAfterALoadTakesAThirdOfTheSpeed)
{
    for (int enabled : {1, 0}) {
        bphys_setbouncespin(enabled, 1.0f);
        load(9.5, 3.0, -1.0, 0.0);
        bphys_step(0.0f);   // flying: the spin follows the speed
        ASSERT_FLOAT_EQ(ballflight.angVel[2], 3.0f * 0.037037037f);
        // Read after the first step, whose drag has already cut 3.0 to 2.98923, while the spin was
        // taken from the full 3.0.
        float before = ballflight.vel[0];
        bphys_step(0.0f);   // the bounce
        ASSERT_EQ(ballflightmarks.bounced, 1);
        // 0.037037037 * 9 is a third, so the kick takes 1.0 off 2.98923 and leaves 1.98923, before
        // the step's drag.
        float kicked = enabled ? before - 3.0f * 0.037037037f * 9.0f : before;
        EXPECT_FLOAT_EQ(ballflight.vel[0], kicked - 0.00359f * kicked) << "enabled " << enabled;
        // A later bounce keeps the horizontal speed.
        ballflight.pos[1] = 9.0f;
        ballflight.vel[1] = -2.0f;
        ballflight.rolling = 0;
        float again = ballflight.vel[0];
        bphys_step(0.0f);
        // Still 1 after a second bounce, so the mark does not add up over steps.
        ASSERT_EQ(ballflightmarks.bounced, 1);
        EXPECT_FLOAT_EQ(ballflight.vel[0], again - 0.00359f * again);
    }
}

TEST_F(FlightStepTest, LoadingAndPlacingOnTheGround)
{
    // Height 3.0 is below the ground and is raised to 9.0; x is taken as given.
    FixedPoint low = {F(10.0), F(3.0), F(-5.0)};
    bphys_loadpos(&low);
    EXPECT_EQ(ballflight.rolling, 1);
    EXPECT_EQ(ballflight.pos[1], 9.0f);
    EXPECT_EQ(ballflight.pos[0], 10.0f);
    EXPECT_EQ(ballflight.orientation[0], 0.5f);
    FixedPoint high = {0, F(40.0), 0};
    bphys_loadpos(&high);
    EXPECT_EQ(ballflight.rolling, 0);
    // A load below the ground, moving up: in the air.
    bphys_load(0, F(-4.0), 0, 0, F(1.0), 0);
    EXPECT_EQ(ballflight.pos[1], 9.0f);
    EXPECT_EQ(ballflight.rolling, 0);
    EXPECT_EQ(ballflight.orientation[3], 1.0f);
    EXPECT_EQ(ballflight.angVel[0], 5.5f);
    // Carried, the rotation is kept.
    ballflight.orientation[1] = 0.25f;
    bphys_setcarried(1);
    bphys_load(0, F(9.0), 0, F(1.0), 0, 0);
    EXPECT_EQ(ballflight.orientation[1], 0.25f);
    EXPECT_EQ(ballflight.rolling, 1);
    bphys_clear();
    EXPECT_EQ(ballflight.orientation[1], 0.25f);
    EXPECT_EQ(ballflight.pos[0], 0.0f);
    bphys_setcarried(0);
    bphys_clear();
    EXPECT_EQ(ballflight.orientation[1], 0.0f);
}

TEST_F(FlightStepTest, TheRotationStaysAUnitQuaternion)
{
    load(40.0, 6.0, 2.0, -9.0);
    for (int i = 0; i < 50; i++) {
        bphys_step(0.0f);
        const float* q = ballflight.orientation;
        float n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        ASSERT_NEAR(n, 1.0f, 1e-5f) << i;
    }
    // The 16.16 squares add up to a 32.32 sum, so one is 2^32, and the sum needs 64 bits.
    Fixed out[4];
    bphys_carryrotate(out);
    int64_t n = 0;
    for (Fixed v : out)
        n += (int64_t)v * v;
    EXPECT_NEAR((double)n / 4294967296.0, 1.0, 1e-3);
}

TEST_F(FlightStepTest, RollingSpinByWhatCarriesTheBall)
{
    const struct {
        int carried, fast, ownerFlag;
        float factor;
    } cases[] = {{0, 0, 0, 0.022222223f}, {1, 0, 0, 0.0011111111f}, {1, 1, 0, 0.022222223f},
                 {1, 0, 1, 0.022222223f}};
    PlayerRecord owner{};
    for (const auto& c : cases) {
        owner.flags = c.ownerFlag ? 0x20000 : 0;
        matchball.owner = &owner;
        bphys_setcarried(c.carried);
        bphys_setfastspin(c.fast);
        load(9.0, 4.5, 0, 0);
        bphys_step(0.0f);
        EXPECT_FLOAT_EQ(ballflight.angVel[2], 4.5f * c.factor) << c.carried << c.fast << c.ownerFlag;
    }
    bphys_resetmarks();
    // The owner is a local of this test, so the global pointer must be dropped before it goes out
    // of scope.
    matchball.owner = nullptr;
}

TEST(FlightConversion, TowardZeroAndSaturated)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions are cut, not rounded: -1.00001 scales to about -65536.66 and gives -65536, and
    // -1.5e-5 scales to -0.98 and gives 0.
    const struct {
        float in;
        Fixed out;
    } cases[] = {{1.5f, 98304},         {-1.00001f, -65536},      {0.0f, 0},          {nan, 0},
                 {1e30f, INT32_MAX},    {-1e30f, INT32_MIN},      {inf, INT32_MAX},   {-inf, INT32_MIN},
                 {32767.99f, 2147483008},
                 // The range's ends: -2^31 is a whole number that the processor's
                 // conversion answers with its out-of-range mark; the next floats
                 // inside on either side convert as they are.
                 {-32768.0f, INT32_MIN}, {32768.0f, INT32_MAX}, {32767.998046875f, 2147483520},
                 {-32767.998046875f, -2147483520}, {-1.5e-5f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(bphys_tofixed(c.in), c.out) << c.in;
    EXPECT_EQ(bphys_tofloat(98304), 1.5f);
    EXPECT_EQ(bphys_tofloat(-65536), -1.0f);
    bphys_init();
    // The drag 0.00359 in 16.16 is 235.27, cut to 235.
    EXPECT_EQ(bphys_dragfx(), 235);
}

TEST(FlightVectors, DotScaleCrossAdd)
{
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    float out[3];
    EXPECT_EQ(fv_dot(a, b), 32.0f);
    // Swapped arguments would turn every sign: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    fv_cross(out, a, b);
    EXPECT_EQ(out[0], -3.0f);
    EXPECT_EQ(out[1], 6.0f);
    EXPECT_EQ(out[2], -3.0f);
    fv_scale(out, 2.0f, a);
    EXPECT_EQ(out[2], 6.0f);
    fv_add(out, a, b);
    EXPECT_EQ(out[1], 7.0f);
}

}  // namespace
