// The computer ball carrier's decision, every row for both ends: the
// dribble steps, running at goal, shooting at a keeper coming out, the
// back-to-goal pass by level, the clearance from the own box, the end-line
// turn, skill moves, the one-two partner and the draws the rules take.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "carrierfixture.h"
#include "database/fcdbview.h"
#include "match/move.h"
#include "match/pass.h"
#include "match/pstonball.h"

namespace {

class OnBallTest : public CarrierTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        side = GetParam();
        carrier = mate(9);
        carrier->state = 776;
        chaser = opp(5);
        passalternate = 1;      // the evaluation aims at led positions
    }
    void TearDown() override { CarrierTest::TearDown(); }
    // The ball at the carrier's feet, at height y.
    void ballatcarrier(int32_t y) { matchball.position = {carrier->steer.x, y, carrier->steer.z}; }
    void chasing(int32_t x, int32_t z, int32_t ballDist)
    {
        put(chaser, x, z);
        chaser->steer.ballDist = chaser->steer.prevBallDist = ballDist;
        them()->chaser = chaser;
    }
    OnBallStep step() const
    {
        const OnBallDecision& d = onballdecision;
        return {d.stepLength, d.stepX, d.stepZ, d.stepAngle};
    }
    PlayerRecord* carrier = nullptr;
    PlayerRecord* chaser = nullptr;
};

TEST_P(OnBallTest, WithoutAChaserTheCarrierStepsUpfield)
{
    put(carrier, 0, -100);
    ballatcarrier(0);
    them()->chaser = nullptr;
    rnd_cleardraws();
    EXPECT_EQ(pst_onballdecide(carrier), 0);
    EXPECT_EQ(step().length, 24);
    EXPECT_EQ(step().x, 0);
    EXPECT_EQ(step().z, sz(24));
    EXPECT_EQ(onballdecision.dribbleCount, 1);
    EXPECT_EQ(rnd_matchdraws(), 2u) << "the odds and the cross depth";
    EXPECT_EQ(us()->support, nullptr);
}

TEST_P(OnBallTest, CalledPlayerShootsOnlyWithSomethingToShootAt)
{
    struct Row {
        int32_t z;
        int acted;
    };
    // Shot targets are chosen only for a carrier well into the half he
    // attacks; short of it the called player plays on.
    const Row rows[] = {{1500, 1}, {-100, 0}};
    us()->callPlayer = carrier;
    them()->chaser = nullptr;
    for (const Row& r : rows) {
        carrier->state = 776;
        put(carrier, 0, r.z);
        ballatcarrier(0);
        EXPECT_EQ(pst_onballdecide(carrier), r.acted) << r.z;
        if (r.acted) {
            EXPECT_EQ(carrier->state, 768u);
        } else {
            EXPECT_EQ(step().z, sz(24));
        }
    }
}

TEST_P(OnBallTest, OwnHalfDribbleDiscardsOneDraw)
{
    put(carrier, 0, -100);
    ballatcarrier(0);
    chasing(0, 1500, 700);      // ahead, with room
    rnd_cleardraws();
    EXPECT_EQ(pst_onballdecide(carrier), 0);
    EXPECT_EQ(step().z, sz(24));
    EXPECT_EQ(rnd_matchdraws(), 3u) << "the odds, the cross depth and the discarded one";
    EXPECT_EQ(onballdecision.dribbleCount, 0) << "own-half steps do not count";
}

TEST_P(OnBallTest, ThroughOnGoalRunsAtTheGoalCentre)
{
    struct Row {
        int32_t z, length;
    };
    const Row rows[] = {{1200, 24}, {2000, 6}};   // the second inside the box
    put(opp(0), 0, 2540);
    them()->keeperWithBall = opp(0);
    for (const Row& r : rows) {
        put(carrier, 0, r.z, 512);   // back to goal: nothing to shoot at
        ballatcarrier(0);
        onballdecision = OnBallDecision{};
        EXPECT_EQ(pst_onballdecide(carrier), 0) << r.z;
        EXPECT_EQ(step().length, r.length) << r.z;
        EXPECT_EQ(step().x, 0);
        EXPECT_EQ(step().z, sz(r.length));
        EXPECT_EQ(us()->breakPlayer, carrier);
    }
}

