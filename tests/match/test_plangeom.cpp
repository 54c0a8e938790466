// The planning geometry: sides, approach points, run-up steering, contact,
// prediction and steering round other players.
#include "cmn/fixmath.h"
#include "match/loco.h"
#include "match/plangeom.h"
#include "ballfixture.h"
#include "match/bpath.h"
#include "matchfixture.h"

namespace {

// Team 0 attacks +z, team 1 attacks -z.  Everyone far away to start.
class PlanGeomTest : public MatchTest {
protected:
    PlayerRecord* p = nullptr;
    void SetUp() override
    {
        MatchTest::SetUp();
        matchclock.totalTicks = 100000;     // past every cached pair
        for (int i = 0; i < MATCH_PLAYERS; i++) {
            place(&matchplayers[i], 3000 + 200 * i, 3000);
            loco_headto(&matchplayers[i].steer, loco_pos(&matchplayers[i].steer));
        }
        p = player(0, 6);
        place(p, 0, 0);
        matchball.position = {0, 0, 0};
        matchball.landingPoint = {0, 0, 0};
        matchstate.phase = PHASE_OPENPLAY;
    }
    // Moves a player; the pair cache measures afresh.
    static void put(PlayerRecord* q, int32_t x, int32_t z)
    {
        place(q, x, z);
        matchclock.totalTicks += 20;
    }
    static void target(PlayerRecord* q, int32_t x, int32_t z)
    {
        const PitchPoint t{x, 0, z};
        loco_headto(&q->steer, &t);
    }
};

TEST_F(PlanGeomTest, SideOfAPoint)
{
    p->steer.facing = 0;
    const PitchPoint ahead{0, 0, 100}, own{0, 0, 0}, right{100, 0, 10}, left{-100, 0, 10};
    EXPECT_EQ(plan_sideof(p, &ahead), 0);
    EXPECT_EQ(plan_sideof(p, &own), 1);
    const int rightSide = plan_sideof(p, &right);
    EXPECT_NE(rightSide, plan_sideof(p, &left));
    p->steer.facing = 512;                  // turned round: the sides swap
    EXPECT_EQ(plan_sideof(p, &right), 1 - rightSide);
    EXPECT_EQ(plan_sideof(p, &left), rightSide);
}

TEST_F(PlanGeomTest, ApproachPointsLineUpWithWhereTheBallComesFrom)
{
    const PitchPoint contact{0, 0, 0}, from{0, 0, -500};
    PitchPoint out{};
    // From a point: on the line from that point, the run distance back.
    plan_approachfrom(p, 100, 0, 0, &contact, 0, 0, &from, &out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.z, -100);
    // No velocity: between the contact and the own goal.
    plan_approachfrom(p, 100, 0, 0, &contact, 0, 0, nullptr, &out);
    EXPECT_EQ(out.z, -100);
    // A moving ball: in front of it.
    plan_approachfrom(p, 100, 0, 0, &contact, 0, 10, nullptr, &out);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.z, 100);
    EXPECT_EQ(out.y, 0);
    // The front end's turn-round option flips the side.
    matchsettings.optionbits = 0x100000;
    plan_approachfrom(p, 100, 0, 0, &contact, 0, 10, nullptr, &out);
    EXPECT_EQ(out.z, -100);
    // The sequence's own turn is added when there is no from point.
    matchsettings.optionbits = 0;
    plan_approachfrom(p, 100, 256, 0, &contact, 0, 0, nullptr, &out);
    EXPECT_EQ(out.z, 0);
    EXPECT_EQ(fx_abs(out.x), 100);
}

TEST_F(PlanGeomTest, AMarkPointNeedsBothMarksOfTheSequence)
{
    const PitchPoint base{0, 0, 0}, target{0, 0, 500};
    PitchPoint out{7, 7, 7};
    EXPECT_EQ(plan_markpoint(-5, &base, &target, 0, 0, &out), 0);
    EXPECT_EQ(out.x, 7);
}

TEST_F(PlanGeomTest, ForgetClearsEveryWordNamingThePlayer)
{
    TeamRecord& t = matchteams[0];
    PlayerRecord* other = player(0, 2);
    t.support = t.restartTaker = p;
    matchstate.setPieceReceiver = matchstate.tickPlayer = p;
    plan_forget(p);
    EXPECT_EQ(t.support, nullptr);
    EXPECT_EQ(t.restartTaker, nullptr);
    EXPECT_EQ(matchstate.setPieceReceiver, nullptr);
    EXPECT_EQ(matchstate.tickPlayer, nullptr);
    t.support = other;
    plan_forget(p);
    EXPECT_EQ(t.support, other);
}

