// Release passes and first-time kicks of a computer player, for both ends:
// the goalkeeper's release by distance, the throw-in to the nearest
// team-mate, the first-touch cross that needs a team-mate near the penalty
// spot, and the header pass re-aimed into the contact sector.
#include <gtest/gtest.h>

#include "carrierfixture.h"
#include "match/pass.h"
#include "match/pstrelease.h"

namespace {

class ReleaseTest : public CarrierTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        side = GetParam();
        passalternate = 1;
        for (int i = 0; i < 2 * TEAM_PLAYERS; i++)
            matchplayers[i].steer.ballDist = 0;     // no lead on the targets
    }
};

TEST_P(ReleaseTest, KeeperReleaseStrengthByDistance)
{
    struct Row {
        int32_t distance, power;
    };
    // Up to 720 the floor of 114; to 1920 at least 142; beyond, d/16 + d/8
    // with d at most 3456.
    const Row rows[] = {{720, 114}, {721, 142}, {1920, 240}, {1921, 120 + 240}, {4000, 216 + 432}};
    PlayerRecord* keeper = mate(0);
    for (const Row& r : rows) {
        keeper->state = 513;
        passalternate = 1;
        put(keeper, 0, -2300);
        put(mate(9), 0, -2300 + r.distance);
        ballat(0, 0, -2300);
        pst_releasepass(keeper, PST_RELEASE_KEEPER);
        EXPECT_EQ(keeper->action.power, r.power) << r.distance;
        EXPECT_EQ(keeper->state, 768u);
        EXPECT_EQ(keeper->action.kickClass, 1);
    }
}

TEST_P(ReleaseTest, ThrowInWithoutAGoodPassGoesToTheNearestMateAtMost1200Away)
{
    us()->aiLevel[0] = 0;           // a pass must score 60
    matchstate.phase = PHASE_THROWIN;
    PlayerRecord* thrower = mate(4);
    put(thrower, 1824, 0, -256);
    ballat(1824, 0, 0);
    put(mate(8), 1824 - 1600, 0);   // his nearest team-mate, beyond 1200
    mate(8)->steer.ballDist = 1600;
    for (int i = 0; i < TEAM_PLAYERS; i++)
        if (i != 8)
            mate(i)->steer.ballDist = 3000;
    them()->playerCount = 1;
    put(opp(0), 1824 - 300, 0);     // in the lane, close: no pass
    pst_releasepass(thrower, PST_RELEASE_THROWIN);
    EXPECT_EQ(thrower->action.kickClass, 9);
    EXPECT_EQ(thrower->action.power, (1200 >> 6) + (1200 >> 5) + 171);
    EXPECT_NEAR(thrower->action.targetRec.dist, 1200, 1);
    EXPECT_EQ(us()->support, mate(8));
    EXPECT_EQ(thrower->steer.facing, sa(-256)) << "he throws along the offset";
}

TEST_P(ReleaseTest, FirstTouchCrossFromCloseNeedsAMateNearThePenaltySpot)
{
    PlayerRecord* p = mate(7);
    put(p, 1300, 2200);
    ballat(1300, 0, 2200);
    put(mate(9), 900, 2250);        // the cross target, 521 away once moved on
    EXPECT_EQ(pst_firsttouchkick(p, 0), 0) << "nobody within 960 of the spot";
    put(mate(10), 100, 1900);
    passalternate = 1;
    EXPECT_EQ(pst_firsttouchkick(p, 0), 1);
    EXPECT_GE(p->action.power, 228) << "a cross is struck at least 228";
}

TEST_P(ReleaseTest, HeaderPassAtContactIsBentIntoTheSectorAndKept80To800)
{
    struct Row {
        bool header;
    };
    const Row rows[] = {{false}, {true}};
    PlayerRecord* p = mate(7);
    for (const Row& r : rows) {
        put(p, 0, 0);
        put(mate(9), 0, 2000);      // straight upfield
        us()->support = mate(9);
        bact_init(&p->action, p);
        p->action.kickClass = 4;
        p->action.sector = 0;
        p->action.motionFacing = (int16_t)sa(256);      // the sector is 174..338 about it
        p->action.flags = r.header ? (uint32_t)BACT_HEADER : 0u;
        pst_passatcontact(p);
        EXPECT_NEAR(fx_anglewrap(fx_atan2(p->action.targetRec.dx, p->action.targetRec.dz) - sa(174)), 0, 2);
        if (r.header) {
            EXPECT_EQ(p->action.power, p->action.targetRec.dist >> 4);
            EXPECT_GT(p->action.targetRec.dist, 800);
        } else {
            EXPECT_NEAR(p->action.targetRec.dist, 800, 2);
            EXPECT_EQ(p->action.launchKind, 5);
            EXPECT_EQ(p->action.target.y, -192);
        }
    }
    // Nothing without a support player or for another kick.
    bact_init(&p->action, p);
    p->action.kickClass = 1;
    pst_passatcontact(p);
    EXPECT_EQ(p->action.targetRec.dist, 0);
}

INSTANTIATE_TEST_SUITE_P(BothEnds, ReleaseTest, ::testing::Values(0, 1));

}  // namespace
