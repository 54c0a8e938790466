// The computer's shot choice: the five aim points, the keeper's cover, the
// blocks, the long-range cut-off and the tie rule, for both ends.
#include <gtest/gtest.h>

#include "carrierfixture.h"
#include "match/shot.h"

namespace {

class ShotTest : public CarrierTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        side = GetParam();
        them()->playerCount = 0;    // nobody to beat unless a test adds him
        shooter = mate(9);
        shooter->ratings->shootingRange = 19;
        shooter->ratings->afterRange[0] = 19;
    }
    PlayerRecord* shooter = nullptr;
    ShotCandidate shots[SHOT_CANDIDATES]{};
};

TEST_P(ShotTest, FirstDrawPicksTheSideTheFivePointsStartFrom)
{
    struct Row {
        int32_t sideDraw;
        int32_t x[5];
    };
    const Row rows[] = {{0, {196, -98, 196, 98, -96}}, {2, {196, -98, 196, 98, -96}},
                        {1, {196, 98, -196, -98, -96}}};
    put(shooter, 0, 1800);
    for (const Row& r : rows) {
        const int32_t draws[3] = {5, 7, r.sideDraw};   // discarded, height, side
        rnd_inject(draws, 3);
        rnd_cleardraws();
        shot_choose(shooter, shots);
        EXPECT_EQ(rnd_matchdraws(), 3u) << "no keeper: only the three fixed draws";
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(shots[i].target[0], r.x[i]) << "draw " << r.sideDraw << " record " << i;
            EXPECT_EQ(shots[i].target[1], 7 % 152);
            EXPECT_EQ(shots[i].strength, -1);
        }
    }
    // The aim sits 16 inside the line for the +z attack and 16 behind it
    // for the -z attack, as the aim rule is written.
    EXPECT_EQ(shots[0].target[2], side == 0 ? 2544 - 16 : -2544 - 16);
}

TEST_P(ShotTest, ShooterOnTheGoalLineCentreAimsAtHeightZero)
{
    put(shooter, 0, 2544);
    const int32_t draws[3] = {0, 12345, 0};
    rnd_inject(draws, 3);
    shot_choose(shooter, shots);
    for (const ShotCandidate& s : shots)
        EXPECT_EQ(s.target[1], 0);
}

TEST_P(ShotTest, BeyondTheLongestShotEveryRecordScoresZero)
{
    put(shooter, 0, 2544 - 2000);
    shot_choose(shooter, shots);
    for (const ShotCandidate& s : shots) {
        EXPECT_EQ(s.blockScore, 0);
        EXPECT_EQ(s.score, 0);
    }
}

TEST_P(ShotTest, OutfieldPlayerInTheConeZeroesOnlyThatRecord)
{
    put(shooter, 0, 1900);
    them()->playerCount = 2;
    // On the line to the near-post aim of record 0 (x 196), halfway.
    put(opp(1), sx(98), 2214);
    put(opp(0), 30000, 0);      // the keeper far away: no cover
    const int32_t draws[3] = {0, 0, 0};
    rnd_inject(draws, 3);
    shot_choose(shooter, shots);
    EXPECT_EQ(shots[0].blockScore, 0);
    EXPECT_EQ(shots[0].score, 0);
    EXPECT_GT(shots[1].score, 0) << "the far-post record is clear";
}

TEST_P(ShotTest, EqualScoresGoToTheLaterRecord)
{
    // No opponents, facing the goal, every distance in one band: five
    // equal scores.
    put(shooter, 0, 2544 - 600);
    shooter->ratings->afterRange[0] = 0;
    shooter->ratings->shootingRange = 0;
    int best = shot_choose(shooter, shots);
    for (int i = 1; i < 5; i++)
        ASSERT_EQ(shots[i].score, shots[0].score);
    EXPECT_EQ(best, 4);
}

TEST_P(ShotTest, TurningShotWithNobodyToBeatScoresZero)
{
    put(shooter, 0, 1800, 512);     // back to goal
    shot_choose(shooter, shots);
    for (const ShotCandidate& s : shots)
        EXPECT_EQ(s.score, 0);
}

INSTANTIATE_TEST_SUITE_P(BothEnds, ShotTest, ::testing::Values(0, 1));

TEST(ShotKeeperCover, BandsBetweenBodyAndReach)
{
    struct Row {
        int32_t u, w, wk, cover;
    };
    // w 20, wk 60: q = 10; the bands start at 20, 40, 50 and 60.
    const Row rows[] = {{60, 20, 60, 100}, {80, 20, 60, 100}, {20, 20, 60, 20}, {5, 20, 60, 20},
                        {50, 20, 60, 80},  {59, 20, 60, 80},  {40, 20, 60, 60}, {49, 20, 60, 60},
                        {21, 20, 60, 40},  {39, 20, 60, 40},  {10, 10, 10, 100}};
    for (const Row& r : rows)
        EXPECT_EQ(shot_keepercover(r.u, r.w, r.wk), r.cover) << r.u << " " << r.w << " " << r.wk;
}

}  // namespace
