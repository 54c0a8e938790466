// Chasing the loose ball: the duel messages between the two chasers, the
// give-way rule, a ball rolling straight at the chaser and taking the ball.
#include "loosefixture.h"
#include "match/pstchase.h"

namespace {

class ChaseTest : public LooseTest {
protected:
    void SetUp() override
    {
        LooseTest::SetUp();
        matchteams[0].ballPlayer = player(0, 5);
        matchteams[1].ballPlayer = player(1, 5);
    }
};

TEST_F(ChaseTest, ABallRollingStraightAtAPlayerRunningAtItStopsHimOnTheBall)
{
    for (int t = 0; t < 2; t++) {
        const int32_t sign = t == 0 ? 1 : -1;
        PlayerRecord* p = player(t, 5);
        putat(p, 0, sign * -300);
        launch(player(1 - t, 7), {0, 0, sign * 200}, 0, 0, sign * -6);
        seeball(p, 520);
        p->steer.moveDir = p->steer.ballAngle;
        enter(p, 777, 2);
        pst_chase(p);
        EXPECT_EQ(p->stateWord1, 6u) << t;
        EXPECT_TRUE(p->steer.steerFlags & STEER_STOPMODE) << t;
        EXPECT_EQ(p->steer.stopPoint.z, matchball.position.z) << t;
        EXPECT_EQ(p->steer.stopPoint.x, matchball.position.x) << t;
    }
}

TEST_F(ChaseTest, TheDuelMessagesMoveTheChaserToItsStep)
{
    const struct {
        uint32_t code, step, expect;
    } cases[] = {
        {DUEL_HEADER, 2, 3}, {DUEL_HEADHEIGHT, 2, 4}, {DUEL_WAIT, 2, 5}, {DUEL_WAIT, 4, 4},
        {DUEL_TURNAWAY, 7, 1},     // back to the start, which sends a high ball's chaser to its head height
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        p->controller = &controllers[0];       // a human: no give-way
        matchteams[0].humanCount = 1;
        putat(p, 0, -1500);
        // A high ball far away, its crossings well ahead.
        launch(player(1, 7), {0, 300, 1500}, 0, 0, 0);
        matchball.highCrossTick = matchball.headCrossTick = matchball.ticksSinceLaunch + 200;
        seeball(p, 3000);
        enter(p, 777, c.step);
        pst_post(p, c.code, MSG_DUEL, 1);
        pst_chase(p);
        // With the crossings well ahead each step holds for the tick.
        EXPECT_EQ(p->stateWord1, c.expect) << c.code << " in " << c.step;
        p->controller = nullptr;
        matchteams[0].humanCount = 0;
    }
}

// A loose ball that comes no higher than 114 is chased along the ground;
// from 115 the chaser first goes for where it drops to head height.
TEST_F(ChaseTest, TheChaseStepGoesByTheBallsHeight)
{
    matchteams[1].ballPlayer = nullptr;   // nobody to contest a header with
    const struct {
        int32_t bounce;
        uint32_t step;
    } cases[] = {{0, 2}, {114, 2}, {115, 1}, {300, 1}};
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        putat(p, 0, -1500);
        const PitchPoint at{0, 0, 1500};
        ball_place(&at, 0, 0);
        matchball.bounceHeight = c.bounce;
        seeball(p, 3000);
        enter(p, 777, 0);
        pst_chase(p);
        ASSERT_EQ(p->state, 777u) << c.bounce;
        EXPECT_EQ(p->stateWord1, c.step) << "bouncing to " << c.bounce;
    }
}

TEST_F(ChaseTest, AClearlySlowerComputerChaserShadowsTheOther)
{
    for (int t = 0; t < 2; t++) {
        const int32_t sign = t == 0 ? 1 : -1;
        PlayerRecord* p = player(t, 5);
        PlayerRecord* o = player(1 - t, 5);
        // The ball in the chaser's own half; the opponent stands at it, the
        // chaser goal-side and far.
        launch(player(1 - t, 7), {0, 0, sign * -800}, 0, 0, 0);
        matchball.landingPoint = matchball.position;
        putat(o, 0, sign * -760);
        const PitchPoint ot{0, 0, sign * -790};
        loco_stopat(&o->steer, &ot);
        o->steer.targetDist = 30;
        o->state = 777;     // chasing too, not idle
        putat(p, 300, sign * -1400);
        const PitchPoint pt{200, 0, sign * -1200};
        loco_stopat(&p->steer, &pt);
        p->steer.targetDist = 400;
        seeball(p, 700);
        seeball(o, 50);
        enter(p, 777, 2);
        pst_post(p, DUEL_CHASE, MSG_DUEL, 1);
        pst_chase(p);
        EXPECT_EQ(p->stateWord1, 7u) << t;
        // Shadowing, it runs to a point between the opponent and its own goal.
        EXPECT_LT(p->steer.target->z * sign, o->steer.target->z * sign) << t;
    }
}

TEST_F(ChaseTest, WithinReachTheChaserTakesTheBallOrPlaysItAtOnce)
{
    const struct {
        const char* what;
        int32_t z;              // the chaser's place (team 0 attacks +z)
        int32_t opponentAt;     // the opponent's distance from the ball
        uint32_t state;         // 768: the release pass plays it away
        bool owns;
    } cases[] = {
        {"midfield: first touch", 0, 400, 775, false},
        {"own box, opponent within 192: at once", -(pitchgeom.halfLength - 300), 150, 768, true},
        {"own box, opponent far: first touch", -(pitchgeom.halfLength - 300), 400, 775, false},
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        PlayerRecord* o = player(1, 5);
        ball_clearowner(matchball.owner);
        putat(p, 0, c.z);
        launch(player(1, 7), {0, 0, c.z + 20}, 0, 0, 0);
        matchball.ticksSinceLaunch = 40;
        putat(o, 0, c.z + 20 + c.opponentAt);
        seeball(p, 40);
        seeball(o, c.opponentAt + 10);
        enter(p, 777, 2);
        pst_chase(p);
        EXPECT_EQ(p->state, c.state) << c.what;
        EXPECT_EQ(matchball.owner == p, c.owns) << c.what;
    }
}

TEST_F(ChaseTest, SprintingForTheBall)
{
    PlayerRecord* p = player(0, 5);
    PlayerRecord* o = player(1, 5);
    putat(p, 0, 0);
    putat(o, 1000, 1000);
    refresh();
    p->steer.targetDist = 400;
    o->steer.targetDist = 500;
    // Not nearer than the other: no sprint in midfield.
    EXPECT_EQ(pst_chasesprint(p, 0), 0);
    // Inside a box always.
    putat(p, 0, -(pitchgeom.halfLength - 200));
    EXPECT_EQ(pst_chasesprint(p, 0), 1);
    // A high target near: no sprint.
    p->steer.targetDist = 300;
    EXPECT_EQ(pst_chasesprint(p, 200), 0);
    matchteams[1].ballPlayer = nullptr;
    EXPECT_EQ(pst_chasesprint(p, 0), 0);
}

}  // namespace
