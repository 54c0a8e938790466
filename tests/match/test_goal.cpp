// The goal frame, nets, walls and boards against the predicted ball, the
// goal-entry rule, the contact helpers and the goal-mouth test.
#include <cmath>

#include "ballfixture.h"
#include "match/rnd.h"
#include "scene/pipeline/r3dgoal.h"
#include "system/matchset.h"

namespace {

// Length of the horizontal part of a 16.16 velocity in units per tick; y is left out. The cast
// comes before the multiplication, so the squares are taken in double. For x 3 << 16 and z 4 << 16
// the result is 5.0.
double hspeed(const FixedPoint& v) { return std::sqrt((double)v.x * v.x + (double)v.z * v.z) / 65536.0; }

// The velocity a reached tick shows (position difference to the one before).
FixedPoint reachedvelocity(int tick)
{
    // The samples form a ring indexed by tick modulo BPATH_SLOTS. The tick must be at least 1, as
    // tick 0 would start from index -1, and both ticks must still be held in the ring.
    const BallSample& a = matchball.path.samples[(tick - 1) % BPATH_SLOTS];
    const BallSample& b = matchball.path.samples[tick % BPATH_SLOTS];
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

TEST_F(BallTest, AGrazeOffThePostHalvesTheHorizontalSpeedAndMarksTheWoodworkOnce)
{
    // Ignoring drag, z 2541 is 241 / 10.4, about 23 ticks away, and x has grown from 100 to about
    // 244 by then: 13 from the post at x 231, close enough to graze it.
    launch(100, 40, 2300, 6.2, 1.9, 10.4);
    const BallPath& path = matchball.path;
    int hit = path.woodworkTick;
    ASSERT_NE(hit, BPATH_NOTICK);
    int posts = 0;
    for (int k = 0; k < BPATH_SLOTS; k++)
        posts += (sample(k).flags & BPS_POST) != 0;
    EXPECT_EQ(posts, 1);
    EXPECT_NE(sample(hit).flags & BPS_POST, 0u);
    // The speeds come from the steps hit-2 to hit-1 and hit+1 to hit+2. The two steps that touch
    // the contact sample are skipped, because they can mix the speeds before and after the bounce.
    double before = hspeed(reachedvelocity(hit - 1)), after = hspeed(reachedvelocity(hit + 2));
    EXPECT_NEAR(after / before, 0.5, 0.02);
    EXPECT_EQ(path.goalTick, BPATH_NOTICK);
    // The sample at the post lies a ball's radius from the post's surface.
    const BallSample& s = sample(hit);
    // The distance is measured from the post's centre at x 231, z 2541, so the 12 covers the ball
    // and the post together. The circle helper is tested below with the same reach squared, 144.
    double dx = s.x / 65536.0 - 231.0, dz = s.z / 65536.0 - 2541.0;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 12.0, 0.5);
}

TEST_F(BallTest, ACentralShotScoresIsHeldByTheNetAndSettlesNearItsRestPoint)
{
    // Static, so the lambda without captures can count in it. It is set to 0 by hand because a
    // static keeps its value if the test runs again in the same process.
    static int notes;
    notes = 0;
    matchservices.AEV_notekick = [](PlayerRecord*) { notes++; };
    PlayerRecord* shooter = player(0, 9);   // team 0 attacks +z
    launch(0, 9, 1900, 0.0, 2.2, 18.0, shooter);
    const BallPath& path = matchball.path;
    int goal = path.goalTick;
    ASSERT_NE(goal, BPATH_NOTICK);
    // goalTick is the first sample beyond the line: the one before it may still lie exactly on the
    // line.
    EXPECT_LE(sample(goal - 1).z, F(pitchgeom.halfLength));
    EXPECT_GT(sample(goal).z, F(pitchgeom.halfLength));
    EXPECT_EQ(sample(goal).flags & (BPS_GOAL | BPS_OUT), BPS_GOAL | BPS_OUT);
    EXPECT_NE(matchball.flags & BALL_SHOTONGOAL, 0u);
    EXPECT_EQ(notes, 1);
    // One tick in the net is enough to set this, whatever goalContact shows when the loop ends.
    bool held = false;
    for (int t = 1; t <= 300; t++) {
        tick();
        // The generator runs ahead: the net holds the ball in the samples reached.
        held |= matchball.goalContact == 2;
        if (matchball.goalContact == 2) {
            EXPECT_NE(matchball.sampleFlags & BPS_INNET, 0u);
        }
    }
    EXPECT_TRUE(held);
    EXPECT_EQ(matchball.position.y, 9) << "on the ground";
    EXPECT_EQ(matchball.velocity.x | matchball.velocity.z, 0) << "at rest";
    // The rest point is 16.16 while matchball.position is in whole units, hence the shift by 16.
    // The ball may stop up to 47 units from it on either axis.
    const FixedPoint& rest = matchball.path.netRestPoint;
    EXPECT_LT(std::abs(matchball.position.z - (rest.z >> 16)), 48);
    EXPECT_LT(std::abs(matchball.position.x - (rest.x >> 16)), 48);
    EXPECT_GT(matchball.position.z, pitchgeom.halfLength) << "inside the goal";
}

TEST_F(BallTest, AShotAtTheOtherGoalIsNoShotOnGoal)
{
    // This is the shot of the test above with a shooter from the other team, so the path still
    // holds a goal and the shooter's side alone accounts for the missing flag.
    launch(0, 9, 1900, 0.0, 2.2, 18.0, player(1, 9));   // team 1 defends +z
    ASSERT_NE(matchball.path.goalTick, BPATH_NOTICK);
    EXPECT_EQ(matchball.flags & BALL_SHOTONGOAL, 0u);
}

TEST_F(BallTest, CrossingTheMouthScoresWithinTenTicksOfLeavingTheField)
{
    // Drive the collision step by hand: the ball left the field `ago` ticks
    // before it goes through the mouth.
    for (int ago : {9, 10, 0}) {
        // The new launch also has to clear goalTick: the case of 9 scores, and its tick would
        // otherwise be taken for a goal in the case of 10.
        launch(0, 9, 0, 0, 0, 0);
        BallPath& path = matchball.path;
        path.generatedTicks = 40;
        // With 40 ticks generated, 9 ago gives outTick 31 and still scores, while 10 ago gives 30
        // and does not. An age of 0 means the ball leaves on the very tick it goes through the
        // mouth.
        path.outTick = (uint16_t)(40 - ago);
        FixedPoint inside = {0, F(50), F(2540)};
        path.genPrevPosition = path.genPosition = inside;
        BallSample s{};
        bphys_goalcollide(&matchball, &path, &s);   // remembers the inside point
        path.genPrevPosition = inside;
        path.genPosition = {0, F(50), F(2552)};
        // The absolute x and z of the new position, then those of the previous one. They are
        // filled in by hand to match the two points above, since the collision step is called
        // directly here.
        path.genAbs[0] = 0;
        path.genAbs[1] = F(2552);
        path.genAbs[2] = 0;
        path.genAbs[3] = F(2540);
        s = BallSample{};
        bphys_goalcollide(&matchball, &path, &s);
        EXPECT_EQ(path.goalTick != BPATH_NOTICK, ago < 10) << ago;
        EXPECT_NE(s.flags & BPS_OUT, 0u);
    }
}

TEST_F(BallTest, TheEndWallOfAWalledPitchReturnsThreeQuartersOutsideTheMouthOnly)
{
    // The option must be set before the launch, because the samples read below are already
    // generated when launch returns.
    matchsettings.optionbits |= 0x2000;
    launch(900, 60, 2300, 0.0, 1.0, 14.0);
    const BallPath& path = matchball.path;
    int wall = -1;
    for (int k = 0; k < BPATH_SLOTS && wall < 0; k++)
        if (sample(k).flags & BPS_WALL)
            wall = k;
    ASSERT_GE(wall, 0);
    // The z speed is compared because this wall faces along z. The negative ratio means the ball
    // comes back: 14 going in would give 10.5 the other way.
    double before = reachedvelocity(wall - 1).z / 65536.0, after = reachedvelocity(wall + 2).z / 65536.0;
    EXPECT_NEAR(after / before, -0.75, 0.01);
    // The ball's centre turns back at least 10 short of the line: 9 for the ball, whose centre
    // also rests at height 9 on the ground, and 1 more.
    EXPECT_LE(sample(wall).z, F(pitchgeom.halfLength - 9 - 1));
    EXPECT_EQ(path.outTick, BPATH_NOTICK);
    // Through the mouth the wall does not stop it.
    launch(100, 60, 2300, 0.0, 1.0, 14.0);
    EXPECT_NE(matchball.path.goalTick, BPATH_NOTICK);
    for (int k = 0; k < BPATH_SLOTS; k++)
        EXPECT_EQ(sample(k).flags & BPS_WALL, 0u) << k;
    // Without the option the ball goes out.
    matchsettings.optionbits = 0;
    launch(900, 60, 2300, 0.0, 1.0, 14.0);
    EXPECT_NE(matchball.path.outTick, BPATH_NOTICK);
}

TEST_F(BallTest, AHighBallBehindTheLineMeetsTheStand)
{
    launch(0, 250, 2500, 0.0, 2.0, 14.0);
    const BallPath& path = matchball.path;
    ASSERT_NE(path.boardTick, BPATH_NOTICK);
    EXPECT_EQ(goal_boundarykind(), 2);
    int t = path.boardTick;
    // As at the post, the steps next to the contact are skipped. The full speed including y is
    // compared, because the stand's surface leans and changes the vertical speed too.
    FixedPoint in = reachedvelocity(t - 1);
    FixedPoint out = reachedvelocity(t + 2);
    double sin = std::sqrt((double)in.x * in.x + (double)in.y * in.y + (double)in.z * in.z);
    double sout = std::sqrt((double)out.x * out.x + (double)out.y * out.y + (double)out.z * out.z);
    EXPECT_NEAR(sout / sin, 0.2, 0.03);
    EXPECT_LT(out.z, 0) << "sent back toward the pitch";
    EXPECT_NE(sample(t).flags & BPS_OUT, 0u);
}

TEST_F(BallTest, TheSideNettingFromOutsideHoldsTheBall)
{
    // The ball starts outside the goal and rolls inwards. Without drag it covers the 190 or so
    // units to the netting in about 16 ticks and is then near z 2563, behind the line but beside
    // the goal.
    launch(420, 9, 2500, -12.0, 0.0, 4.0);
    const BallPath& path = matchball.path;
    int first = -1;
    for (int k = 0; k < BPATH_SLOTS && first < 0; k++)
        if (sample(k).flags & BPS_GOALPARTS)
            first = k;
    ASSERT_GE(first, 0);
    EXPECT_NE(sample(first).flags & 0x400000, 0u) << "part 7: same signs of x and z";
    EXPECT_NE(sample(first).flags & BPS_INNET, 0u);
    EXPECT_EQ(path.goalTick, BPATH_NOTICK);
    // The flags above were read ahead of play. goalContact and goalPart follow the samples as they
    // are reached, so it takes first + 1 ticks to arrive at sample `first`.
    for (int i = 0; i <= first; i++)
        tick();
    EXPECT_EQ(matchball.goalContact, 2);
    EXPECT_EQ(matchball.goalPart, 7);
}

TEST_F(BallTest, ABallSentAnywhereStaysInsideTheRingAndEndsOutOfPlay)
{
    rnd_seed(5);
    // 32000 is close to the largest whole part a signed 16.16 number can hold, 32767, so the
    // extreme launches also try the arithmetic near its limits.
    const double speeds[] = {0.0, 0.5, 3.0, 40.0, 200.0, 3000.0, 32000.0};
    for (double sx : speeds)
        for (double sy : {-5000.0, 0.0, 7.0, 900.0})
            for (double sz : {-31000.0, -12.0, 0.0, 25.0}) {
                launch(1000, 9, -800, sx, sy, sz);
                for (int i = 0; i < 4; i++)
                    tick(6);
                // The fast launches must leave the field. Slower ones may stay in play, so for
                // them just the ring's head is checked.
                if (std::fabs(sx) >= 200 || std::fabs(sz) >= 200) {
                    EXPECT_NE(matchball.path.outTick, BPATH_NOTICK) << sx << " " << sy << " " << sz;
                }
                EXPECT_GE(matchball.path.head, 0);
                EXPECT_LT(matchball.path.head, BPATH_SLOTS);
            }
}

TEST(GoalHelpers, CircleHitByHand)
{
    Fixed t = 0;
    // Centre 10 ahead, radius 3, a step of 20: met at 7 of 20.
    ASSERT_EQ(goal_circlehit(10 << 16, 0, 20 << 16, 0, 9, &t), 1);
    // 7 / 20 of 65536 is 22937.6, and the fraction is cut off. The helper takes the centre
    // relative to the start, the step, the radius squared and the place for the result.
    EXPECT_EQ(t, 22937);
    // Passing 5 to the side of a radius-3 circle: missed.
    EXPECT_EQ(goal_circlehit(10 << 16, 5 << 16, 20 << 16, 0, 9, &t), 0);
    // No step: nothing.
    EXPECT_EQ(goal_circlehit(10 << 16, 0, 0, 0, 9, &t), 0);
    // A fast ball (300 units a tick) is no overflow in 64 bits.
    ASSERT_EQ(goal_circlehit(200 << 16, 100 << 16, 300 << 16, 150 << 16, 144, &t), 1);
    // The step points straight at the centre, so contact comes 12 short of it: about 211.6 of a
    // 335.4 long step, a fraction of 0.631.
    double d = std::sqrt(200.0 * 200 + 100 * 100) - 12.0;
    EXPECT_NEAR(t / 65536.0, d / std::sqrt(300.0 * 300 + 150 * 150), 1e-3);
    // A 30-tick step of a shot, 2000 units from the post: a miss, not an
    // overflow of the cross product squared.
    EXPECT_EQ(goal_circlehit(2000 << 16, 1500 << 16, 600 << 16, -900 << 16, 144, &t), 0);
    // The same long step straight at it still meets it.
    ASSERT_EQ(goal_circlehit(1200 << 16, 0, 1500 << 16, 0, 144, &t), 1);
    EXPECT_NEAR(t / 65536.0, 1188.0 / 1500.0, 1e-3);
}

TEST_F(BallTest, BoardsAndStand)
{
    // The cases are offsets from the pitch's own half sizes, so they hold their place relative to
    // the lines if the pitch changes.
    const int32_t L2 = pitchgeom.halfLength, W2 = pitchgeom.halfWidth;
    auto fp = [](double x, double y, double z) { return FixedPoint{F(x), F(y), F(z)}; };
    FixedPoint n;
    struct Case {
        FixedPoint prev, cur;
        int kind;   // 0 none
        Fixed nx, nz;
    } cases[] = {
        {fp(0, 200, L2 + 340), fp(0, 200, L2 + 360), 2, 0, -61583},
        {fp(0, 200, -(L2 + 340)), fp(0, 200, -(L2 + 360)), 2, 0, 61583},
        {fp(0, 20, L2 + 300), fp(0, 20, L2 + 310), 1, 0, -61583},
        {fp(W2 - 100, 20, L2 + 300), fp(W2 - 100, 20, L2 + 310), 0, 0, 0},
        {fp(W2 + 170, 5, 100), fp(W2 + 170, 5, 110), 0, 0, 0},
        {fp(W2 + 160, 5, 100), fp(W2 + 170, 5, 100), 1, -61583, 0},
        {fp(-(W2 + 160), 5, 100), fp(-(W2 + 170), 5, 100), 1, 61583, 0},
        {fp(0, 9, 0), fp(10, 9, 10), 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared so that a normal left by the case before cannot pass for this one's.
        n = {};
        Fixed f = goal_boardstest(&c.prev, &c.cur, &n);
        if (!c.kind) {
            EXPECT_EQ(f, -1) << c.cur.x << " " << c.cur.z;
            continue;
        }
        // A hit is reported as half the step, 0.5 in 16.16, wherever in the step the surface was
        // crossed; -1 means no hit.
        EXPECT_EQ(f, 0x8000);
        EXPECT_EQ(goal_boundarykind(), c.kind);
        EXPECT_EQ(n.x, c.nx);
        // The normal has length one and leans up by 20 degrees: 22414 / 65536 is 0.342 and 61583 /
        // 65536 is 0.940. Its horizontal part points back to the pitch, so its sign is opposite to
        // the side that was hit.
        EXPECT_EQ(n.y, 22414);
        EXPECT_EQ(n.z, c.nz);
    }
}

TEST(GoalHelpers, TheGoalMouth)
{
    const R3DGoalMouth mouth{5088, 456, 152};
    const float H = 2544.0f, W = 228.0f, G = 152.0f;
    // 1 is the goal at +z, 2 the one at -z, 0 no goal. The limits are strict: a ball exactly at
    // the post's x, at the bar's height or ending on the line does not score, nor does one coming
    // back out. The last case lies one unit inside both edges, x -227 and height 151, and does
    // score.
    const struct {
        float from[3], to[3];
        int goal;
    } cases[] = {
        {{0, 50, H - 10}, {0, 50, H + 10}, 1},
        {{W, 50, H - 10}, {W, 50, H + 10}, 0},
        {{0, G, H - 10}, {0, G, H + 10}, 0},
        {{0, 50, H + 10}, {0, 50, H - 10}, 0},
        {{0, 50, -H + 10}, {0, 50, -H - 10}, 2},
        {{0, 50, H - 10}, {0, 50, H}, 0},
        {{-W + 1, 151, H - 1}, {-W + 1, 151, H + 1}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R3D_goalCrossing(mouth, c.from, c.to), c.goal)
            << c.from[0] << "," << c.from[1] << "," << c.from[2];
}

}  // namespace
