// A match with its teams bound and the ball reset, in open play: the ball
// can be placed, launched and advanced tick by tick.
#pragma once
#include "match/ball.h"
#include "match/bphys.h"
#include "match/flight.h"
#include "match/goal.h"
#include "match/launch.h"
#include "match/msv.h"
#include "match/scaffold/scaffold.h"
#include "matchfixture.h"

class BallTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        scaffold_reset();
        matchservices = MatchServices{};
        matchstate.phase = PHASE_OPENPLAY;
        for (int i = 0; i < MATCH_PLAYERS; i++)
            place(&matchplayers[i], 3000, 3000);   // out of the ball's way
        ball_reset();
    }

    static constexpr Fixed F(double v) { return (Fixed)(v * 65536.0); }

    // Places the ball and sends it off with a velocity (units a tick).
    static void launch(double x, double y, double z, double vx, double vy, double vz, PlayerRecord* kicker = nullptr)
    {
        FixedPoint at = {F(x), F(y), F(z)};
        ball_place(&at, 0, 1);
        FixedPoint v = {F(vx), F(vy), F(vz)};
        ball_launchvel(kicker, &v, 0, 0, 0);
    }

    static void tick(int n = 1)
    {
        matchclock.stepTicks = n;
        matchclock.totalTicks += n;
        ball_update();
    }

    // The sample of a generated tick of the current path.
    static const BallSample& sample(int tick) { return matchball.path.samples[tick % BPATH_SLOTS]; }
};
