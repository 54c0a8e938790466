// Kicks in a whole period: a kicked ball leaves the kicker's foot, and the
// kick-off partner joins the play.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/bact.h"
#include "match/ball.h"
#include "match/pst.h"
#include "match/setp.h"

namespace {

class KickMatchTest : public EngineTest {};

// A kick made at the motion's contact mark while the kicker still carries
// the ball launches it away from him: he never keeps a ball he has kicked.
// Kept, the ball stays at his foot and hardly ever goes out of play.  Only
// the launch of the armed kick counts: the roll that sets the ball up for
// it, a dribble touch and a first touch leave the ball with the player.
// Seed 2's first period sends the ball out of play five times; how often a
// period's ball goes out varies from seed to seed (three to five over seeds
// 1-8, since a tackle that wins the ball takes it at the feet).
TEST_F(KickMatchTest, AKickedBallLeavesTheKickersFoot)
{
    startmatch(2);
    match_startperiod(0);
    int kicks = 0, kept = 0, outs = 0;
    int32_t lastSince = 0;
    const PlayerRecord* lastKicker = nullptr;
    int32_t lastPhase = matchstate.phase;
    bool pending = false;
    stepuntil([&] {
        const MatchBall& b = matchball;
        // A launch: the time since the last one starts again, or another
        // kicker.  A kick: the kicker carries out his armed action and has
        // struck the ball.  Looked at a step later, once the kick is done.
        if (pending) {
            kept += b.owner && b.owner == b.lastKicker;
            pending = false;
        }
        const PlayerRecord* k = b.lastKicker;
        if (k && (b.ticksSinceLaunch < lastSince || k != lastKicker) && k->state == 768 &&
            (k->action.flags & BACT_PERFORMED)) {
            kicks++;
            pending = matchstate.phase == PHASE_OPENPLAY;
        }
        lastSince = b.ticksSinceLaunch;
        lastKicker = b.lastKicker;
        const int32_t phase = matchstate.phase;
        if (phase != lastPhase && (phase == PHASE_THROWIN || phase == PHASE_CORNER || phase == PHASE_GOALKICK))
            outs++;
        lastPhase = phase;
        return (matchclock.periodFlags & PERF_PERIODOVER) != 0;
    }, 40000);
    EXPECT_GT(kicks, 10);
    EXPECT_EQ(kept, 0) << kicks << " kicks";
    EXPECT_GT(outs, 3) << "the ball goes out of play";
}

// The kick-off partner joins the play once the kick-off is taken: he goes
// to the tap and plays it back, and leaves his state with the kick.
TEST_F(KickMatchTest, TheKickOffPartnerJoinsThePlayOnceTheKickOffIsTaken)
{
    startmatch(5);
    match_startperiod(0);
    int openTicks = 0, longest = 0;
    int spell[MATCH_PLAYERS] = {};
    stepuntil([&] {
        if (matchstate.phase == PHASE_OPENPLAY) {
            openTicks++;
            for (int i = 0; i < MATCH_PLAYERS; i++) {
                spell[i] = matchplayers[i].state == PST_KICKOFFSECOND ? spell[i] + 1 : 0;
                longest = spell[i] > longest ? spell[i] : longest;
            }
        }
        return (matchclock.periodFlags & PERF_PERIODOVER) != 0;
    }, 40000);
    EXPECT_GT(openTicks, 1000);
    EXPECT_LT(longest, 60) << "steps of open play a partner kept his place";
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
