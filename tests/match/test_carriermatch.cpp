// The computer ball carrier in a running match on the generated data: a
// side facing nobody but the other side's goalkeeper runs with the ball and
// shoots, from either end, and the course is the same on a second run.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/ball.h"
#include "match/pst.h"

namespace {

class CarrierMatchTest : public EngineTest {
protected:
    // A kick aimed at a point of the goal attacked (a shot the ball's
    // height makes a ground kick keeps its aim).
    static bool shot(const PlayerRecord* p, const TeamRecord& t)
    {
        const BallAction& a = p->action;
        const PitchPoint& goal = pitchgeom.goalCentre[t.end ^ 1];
        return a.targetMode == 1 && fx_abs(a.target.z - goal.z) <= 48 &&
               fx_abs(a.target.x - goal.x) <= pitchgeom.goalHalfWidth;
    }
    struct Course {
        int shotAt = -1;         // step of the attacking side's first shot
        int dribbleTicks = 0;    // steps with an attacker in 776
        uint64_t hash = 0;
    };

    // Once the period's kick-off is taken the side other than `attacker`
    // keeps only its goalkeeper: its outfield players leave the pitch.
    static Course play(uint32_t seed, int period, int attacker)
    {
        Course c;
        startmatch(seed);
        match_startperiod(period);
        if (!toopenplay())
            return c;
        TeamRecord& defence = matchteams[1 - attacker];
        PlayerRecord* keeper = team_goalkeeper(&defence);
        for (int i = 0; i < TEAM_PLAYERS; i++) {
            PlayerRecord* p = defence.players[i];
            if (p == keeper)
                continue;
            const PitchPoint away{-pitchgeom.halfWidth - 400 - 40 * i, 0, 0};
            if (matchball.owner == p)
                ball_clearowner(p);
            loco_setpos(&p->steer, &away);
            p->flags |= PLF_LOCKED;
        }
        if (keeper && keeper != defence.players[0]) {
            defence.players[keeper->index] = defence.players[0];
            defence.players[0] = keeper;
        }
        defence.playerCount = 1;
        match_clearpaircache();
        // Thirty game seconds, 60 ticks each, two ticks a step.
        for (int step = 0; step < 900 && c.shotAt < 0; step++) {
            match_step(TWO, TWO);
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                const PlayerRecord* p = matchteams[attacker].players[i];
                c.dribbleTicks += p->state == 776;
                if (p->state == 768 && shot(p, matchteams[attacker]))
                    c.shotAt = step;
            }
        }
        c.hash = match_statehash();
        return c;
    }
};

TEST_F(CarrierMatchTest, AgainstOnlyAKeeperTheSideShootsWithinThirtySeconds)
{
    // Each side in turn attacks: the +z goal for side 0, the -z one for
    // side 1 in the first period.
    for (int attacker : {0, 1}) {
        Course c = play(3, 0, attacker);
        EXPECT_GT(c.dribbleTicks, 0) << "side " << attacker;
        EXPECT_GE(c.shotAt, 0) << "side " << attacker;
        EXPECT_EQ(play(3, 0, attacker).hash, c.hash) << "side " << attacker;
    }
}

}  // namespace
