// A match with its teams bound and the ball reset, in open play: the ball
// can be placed, launched and advanced tick by tick; players stood with
// their bearing to it, and both goalkeepers on their lines.
#pragma once
#include "match/ball.h"
#include "match/bphys.h"
#include "match/flight.h"
#include "match/goal.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/msv.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/scaffold/scaffold.h"
#include "match/stat.h"
#include "matchfixture.h"
#include "seqbind.h"

class BallTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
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

    // Puts a player on a spot facing the other end, with the ball's bearing.
    static void stand(PlayerRecord* p, int32_t x, int32_t z)
    {
        p->steer.x = x;
        p->steer.z = z;
        p->steer.fx = x * FX_ONE;
        p->steer.fz = z * FX_ONE;
        p->steer.facing = p->team->end == 0 ? 0 : 512;
        bearing(p);
    }
    static void bearing(PlayerRecord* p)
    {
        PointDelta d{};
        d.angle = p->steer.ballAngle;
        fx_octdiffangle(loco_pos(&p->steer), &matchball.position, &d);
        p->steer.ballDist = d.dist;
        p->steer.ballAngle = d.angle;
    }

    // The sample of a generated tick of the current path.
    static const BallSample& sample(int tick) { return matchball.path.samples[tick % BPATH_SLOTS]; }
};

// Both goalkeepers 24 in front of their lines, all their ratings 12, in
// their idle state, with the generated motions bound.
class KeeperBallTest : public BallTest {
protected:
    PlayerRecord* keeper[2] = {};
    void SetUp() override
    {
        BallTest::SetUp();
        ASSERT_EQ(seqbind::bind(), 1);
        plan_initreach();
        match_resetslices();
        matchclock.totalTicks = 1000;
        for (int t = 0; t < 2; t++) {
            keeper[t] = player(t, 0);
            PlayerRatings* r = keeper[t]->ratings;
            for (uint8_t& s : r->skills)
                s = 12;
            r->shootingRange = 12;
            r->speedRating = 12;
            pst_setspeeds(keeper[t]);
            keeper[t]->state = PST_KEEPERIDLE;
            stand(keeper[t], 0, t == 0 ? -pitchgeom.halfLength + 24 : pitchgeom.halfLength - 24);
        }
    }
    void TearDown() override { seqbind::forgetchannels(); }
};