TEST_F(PlanGeomTest, RelaxedSteeringOnlyFarFromTheBall)
{
    TeamRecord& t = matchteams[0];
    struct Case {
        const char* what;
        uint32_t state, role, teamFlags;
        int32_t ballDist, ballDz;
        bool mateOwns, controlled, exact;
    };
    const Case cases[] = {
        {"far, thinking", 4, 5, 0, 960, 480, false, false, false},
        {"near the ball", 4, 5, 0, 959, 480, false, false, true},
        {"level with the ball", 4, 5, 0, 2000, 479, false, false, true},
        {"another state", 777, 5, 0, 2000, 2000, false, false, true},
        {"human", 4, 5, 0, 2000, 2000, false, true, true},
        {"role 4 while deep", 4, 4, TEAMF_DEEP, 2000, 2000, false, false, true},
        {"role 4", 4, 4, 0, 2000, 2000, false, false, false},
        {"role 2, our ball", 4, 2, 0, 2000, 2000, true, false, true},
        {"role 2, their ball", 4, 2, 0, 2000, 2000, false, false, false},
        {"role 6, ball in our half", 4, 6, 0, 2000, 2000, false, false, true},
    };
    for (const Case& c : cases) {
        p->state = c.state;
        p->supportRole = c.role;
        t.flags = c.teamFlags;
        p->steer.ballDist = c.ballDist;
        p->steer.ballDz = c.ballDz;
        p->controller = c.controlled ? &controllers[0] : nullptr;
        matchball.owner = c.mateOwns ? player(0, 9) : nullptr;
        p->flags = 0;
        plan_relaxsteer(p);
        EXPECT_EQ((p->flags & PLANF_EXACTSTEER) != 0, c.exact) << c.what;
    }
    // Role 6 relaxes once the ball is deep in their half with no break on.
    p->supportRole = 6;
    matchball.position.z = pitchgeom.middleLine[1] + 1;
    plan_relaxsteer(p);
    EXPECT_FALSE(p->flags & PLANF_EXACTSTEER);
    t.flags = TEAMF_BREAK;
    plan_relaxsteer(p);
    EXPECT_TRUE(p->flags & PLANF_EXACTSTEER);
}

TEST_F(PlanGeomTest, SteeringSkipsNegligibleRetargets)
{
    target(p, 0, 40);
    p->steer.ballDist = 800;
    const PitchPoint near{0, 0, 60};        // within an eighth of the ball distance
    p->flags = 0;
    EXPECT_EQ(plan_steerto(p, &near), 60);
    EXPECT_EQ(p->steer.headPoint.z, 40);
    EXPECT_TRUE(p->flags & PLANF_HOLDING);
    // Exact steering, a nearer point, a far one or a dead ball: re-targeted.
    const struct {
        uint32_t flags;
        int32_t z, phase;
    } cases[] = {{PLANF_EXACTSTEER, 60, PHASE_OPENPLAY}, {0, 30, PHASE_OPENPLAY}, {0, 101, PHASE_OPENPLAY},
                 {0, 60, PHASE_FREEKICK}};
    for (const auto& c : cases) {
        target(p, 0, 40);
        p->flags = c.flags;
        matchstate.phase = c.phase;
        const PitchPoint to{0, 0, c.z};
        plan_steerto(p, &to);
        EXPECT_EQ(p->steer.headPoint.z, c.z) << c.z;
        EXPECT_FALSE(p->flags & PLANF_HOLDING);
    }
}

TEST_F(PlanGeomTest, RunUpRootAndFacing)
{
    const PitchPoint object{0, 0, 300};
    Angle facing = 77;
    PitchPoint root{};
    // Standing on the approach point.
    const PitchPoint here{0, 0, 0};
    EXPECT_EQ(plan_runpoint(p, &here, &object, 10, &root, &facing), 1);
    EXPECT_EQ(root.z, 0);
    EXPECT_EQ(facing, 0);
    // The lead reaches the approach point: exactly on it.
    const PitchPoint approach{0, 0, 100};
    p->steer.speed = 0;
    facing = 77;
    EXPECT_EQ(plan_runpoint(p, &approach, &object, 100, &root, &facing), 1);
    EXPECT_EQ(root.x, 0);
    EXPECT_EQ(root.z, 100);
    EXPECT_EQ(facing, 0);
    // Short of it: part of the way, not there yet.
    EXPECT_EQ(plan_runpoint(p, &approach, &object, 40, &root, &facing), 0);
    EXPECT_EQ(root.z, 40);
    // Running toward it at 6 a tick adds lead x speed / 12.
    p->steer.speed = 6 << 16;
    p->steer.moveDir = 0;
    EXPECT_EQ(plan_runpoint(p, &approach, &object, 40, &root, &facing), 0);
    EXPECT_EQ(root.z, 60);
}