TEST_P(OnBallTest, KeeperComingOutWithAShotOnShoots)
{
    carrier->ratings->shootingRange = carrier->ratings->afterRange[0] = 19;
    put(carrier, 0, 2000);
    put(opp(0), 0, 2350);
    them()->keeperWithBall = opp(0);
    ballatcarrier(0);
    EXPECT_EQ(pst_onballdecide(carrier), 1);
    EXPECT_EQ(carrier->state, 768u);
    EXPECT_EQ(carrier->action.kickClass, 3);
}

TEST_P(OnBallTest, BackToGoalPassTakenAtLevelTwoNeverAtLevelZero)
{
    struct Row {
        uint32_t level;
        int acted;
    };
    const Row rows[] = {{2, 1}, {0, 0}};
    for (const Row& r : rows) {
        us()->aiLevel[0] = r.level;
        passalternate = 1;
        onballdecision = OnBallDecision{};
        carrier->state = 776;
        put(carrier, 300, 400, 512);     // in their half, running at the own goal
        put(mate(7), -900, 250);
        chasing(300, 600, 300);          // behind him
        ballatcarrier(0);
        us()->support = nullptr;
        EXPECT_EQ(pst_onballdecide(carrier), r.acted) << r.level;
        if (r.acted) {
            EXPECT_EQ(carrier->state, 768u);
            EXPECT_EQ(us()->support, mate(7));
        } else {
            EXPECT_EQ(carrier->state, 776u);
        }
    }
}

// A pass under the long-pass length goes along the ground (and counts as a
// pass); a longer one is a lofted kick.
TEST_P(OnBallTest, ShortPassGoesAlongTheGroundALongOneInTheAir)
{
    struct Row {
        int32_t mateX, mateZ;
        int kickClass;
    };
    const Row rows[] = {{-900, 250, 2}, {-1500, -700, 1}};
    for (const Row& r : rows) {
        us()->aiLevel[0] = 2;
        passalternate = 1;
        onballdecision = OnBallDecision{};
        carrier->state = 776;
        bact_cancel(&carrier->action);
        put(carrier, 300, 400, 512);     // in their half, back to goal: he passes
        put(mate(7), r.mateX, r.mateZ);
        chasing(300, 600, 300);
        ballatcarrier(0);
        ASSERT_EQ(pst_onballdecide(carrier), 1) << r.mateX;
        ASSERT_EQ(us()->support, mate(7)) << r.mateX;
        EXPECT_EQ(carrier->action.kickClass, r.kickClass) << r.mateX;
    }
}

TEST_P(OnBallTest, OwnBoxWithoutAPassClearsUpfieldBentAwayFromAChallenger)
{
    struct Row {
        int32_t ballY, chaserZ;
        int32_t dx, dz;     // as the attacking side sees them
    };
    const Row rows[] = {
        {150, -1500, 0, 1440},      // a high ball goes 1440
        {0, -1500, 0, 1824},        // half the width straight upfield
        {0, -1900, 1824, 0},        // a challenger 100 ahead: bent a quarter turn
    };
    static const int32_t zeros[64] = {};
    for (const Row& r : rows) {
        rnd_inject(zeros, 64);      // every usable-pass test says no
        carrier->state = 776;
        put(carrier, 200, -2000);
        put(mate(0), 0, -2400);     // only the keeper to pass to
        them()->goalSideCount = 2;
        chasing(200, r.chaserZ, 100);
        ballatcarrier(r.ballY);
        EXPECT_EQ(pst_onballdecide(carrier), 1) << r.ballY << " " << r.chaserZ;
        EXPECT_EQ(carrier->action.power, 228);
        EXPECT_EQ(carrier->action.targetRec.dx, sx(r.dx)) << r.ballY << " " << r.chaserZ;
        EXPECT_EQ(carrier->action.targetRec.dz, sz(r.dz)) << r.ballY << " " << r.chaserZ;
    }
}

