// The integer perspective projection.
#include <gtest/gtest.h>

#include "cmn/project.h"

namespace {

class Project : public ::testing::Test {
protected:
    // The projection is global, so an offset or aspect set by one test must not reach the next.
    void SetUp() override { projection = Projection{}; }
    void TearDown() override { projection = Projection{}; }
};

TEST_F(Project, DefaultsAreAQuarterScreen)
{
    EXPECT_EQ(projection.halfwidth, 160);
    EXPECT_EQ(projection.halfheight, 100);
    EXPECT_EQ(projection.centrex, 160);
    EXPECT_EQ(projection.centrey, 100);
    EXPECT_EQ(projection.aspect, 65536);
}

TEST_F(Project, StartUpAnglesOnTheGameScreen)
{
    setprojection(30, 20, 640, 480);
    // The values fit 1024 steps to a full turn: 30 degrees is 85.3, kept as 85. The scale uses
    // that cut angle: 320 / tan(85 steps) is 556.9, kept as 556, where an exact 30 degrees would
    // give 554.
    EXPECT_EQ(projection.hangle, 85);
    EXPECT_EQ(projection.vangle, 56);
    EXPECT_EQ(projection.hscale, 556);
    EXPECT_EQ(projection.vscale, -670);
    EXPECT_EQ(projection.centrex, 320);
    EXPECT_EQ(projection.centrey, 240);
}

TEST_F(Project, PointsDivideByDepthAroundTheCentre)
{
    setprojection(30, 20, 640, 480);
    const std::int32_t ahead[3] = {100, 50, 1000};
    std::int32_t x, y;
    projectpoint(ahead, &x, &y);
    // 55.6 is cut to 55, giving 375; below, 33.5 is cut to 33, giving 207. The negative vertical
    // scale makes positive y go up the screen.
    EXPECT_EQ(x, 320 + 100 * 556 / 1000);
    EXPECT_EQ(y, 240 - 50 * 670 / 1000);
    EXPECT_EQ(projection.flags & PROJ_BEHIND, 0u);

    setprojectionoffset(10, -20);
    projectpoint(ahead, &x, &y);
    EXPECT_EQ(x, 330 + 55);
    EXPECT_EQ(y, 220 - 33);

    // Huge coordinates do not trap.
    const std::int32_t far[3] = {INT32_MAX, INT32_MIN, 1};
    projectpoint(far, &x, &y);
}

TEST_F(Project, PointsAtOrBehindTheViewerAreFlagged)
{
    setprojection(30, 20, 640, 480);
    for (std::int32_t z : {0, -1, INT32_MIN}) {
        // Cleared each round, so every depth has to set the bit itself.
        projection.flags = 0;
        const std::int32_t p[3] = {5, 5, z};
        std::int32_t x = 1, y = 1;
        projectpoint(p, &x, &y);
        EXPECT_EQ(x, std::int32_t(0x80000000)) << z;
        EXPECT_EQ(y, std::int32_t(0x80000000)) << z;
        EXPECT_EQ(projection.flags & PROJ_BEHIND, PROJ_BEHIND) << z;
    }
}

TEST_F(Project, NoVerticalAngleTakesTheHorizontalScaleAndAspect)
{
    setprojection(30, 0, 640, 480);
    EXPECT_EQ(projection.vscale, -556);
    EXPECT_LT(projection.vangle, 0);  // the angle of (-556, 240)
    // 1.5 in 16.16 fixed point, and 556 * 1.5 = 834. It must be set before the call that computes
    // the scale.
    projection.aspect = 0x18000;
    setprojection(30, 0, 640, 480);
    EXPECT_EQ(projection.vscale, -834);
}

TEST_F(Project, HalfAngleOfZeroDoesNotTrap)
{
    setprojection(0, 180, 640, 480);
    // The tangent of 0 is 0, so the quotient has no finite value and is held at the largest
    // integer.
    EXPECT_EQ(projection.hscale, INT32_MAX);
    EXPECT_EQ(projection.vscale, INT32_MAX);  // a half turn: -(-infinity)
}

}  // namespace