TEST_F(PlanGeomTest, ContactReachDependsOnWhoLastHadTheBall)
{
    // Without a motion playing, the contact point is the origin.
    const struct {
        const char* what;
        bool touched;
        uint32_t state;
        int32_t x, y;
        bool contact;
    } cases[] = {
        {"untouched, 8 away", false, 4, 8, 0, true},
        {"untouched, 9 away", false, 4, 9, 0, false},
        {"touched, 48 away", true, 4, 48, 0, true},
        {"touched, 49 away", true, 4, 49, 0, false},
        {"518 reaches 48", false, 518, 48, 0, true},
        {"24 high", true, 4, 0, 24, true},
        {"25 high", true, 4, 0, 25, false},
    };
    for (const auto& c : cases) {
        matchball.prevOwner = c.touched ? player(1, 4) : nullptr;
        p->state = c.state;
        matchball.position = {c.x, c.y, 0};
        EXPECT_EQ(plan_incontact(p), c.contact ? 1 : 0) << c.what;
    }
    // A goalkeeper who may not handle reaches higher with his feet.
    PlayerRecord* k = player(0, 0);
    matchball.position = {0, 40, 0};
    EXPECT_EQ(plan_incontact(k), 0);
    matchteams[0].handlingBarred = 1;
    EXPECT_EQ(plan_incontact(k), 1);
}

TEST_F(PlanGeomTest, PredictedPositionFollowsTheVelocity)
{
    place(p, 100, -50);
    p->steer.y = 7;
    p->steer.velX = 3 << 15;                // 1.5 a tick
    p->steer.velZ = -(2 << 16);
    PitchPoint out{};
    plan_predictplayer(p, 10, &out);
    EXPECT_EQ(out.x, 115);
    EXPECT_EQ(out.y, 7);
    EXPECT_EQ(out.z, -70);
}

TEST_F(PlanGeomTest, SteeringRoundPlayersInTheWay)
{
    PitchPoint out{};
    PlayerRecord* who = player(1, 1);
    EXPECT_EQ(plan_avoidplayers(&out, &who), 0);        // no current player
    EXPECT_EQ(who, nullptr);

    matchstate.tickPlayer = p;
    target(p, 0, 1000);
    p->steer.speed = 2 << 16;
    PlayerRecord* q = player(1, 7);
    put(q, 0, 100);                                   // straight in the way
    ASSERT_EQ(plan_avoidplayers(&out, &who), 1);
    EXPECT_EQ(who, q);
    Angle w = fixasinratio(54, 100);
    PitchPoint want{};
    fx_projectfrom(loco_pos(&q->steer), 70, fx_anglewrap(w), &want);
    EXPECT_EQ(out.x, want.x);
    EXPECT_EQ(out.z, want.z);

    // Off to the side, outside the angle it covers: ignored.
    put(q, 120, 0);
    EXPECT_EQ(plan_avoidplayers(&out, &who), 0);
    EXPECT_EQ(who, nullptr);
    EXPECT_EQ(out.z, 1000);

    // Standing on the target: stop 38 short of him.
    target(p, 0, 120);
    put(q, 0, 100);
    ASSERT_EQ(plan_avoidplayers(&out, &who), 1);
    EXPECT_EQ(who, q);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.z, 62);

    // Too slow, or the ball far from him: nothing to avoid.
    p->steer.speed = FX_ONE - 1;
    EXPECT_EQ(plan_avoidplayers(&out, &who), 0);
    p->steer.speed = 2 << 16;
    matchball.landingPoint = {0, 0, 577};
    EXPECT_EQ(plan_avoidplayers(&out, &who), 0);

    // At a kick-off the point stays 32 inside the own half.
    matchball.landingPoint = {0, 0, 0};
    matchstate.phase = PHASE_KICKOFF;
    put(q, 3000, 3000);
    target(p, 0, 50);
    EXPECT_EQ(plan_avoidplayers(&out, &who), 1);
    EXPECT_EQ(out.z, -32);
}

}  // namespace

namespace {

// Heading chances on a real flight: the ball comes down through head
// height at a point the predicted path knows.
class HeadBallTest : public BallTest {
protected:
    static int ticksToCrossing()
    {
        PitchPoint at{};
        int32_t dt = -1;
        uint32_t flags = 0;
        if (matchball.headCrossTick < 0 || !bpath_sample(matchball.headCrossTick, &at, &dt, &flags))
            return -1;
        return dt;
    }
};

TEST_F(HeadBallTest, OnlyAFallThroughHeadHeightFarEnoughAheadCanBeHeaded)
{
    PlayerRecord* p = player(0, 6);
    launch(0, 20, 0, 0, 6.0, 3.0);
    int ticks = ticksToCrossing();
    ASSERT_GT(ticks, 8);
    // At the crossing point with time to spare; far away: out of reach.
    const PitchPoint cross = matchball.headCrossPoint;
    place(p, cross.x, cross.z);
    EXPECT_EQ(plan_canheadball(p), 1);
    place(p, cross.x + 12 * ticks + 64, cross.z);
    EXPECT_EQ(plan_canheadball(p), 0);
    place(p, cross.x + 12 * ticks + 63, cross.z);
    EXPECT_EQ(plan_canheadball(p), 1);
    // Five ticks before it comes down nobody can get there, wherever he is.
    while (ticksToCrossing() > 5)
        tick();
    ASSERT_EQ(ticksToCrossing(), 5);
    place(p, cross.x, cross.z);
    EXPECT_EQ(plan_canheadball(p), 0);
}

}  // namespace