TEST_P(OnBallTest, NobodyToPassToTurnsAwayInsteadOfPassing)
{
    put(carrier, 200, -2000);
    chasing(200, -1500, 600);
    ballatcarrier(150);         // a high ball asks for the selected pass
    EXPECT_EQ(pst_onballdecide(carrier), 0);
    EXPECT_EQ(carrier->state, 776u);
    EXPECT_GT(step().length, 0);
}

TEST_P(OnBallTest, DribbleOverTheEndLineTurnsAlongIt)
{
    put(carrier, 1200, 2300);
    put(opp(3), 0, 2500);       // between him and the goal
    ballatcarrier(0);
    them()->chaser = nullptr;
    EXPECT_EQ(pst_onballdecide(carrier), 0);
    EXPECT_EQ(step().x, sx(-24));
    EXPECT_EQ(step().z, 0);
    EXPECT_EQ(step().angle, side == 0 ? -256 : 256);
}

TEST_P(OnBallTest, SkillMoveEndsTheCallInTheTurn)
{
    // A challenger 150 ahead coming straight at the carrier: the turn from
    // the skill moves the rows accept there, which ends the call in 781.
    const int16_t accepted[] = {107, 106, 117, 125, 124, 119};
    put(carrier, 300, 400, 0);
    chasing(300, 550, 150);
    chaser->steer.facing = sa(512);
    ballatcarrier(0);
    matchstate.phase = PHASE_OPENPLAY;
    matchball.owner = carrier;
    EXPECT_EQ(pst_onballdecide(carrier), 1);
    EXPECT_EQ(carrier->state, 781u);
    EXPECT_NE(std::find(std::begin(accepted), std::end(accepted), carrier->intent), std::end(accepted))
        << carrier->intent;
}

TEST_P(OnBallTest, KnockOnPastAChallengerInAKnockAwayMove)
{
    // Only the knock-on takes a challenger in a knock-away move 275 away
    // alongside, a little goal-side: a kick of 384 along the run, and the
    // call ends in 768.
    put(carrier, 300, 400, 0);
    chasing(300 + 200, 550, 275);
    chaser->state = PST_BALLCONTACT;
    chaser->stateWord1 = 0;
    chaser->stateArgA = 4;
    const ContactMove kept = contactmoves[4];
    contactmoves[4].kind = 1;
    them()->goalSideCount = us()->upfieldCount = 0;   // not outnumbered
    ballatcarrier(0);
    matchstate.phase = PHASE_OPENPLAY;
    matchball.owner = carrier;
    EXPECT_EQ(pst_onballdecide(carrier), 1);
    EXPECT_EQ(carrier->state, 768u);
    EXPECT_EQ(carrier->action.kickClass, 12);
    EXPECT_NEAR(carrier->action.targetRec.dist, 384, 1);
    EXPECT_EQ(carrier->action.power, 64);
    contactmoves[4] = kept;
}

TEST_P(OnBallTest, ShortGroundPassByAPositionSixPlayerAwaitsTheReturn)
{
    struct Row {
        int position, inOppHalf;
        int32_t dist;
        bool partner;
    };
    const Row rows[] = {{6, 1, 200, true}, {5, 1, 200, false}, {6, 0, 200, false}, {6, 1, 300, false}};
    for (const Row& r : rows) {
        PlayerView view{};
        view.position = (uint8_t)r.position;
        carrier->view = &view;
        us()->restartTaker = nullptr;
        put(carrier, 0, 400);
        ballatcarrier(0);
        OnBallKick k{};
        k.kind = 2;
        k.strength = 0;
        k.offset = {r.dist, 0, sz(r.dist), sa(0)};
        k.team = us();
        k.inOppHalf = r.inOppHalf;
        pst_onballkick(carrier, &k);
        EXPECT_EQ(carrier->state, 768u);
        EXPECT_EQ(us()->restartTaker == carrier, r.partner) << r.position << " " << r.dist;
        carrier->view = nullptr;
        carrier->state = 776;
    }
}

