// Controllers in a running match on the stand-in players: a new match
// starts with an empty kick gauge, and a human's player runs where his pad
// points.
#include <gtest/gtest.h>

#include "padmatchfixture.h"

namespace {

class CtlMatchTest : public PadMatchTest {};

// A charge left from one match used to bar aiming in the next, and two
// machines that had played different matches disagreed.
TEST_F(CtlMatchTest, ANewMatchStartsWithAnEmptyGauge)
{
    kickGauge[0] = 63;
    kickGauge[1] = 7;
    kickCharging = 1;
    startmatch();
    EXPECT_EQ(kickGauge[0], 0);
    EXPECT_EQ(kickGauge[1], 0);
    EXPECT_EQ(kickCharging, 0);
}

// The controller may move between team-mates as the ball moves: each step
// counts for the player it controlled through the step.
TEST_F(CtlMatchTest, TheHumansPlayerRunsAlongThePad)
{
    struct Case {
        uint32_t word;
        int dx, dz;
    } cases[] = {{DIR_POSX, 1, 0}, {DIR_NEGX, -1, 0}, {DIR_POSZ, 0, 1}, {DIR_NEGZ, 0, -1}};
    for (const Case& k : cases) {
        // Each direction from a fresh kick-off, so no defender who closed
        // down an earlier run stands in this one's way.
        padword = 0;
        startmatch();
        ctl_assignteam(0, 0, 0, 0, 0, 1, 1, 0, 1, 0);
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
        padword = k.word;
        // The kick-off taps the ball to the nearest team-mate, who takes the
        // controller: measured once he has turned with it.
        for (int i = 0; i < 20; i++)
            match_step(TWO, TWO);
        int64_t along = 0, across = 0;
        // Long enough for the real run with the ball: a pass received while
        // it still rolls away is caught before the pad leads the touches.
        for (int i = 0; i < 150; i++) {
            PlayerRecord* p = controllers[0].player;
            ASSERT_NE(p, nullptr);
            const int32_t x = p->steer.x, z = p->steer.z;
            match_step(TWO, TWO);
            if (controllers[0].player != p || matchstate.phase != PHASE_OPENPLAY)
                continue;
            along += (int64_t)(p->steer.x - x) * k.dx + (int64_t)(p->steer.z - z) * k.dz;
            across += fx_abs((p->steer.x - x) * k.dz) + fx_abs((p->steer.z - z) * k.dx);
        }
        EXPECT_GT(along, 100) << k.word;
        EXPECT_GT(along, across) << k.word;
    }
}

}  // namespace
