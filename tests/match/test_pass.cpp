// The computer's pass choice: short passes, the back-pass to the keeper,
// blocked lanes, ties, the alternation of led and free-space targets, for
// both ends.
#include <gtest/gtest.h>

#include "carrierfixture.h"
#include "match/pass.h"

namespace {

class PassTest : public CarrierTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        side = GetParam();
        them()->playerCount = 0;
        passer = mate(6);
        passalternate = 1;   // the next evaluation aims at led positions
    }
    PlayerRecord* passer = nullptr;
    PassCandidate cands[TEAM_PLAYERS]{};
    PassBest best{};
};

TEST_P(PassTest, ShortPassScoresZeroThenTwentyFiveForAnOutfieldReceiver)
{
    put(passer, 0, 0);
    put(mate(7), 500, 300);
    EXPECT_EQ(pass_evaluateall(passer, cands, &best, -1), 1);
    EXPECT_EQ(cands[7].laneValue, 0);
    EXPECT_EQ(cands[7].score, 25 + ((cands[7].zoneBonus + cands[7].classBonus) >> 3));
}

TEST_P(PassTest, BackPassToTheKeeperOnlyFromDeepInTheOwnHalf)
{
    struct Row {
        int32_t passerZ;
        bool keeperEvaluated;
    };
    // An eighth of the 5088 length is 636.
    const Row rows[] = {{-637, true}, {-1500, true}, {-636, false}, {0, false}, {800, false}};
    put(mate(0), 0, -2400);
    for (const Row& r : rows) {
        put(passer, 300, r.passerZ);
        int filled = pass_evaluateall(passer, cands, &best, -1);
        EXPECT_EQ(filled, r.keeperEvaluated ? 1 : 0) << r.passerZ;
        EXPECT_EQ(cands[0].facingFactor != 0, r.keeperEvaluated) << r.passerZ;
    }
}

TEST_P(PassTest, OpponentInTheLaneNearThePasserBlocksIt)
{
    put(passer, 0, 0);
    put(mate(9), 0, 1400);
    them()->playerCount = 3;
    put(opp(1), 10, 400);       // in the lane, 400 out
    put(opp(2), 1500, 1500);
    PassDifference diff{};
    PassCandidate c{};
    PitchPoint target = *loco_pos(&mate(9)->steer);
    EXPECT_EQ(pass_evaluate(passer, mate(9), &target, 100, 100, side == 0 ? 0 : 512, &c, &diff), 0);
    EXPECT_EQ(c.laneValue, 0);
    put(opp(1), 600, 400);      // out of the lane: the receiver wins the race
    EXPECT_GT(pass_evaluate(passer, mate(9), &target, 100, 100, side == 0 ? 0 : 512, &c, &diff), 0);
}

// The race for the target: the receiver stands on it, the ball takes d / 32
// ticks, the one opponent 455 away five units a tick (91 ticks), so the
// receiver wins by 91 - d / 32.  A receiver still in his own half counts
// half that margin (within 40 the score is 50 + 50 x margin / 40); a target
// nearer than 960 is no pass at all.
TEST_P(PassTest, TheRaceMarginCountsHalfInTheOwnHalfAndShortPassesScoreNothing)
{
    struct Row {
        const char* what;
        int32_t passerZ, receiverZ;
        int32_t score;
    } rows[] = {
        {"attacking half, 1000 on: 60 ahead", 200, 1200, 100},
        {"own half, 1000 on: 30 ahead", -1400, -400, 50 + 50 * 30 / 40},
        {"960 on", 240, 1200, 100},
        {"959 on", 241, 1200, 0},
    };
    them()->playerCount = 2;
    for (const Row& r : rows) {
        put(passer, 0, r.passerZ);
        put(mate(9), 0, r.receiverZ);
        put(opp(1), 455, r.receiverZ);
        opp(1)->steer.speed = 0;
        const PitchPoint target = *loco_pos(&mate(9)->steer);
        PassDifference diff{};
        diff.dx = target.x - passer->steer.x;
        diff.dz = target.z - passer->steer.z;
        diff.distance = fx_octdist(diff.dx, diff.dz);
        diff.angle = fx_atan2(diff.dx, diff.dz);
        int32_t strength = -1;
        EXPECT_EQ(pass_receiverscore(passer, mate(9), &target, &diff, &strength), r.score) << r.what;
    }
}

TEST_P(PassTest, LongPassStrengthAndKeeperCutOff)
{
    put(passer, 0, -700);
    put(mate(9), 0, 1000);
    PassDifference diff{};
    PassCandidate c{};
    PitchPoint target = *loco_pos(&mate(9)->steer);
    pass_evaluate(passer, mate(9), &target, 100, 100, side == 0 ? 0 : 512, &c, &diff);
    EXPECT_EQ(diff.distance, 1700);
    EXPECT_EQ(c.strength, 1700 / 8);
    PitchPoint near = *loco_pos(&passer->steer);
    near.z += sz(1000);
    pass_evaluate(passer, mate(9), &near, 100, 100, side == 0 ? 0 : 512, &c, &diff);
    EXPECT_EQ(c.strength, 0) << "a shorter pass has no strength of its own";
}

TEST_P(PassTest, EqualScoresGoToTheLaterCandidate)
{
    put(passer, 0, 0);
    put(mate(7), -1200, 600);
    put(mate(8), 1200, 600);
    pass_evaluateall(passer, cands, &best, -1);
    ASSERT_EQ(cands[7].score, cands[8].score);
    ASSERT_GT(cands[7].score, 0);
    int k = cands[8].passClass;
    EXPECT_EQ(best.byClass[k][0], 8);
    EXPECT_EQ(best.best[0], 8);
    // The excluded class is filled but never chosen.
    passalternate = 1;
    pass_evaluateall(passer, cands, &best, k);
    EXPECT_EQ(best.best[0], 0);
    EXPECT_GT(cands[8].score, 0);
}

TEST_P(PassTest, EvaluationsAlternateLedPositionsAndFreeSpace)
{
    put(passer, 0, 0);
    put(mate(9), 800, 1000);
    mate(9)->steer.ballDist = 160;                  // a lead of 10 along his facing
    mate(9)->spacePoint = {sx(900), 0, sz(1300)};
    const int32_t ledZ = sz(1000 + 10), spaceZ = sz(1300);
    const int32_t expected[4] = {ledZ, spaceZ, ledZ, spaceZ};
    for (int32_t z : expected) {
        pass_evaluateall(passer, cands, &best, -1);
        EXPECT_EQ(cands[9].target[2], z);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEnds, PassTest, ::testing::Values(0, 1));

}  // namespace