TEST_P(OnBallTest, OpponentsInTheConeAndCloseByLeaveOutTheKeeperAndBusyPlayers)
{
    them()->playerCount = 7;
    put(carrier, 0, 0);
    put(opp(5), -900, 0);           // neither
    put(opp(0), 0, 2500);           // the keeper, in the cone
    put(opp(1), 0, 800);            // in the cone
    put(opp(2), 200, 100);          // close, off the cone
    put(opp(3), -130, -20);         // within 144, behind
    put(opp(4), 600, 0);            // neither
    put(opp(6), 30, 900);           // in the cone, in a motion not to be broken into
    opp(6)->motion.seqFlags = SEQF_FLAG4;
    OnBallStep vec{};
    int32_t nearCount = 0;
    EXPECT_EQ(pst_countopponents(carrier, &vec, &nearCount), 1);
    EXPECT_EQ(nearCount, 3);
    EXPECT_EQ(vec.x, 0);
    EXPECT_EQ(vec.z, sz(2544));
    opp(6)->motion.seqFlags = 0;
}

TEST_P(OnBallTest, ThroughWhenNoOutfieldOpponentIsNearerTheGoal)
{
    struct Row {
        int32_t carrierZ, oppZ;
        bool otherOwner, through;
    };
    const Row rows[] = {{1000, 900, false, true},  {1000, 1000, false, true}, {1000, 1001, false, false},
                        {-100, -900, false, false}, {1000, 900, true, false}};
    put(opp(0), 0, 2540);           // the keeper never counts
    for (const Row& r : rows) {
        put(carrier, 0, r.carrierZ);
        put(opp(4), 0, r.oppZ);
        matchball.owner = r.otherOwner ? opp(4) : carrier;
        OnBallStep vec{};
        EXPECT_EQ(pst_isthrough(carrier, &vec) != 0, r.through) << r.carrierZ << " " << r.oppZ;
    }
    matchball.owner = nullptr;
}

TEST_P(OnBallTest, WingLaneClearUnlessAnUprightOpponentStandsInIt)
{
    struct Row {
        int32_t x;
        uint32_t attackMode;
        bool oppInLane, oppDown, clear;
    };
    const Row rows[] = {{1000, 0, false, false, true}, {900, 0, false, false, false},
                        {1000, 1, false, false, false}, {1300, 1, false, false, true},
                        {1300, 0, true, false, false},  {1300, 0, true, true, true}};
    for (const Row& r : rows) {
        us()->attackMode = r.attackMode;
        put(carrier, r.x, 0);
        put(opp(4), 1500, 600);     // up the lane from (1300, 0), well within half its length
        if (!r.oppInLane)
            put(opp(4), -1500, 600);
        opp(4)->flags = r.oppDown ? (uint32_t)PLF_ONGROUND : 0u;
        OnBallStep vec{};
        EXPECT_EQ(pst_winglaneclear(carrier, &vec) != 0, r.clear) << r.x << " " << r.attackMode;
    }
    opp(4)->flags = 0;
}

TEST_P(OnBallTest, TurnAwayAtTheTouchLineKeepsToTheLine)
{
    put(carrier, 1750, 0);
    put(chaser, 1500, 300);
    ballat(1750, 0, 0);
    OnBallStep s{};
    pst_evade(carrier, chaser, 400, plr_angleto(carrier, chaser), 0, &s);
    EXPECT_EQ(s.angle, sa(0));
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.z, sz(24));
    EXPECT_EQ(carrier->intent, -1);
}

INSTANTIATE_TEST_SUITE_P(BothEnds, OnBallTest, ::testing::Values(0, 1));

}  // namespace
