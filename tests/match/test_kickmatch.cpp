// The stand-in players' kicks in a whole period: every one goes through the
// ball action and meets the ball within reach at its contact tick.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/scaffold/scaffold.h"
#include "match/setp.h"

namespace {

class KickMatchTest : public EngineTest {};

TEST_F(KickMatchTest, StandInKicksMeetTheBallWithinReachAtTheirContact)
{
    startmatch(5);
    match_startperiod(0);
    scaffold_resetkicklog();
    int restarts = 0;
    int32_t lastPhase = matchstate.phase;
    stepuntil([&] {
        if (matchstate.phase != lastPhase && matchstate.phase == PHASE_OPENPLAY)
            restarts++;
        lastPhase = matchstate.phase;
        return (matchclock.periodFlags & PERF_PERIODOVER) != 0;
    }, 40000);
    const ScaffoldKickLog& log = scaffold_kicklog();
    EXPECT_GT(log.contacts, 10);
    EXPECT_GT(restarts, 1);
    EXPECT_LT(log.worst, 39);
    // Only a ball taken off the kicker's foot before the contact is missed.
    EXPECT_LE(log.cancelled * 4, log.contacts);
}

TEST_F(KickMatchTest, AMatchStartForgetsTheLastSetPiece)
{
    setplastlaunchkind = 3;
    setpieceaim.curl = 99;
    setpieceaim.elevation = 50;
    startmatch(5);
    EXPECT_EQ(setp_launchkind(), 0);
    EXPECT_EQ(setpieceaim.curl, 0);
    EXPECT_EQ(setpieceaim.elevation, 0);
}

}  // namespace
