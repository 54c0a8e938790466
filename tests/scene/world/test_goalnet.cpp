// Goal nets: settled and frozen after creation, the pins and the floor,
// the contact cases by how the ball went behind the line, the dent and
// its countdown, and a ball exactly on a rest point.
#include <gtest/gtest.h>

#include <cmath>

#include "match/pitch.h"
#include "scene/effects/goalnet.h"
#include "scene/scenetest.h"

namespace {

using namespace scenetest;

struct NetTest : RecordingTest {
    SceneMemory memory;
    GoalNet* net = nullptr;
    void SetUp() override
    {
        RecordingTest::SetUp();
        memory.up();
        pitch_init(2);
        GOALNET_forgetBall();
        net = GoalNet::make();
        ASSERT_NE(net, nullptr);
        net->create(20.0f, 0.04f, 0.85f, 0.04f, 1.0f, nullptr);
    }
    void TearDown() override
    {
        GoalNet::release(net);
        memory.down();
        RecordingTest::TearDown();
    }
    const float* point(int n) const { return net->positions + 3 * n; }
    float halfL() const { return pitchgeom.length / 2.0f; }
    // The ball path from a point on the pitch to a point, then a frame there.
    bool contactAfter(const float* from, const float* to)
    {
        float before[3] = {from[0], from[1], from[2]};
        net->stepsLeft = 0;
        net->touch(before, to);
        return net->stepsLeft == GOALNET_CONTACT;
    }
};

TEST_F(NetTest, SettlesFrozenWithItsPinsAndFloorKept)
{
    EXPECT_EQ(net->stepsLeft, 0);
    std::vector<float> rest(net->positions, net->positions + 3 * GOALNET_POINTS);
    net->step();
    EXPECT_EQ(std::vector<float>(net->positions, net->positions + 3 * GOALNET_POINTS), rest) << "frozen";
    // Row 0 on the goal line, the back bars where they are pinned.
    const float W = (float)pitchgeom.goalWidth, H = (float)pitchgeom.goalHeight;
    EXPECT_FLOAT_EQ(point(0)[0], -W / 2);
    EXPECT_FLOAT_EQ(point(37)[1], 0.0f);
    for (int n = 0; n < GOALNET_COLUMNS; ++n)
        EXPECT_FLOAT_EQ(point(n)[2], halfL());
    // Pinned again at every step's start, they move by one step's pull at most.
    EXPECT_NEAR(point(122)[2], halfL() + 76, 1.0f);
    EXPECT_NEAR(point(144)[1], H, 12.0f);
    EXPECT_NEAR(point(296)[2], halfL() + 152, 4.0f);
    net->stepsLeft = 1;
    net->step();
    for (int k = 0; k < 10; ++k)
        net->stepsLeft = 1, net->step();
    EXPECT_NEAR(point(144)[1], H, 12.0f) << "no drift";
    for (int n = GOALNET_COLUMNS; n < GOALNET_POINTS; ++n) {
        EXPECT_GE(point(n)[1], GOALNET_FLOOR) << n;
        EXPECT_TRUE(std::isfinite(point(n)[2]));
    }
    // A dent simulates and keeps the same rules.
    const float ball[3] = {0, 60, halfL() + 130};
    net->push(ball);
    net->stepsLeft = GOALNET_CONTACT;
    for (int i = 0; i < GOALNET_CONTACT; ++i)
        net->step();
    EXPECT_EQ(net->stepsLeft, 0);
    for (int n = 0; n < GOALNET_COLUMNS; ++n)
        EXPECT_FLOAT_EQ(point(n)[2], halfL());
    for (int n = GOALNET_COLUMNS; n < GOALNET_POINTS; ++n)
        EXPECT_GE(point(n)[1], GOALNET_FLOOR) << n;
}

TEST_F(NetTest, ContactDependsOnHowTheBallWentBehindTheLine)
{
    const float L = halfL();
    const float field[3] = {0, 30, L - 40};
    struct Case {
        const char* what;
        float from[3], to[3];
        bool contact;
    } cases[] = {
        {"in through the mouth, short of the back netting", {0, 30, L - 40}, {0, 30, L + 40}, false},
        {"in through the mouth, at the back netting", {0, 30, L - 40}, {0, 30, L + 140}, true},
        {"in through the mouth, out through the side", {0, 30, L - 40}, {260, 30, L + 60}, true},
        {"wide of the post, outside the side netting", {400, 30, L - 40}, {260, 30, L + 60}, false},
        {"wide of the post, then into the goal's width", {400, 30, L - 40}, {200, 30, L + 60}, true},
        {"over the bar, on the roof", {0, 200, L - 40}, {0, 170, L + 30}, false},
    };
    for (const Case& c : cases) {
        net->ballBehind = net->mouthCrossed = 0;
        EXPECT_EQ(contactAfter(c.from, c.to), c.contact) << c.what;
    }
    // Coming back into play clears both flags.
    float before[3] = {0, 30, L + 60};
    net->touch(before, field);
    EXPECT_EQ(net->ballBehind, 0);
    EXPECT_EQ(net->mouthCrossed, 0);
    // The other goal's line means nothing to this net.
    const float other[3] = {0, 30, -L - 100};
    EXPECT_FALSE(contactAfter(field, other));
}

TEST_F(NetTest, AContactRestartsTheCountdownAndDentsPastTheBall)
{
    const float L = halfL();
    const float in[3] = {0, 30, L - 40}, back[3] = {0, 30, L + 150};
    ASSERT_TRUE(contactAfter(in, back));
    const int k = net->nearest;
    ASSERT_GE(k, GOALNET_COLUMNS);
    // The nearest point lies 16 beyond the ball, away from its rest place.
    const float* r = net->restPositions + 3 * k;
    const float* p = point(k);
    EXPECT_NEAR(std::hypot(p[0] - back[0], p[1] - back[1], p[2] - back[2]), 16.0f, 0.01f);
    EXPECT_GT(std::hypot(p[0] - r[0], p[1] - r[1], p[2] - r[2]), std::hypot(back[0] - r[0], back[1] - r[1], back[2] - r[2]));
    for (int i = 0; i < 40; ++i)
        net->step();
    EXPECT_EQ(net->stepsLeft, GOALNET_CONTACT - 40);
    float again[3] = {0, 30, L + 150};
    net->touch(again, back);
    EXPECT_EQ(net->stepsLeft, GOALNET_CONTACT);
}

TEST_F(NetTest, ABallExactlyOnARestPointLeavesTheNetSound)
{
    const int k = 5 * GOALNET_COLUMNS + 19;
    const float ball[3] = {net->restPositions[3 * k], net->restPositions[3 * k + 1], net->restPositions[3 * k + 2]};
    net->push(ball);
    EXPECT_EQ(net->nearest, k);
    for (int n = 0; n < 3 * GOALNET_POINTS; ++n)
        ASSERT_TRUE(std::isfinite(net->positions[n])) << n;
}

TEST_F(NetTest, DrawsInOneCallWhenFrozenAndWhole)
{
    gamesettings.software = 1;
    R3DTransform cam;
    const float eye[3] = {0, 300, 0}, target[3] = {0, 76, halfL()};
    R3D_lookAt(&cam, eye, target);
    net->draw(&cam);
    EXPECT_EQ(recorder.pointmeshes.size(), 1u);
    EXPECT_EQ(recorder.pointmeshes[0], GOALNET_INDICES / 3);
    EXPECT_TRUE(recorder.has("setstate 706 1"));
    // Looking away: nothing.
    recorder.pointmeshes.clear();
    const float away[3] = {0, 76, -halfL()};
    R3D_lookAt(&cam, eye, away);
    net->draw(&cam);
    EXPECT_TRUE(recorder.pointmeshes.empty());
}

} // namespace
