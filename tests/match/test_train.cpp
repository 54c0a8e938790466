// Training drills: the reduced squads, the training referee and clock, how
// a drill's end is counted and the history of results.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "enginefixture.h"
#include "match/train.h"

namespace {

// Runs training drills through the match engine and checks how each one is set up, refereed, ended
// and logged. The fixture selects training mode, and most tests then call drills(), which starts a
// match, sets up the drill and restarts it. From there a test either steps the engine until play
// begins or feeds an entry straight to the referee. A result appears in trainingstate at once,
// while the tests read the score and history only after stepping on. All of this lives in shared
// globals such as trainingstate, matchstate and situationstate, so a test that loops over cases
// sets up again for each one.
class TrainTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first so that the training settings below have the last word before
        // startmatch() runs.
        EngineTest::SetUp();
        matchsettings.matchtype = MATCHTYPE_TRAINING;
        matchsettings.refstrictness = 100;
        matchsettings.optionbits = 0x1 | 0x8;
    }
    // The session's order: start, set-up, first drill.
    static void drills(int type, int out0, int keep0, int out1, int keep1)
    {
        startmatch(5, 4);
        train_setup(type, out0, keep0, out1, keep1);
        train_restart();
    }
    // Steps until the current drill is in open play.
    static bool toplay()
    {
        return stepuntil([] {
            return matchstate.phase == PHASE_OPENPLAY && trainingstate.drillOver == 0 && situationstate.situation != SIT_RESTART;
        });
    }
    // Players of the team by line: keeper, back, middle, front.
    static std::array<int, 4> lines(int t)
    {
        std::array<int, 4> n{};
        const TeamRecord& team = matchteams[t];
        for (uint32_t i = 0; i < team.playerCount; i++) {
            uint32_t l = team.players[i]->lineB;
            if (l == 0)
                n[0]++;
            else if (l >= 2 && l <= 4)
                n[l - 1]++;
        }
        return n;
    }
};

// The two teams fill their lines differently for the same numbers: with 10+1 team 0 gets 3 backs,
// 3 middle and 4 front, team 1 gets 5, 3 and 2. Small squads may leave a line empty, as 3+1 does
// with {1, 0, 1, 2}, and 0+0 gives a team with no players at all.
TEST_F(TrainTest, SquadsFollowTheTables)
{
    struct Case {
        int out0, keep0, out1, keep1;
        std::array<int, 4> lines0, lines1;
    } cases[] = {
        {3, 1, 2, 1, {1, 0, 1, 2}, {1, 0, 2, 0}},
        {0, 0, 5, 1, {0, 0, 0, 0}, {1, 2, 2, 1}},
        {10, 1, 10, 1, {1, 3, 3, 4}, {1, 5, 3, 2}},
        {7, 0, 1, 0, {0, 2, 2, 3}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        drills(DRILL_PRACTICE, c.out0, c.keep0, c.out1, c.keep1);
        EXPECT_EQ(matchteams[0].playerCount, (uint32_t)(c.out0 + c.keep0));
        EXPECT_EQ(matchteams[1].playerCount, (uint32_t)(c.out1 + c.keep1));
        EXPECT_EQ(lines(0), c.lines0) << c.out0 << "+" << c.keep0;
        EXPECT_EQ(lines(1), c.lines1) << c.out1 << "+" << c.keep1;
        // The keeper lookup must give null when the drill asked for none, even if the team has
        // outfield players, as in the 7+0 row.
        EXPECT_EQ(team_goalkeeper(&matchteams[0]) != nullptr, c.keep0 == 1);
        EXPECT_EQ(team_goalkeeper(&matchteams[1]) != nullptr, c.keep1 == 1);
    }
}

TEST_F(TrainTest, CountsOutOfRangeAreLimited)
{
    // 40 outfield and 3 keepers come down to a full eleven, and the negative counts come up to
    // zero. Play must still begin with team 1 empty.
    drills(DRILL_PRACTICE, 40, 3, -5, -1);
    EXPECT_EQ(matchteams[0].playerCount, 11u);
    EXPECT_EQ(matchteams[1].playerCount, 0u);
    ASSERT_TRUE(toplay());
}

TEST_F(TrainTest, SetUpClearsTheStateButTheLastResult)
{
    // Set-up is called without train_restart(), so the state is seen before any drill runs. The
    // values planted below are nonzero to show which ones set-up wipes and that lastResult
    // survives.
    startmatch(5, 4);
    trainingstate.total = 77;
    trainingstate.history[3].result = 2;
    trainingstate.lastResult = {1, 2, 3};
    matchlog.score[1] = 4;
    train_setup(DRILL_PENALTIES, 10, 1, 10, 1);
    EXPECT_EQ(trainingstate.total, 0u);
    EXPECT_EQ(trainingstate.history[3].result, 0u);
    EXPECT_EQ(trainingstate.lastResult.minutes, 3u);
    EXPECT_EQ(trainingstate.drillOver, 1u);
    EXPECT_EQ(trainingstate.placePending, 1u);
    EXPECT_EQ(trainingstate.humanSide, 1u) << "no human controllers at all";
    EXPECT_EQ(matchlog.score[1], 0);
    EXPECT_EQ(matchclock.periodLength, 3000);
    EXPECT_EQ(matchstate.phase, PHASE_WHISTLES);
    // While no drill runs the referee ignores everything.
    SituationQueue q = situationqueue;
    refentry(REF_GOAL, 0);
    EXPECT_EQ(memcmp(&q, &situationqueue, sizeof q), 0);
}

TEST_F(TrainTest, PenaltyPracticeCountsSavesForTheKeeperAndGoalsForTheTaker)
{
    drills(DRILL_PENALTIES, 10, 1, 10, 1);
    EXPECT_EQ(matchball.position.z, pitchgeom.penaltySpot[1].z);
    ASSERT_TRUE(stepuntil([] { return matchstate.phase == PHASE_PENALTY; }));

    // The keeper holds it.
    refentry(REF_KEEPERBALL, 1);
    EXPECT_EQ(trainingstate.result, DRILL_SAVED);
    EXPECT_EQ(situationstate.situation, SIT_DRILLOVER);
    ASSERT_TRUE(stepuntil([] { return trainingstate.drillOver == 0; }));
    EXPECT_EQ(matchlog.score[1], 1);
    // In penalty practice each finished drill adds 1024 and each one won by the human side adds 1.
    // This save gives 1024 + 1; the taker's goal below adds only 1024, giving 2 * 1024 + 1.
    EXPECT_EQ(trainingstate.total, 1024u + 1u) << "the keeper's side is the human side here";
    EXPECT_EQ(trainingstate.history[0].side, 1u);
    EXPECT_EQ(trainingstate.history[0].result, DRILL_SAVED);

    // A goal by the taker.
    matchstate.scorer = matchteams[0].players[5];
    matchstate.ownGoalPlayer = nullptr;
    refentry(REF_GOAL, 0);
    EXPECT_EQ(trainingstate.result, DRILL_TEAM0SCORED);
    ASSERT_TRUE(stepuntil([] { return trainingstate.drillOver == 0; }));
    EXPECT_EQ(matchlog.score[0], 1);
    EXPECT_EQ(trainingstate.total, 2u * 1024u + 1u);
    EXPECT_EQ(trainingstate.history[1].result, DRILL_TEAM0SCORED);
    EXPECT_EQ(trainingstate.bestLead, 0) << "the side without humans, the taker's, never led";
    // The score went 0-1, 1-1 and now 2-1, so this is the first time team 0 is in front and
    // bestLead moves from 0 to 1.
    refentry(REF_GOAL, 0);
    ASSERT_TRUE(stepuntil([] { return trainingstate.drillOver == 0; }));
    EXPECT_EQ(trainingstate.bestLead, 1);
}

TEST_F(TrainTest, ADrillThatRunsOutOfTimeEndsWithoutAGoal)
{
    drills(DRILL_PRACTICE, 3, 1, 2, 1);
    ASSERT_TRUE(toplay());
    // Both clocks are put one second short of the 3000 second period, so the time limit is reached
    // within the 200 steps allowed.
    matchclock.periodSeconds = 2999;
    matchclock.matchSeconds = 2999;
    ASSERT_TRUE(stepuntil([] { return trainingstate.drillOver == 1; }, 200));
    EXPECT_EQ(trainingstate.result, DRILL_TIMEUP);
    ASSERT_TRUE(stepuntil([] { return trainingstate.drillOver == 0; }));
    EXPECT_EQ(trainingstate.otherEnds, 1u);
    // In a practice drill the total grows by the seconds played, not by 1024 a drill. The full
    // 3000 seconds are also the 50 minutes checked next.
    EXPECT_EQ(trainingstate.total, 3000u);
    EXPECT_EQ(trainingstate.lastResult.minutes, 50u);
    EXPECT_EQ(trainingstate.loggedGoals, 0u) << "no goal, nothing logged";
    EXPECT_EQ(matchclock.periodSeconds, 0) << "the next drill's clock starts again";
}

TEST_F(TrainTest, TheHistoryKeepsTheLatestTwenty)
{
    drills(DRILL_PRACTICE, 3, 1, 2, 1);
    for (uint32_t n = 1; n <= 21; n++) {
        // Odd rounds go to team 0 and even ones to team 1, and round n lasts n minutes. After 21
        // rounds the oldest entry is round 2, entry 18 is round 20 (side 1) and entry 19 is round
        // 21 (side 0). loggedGoals goes on counting past the twenty entries kept.
        trainingstate.result = n % 2 ? DRILL_TEAM0SCORED : DRILL_TEAM1SCORED;
        matchclock.periodSeconds = (int32_t)(60 * n);
        train_scoreresult();
        train_logresult();
        EXPECT_EQ(trainingstate.loggedGoals, n);
    }
    EXPECT_EQ(trainingstate.history[0].minutes, 2u) << "the first result was pushed out";
    EXPECT_EQ(trainingstate.history[19].minutes, 21u);
    EXPECT_EQ(trainingstate.history[19].side, 0u);
    EXPECT_EQ(trainingstate.history[18].side, 1u);
    EXPECT_EQ(trainingstate.placePending, 0u);
}

TEST_F(TrainTest, NoOffsideAndUnjudgedFoulsLeaveTheDrillAsItWas)
{
    drills(DRILL_PRACTICE, 3, 1, 2, 1);
    refentry(REF_THROWIN, 1);
    EXPECT_EQ(matchstate.restartTeam, 0) << "every restart goes to team 0";
    match_step(TWO, TWO);
    ASSERT_EQ(situationstate.situation, SIT_RESTART);
    // The copy is taken once the throw-in is the current situation, so a later difference can only
    // come from the offside or the foul.
    const SituationQueue q = situationqueue;
    refentry(REF_OFFSIDE, 1);
    EXPECT_EQ(memcmp(&q, &situationqueue, sizeof q), 0);
    // An empty record stands for a foul nobody has judged, which the referee must ignore.
    foulrecord = FoulRecord{};
    refentry(REF_FOUL, 1);
    EXPECT_EQ(memcmp(&q, &situationqueue, sizeof q), 0);
    EXPECT_EQ(situationstate.situation, SIT_RESTART);
}

TEST_F(TrainTest, AFoulOutsideTheBoxGivesTeamZeroAFreeKick)
{
    drills(DRILL_PRACTICE, 3, 1, 2, 1);
    ASSERT_TRUE(toplay());
    const PitchPoint at{100, 0, 100};
    // The call has to come before REF_FOUL, since an entry without a judged foul is dropped. The
    // spot is close to the centre, well outside either box.
    ref_callfoul(FOUL_YELLOWCHANCE, matchteams[0].players[1], matchteams[1].players[1], &at, 0);
    refentry(REF_FOUL, 1);
    EXPECT_EQ(matchstate.restartTeam, 0);
    EXPECT_EQ(matchstate.restartPhase, PHASE_FREEKICK);
    EXPECT_EQ(situationstate.situation, SIT_RESTART) << "waiting for the next tick";
}

TEST_F(TrainTest, AnOwnGoalRestartsWithoutEndingTheDrillAtOnce)
{
    drills(DRILL_PRACTICE, 3, 1, 2, 1);
    ASSERT_TRUE(toplay());
    // Naming a team 1 player as the own goal's author while the goal counts for team 0 selects the
    // own goal path. The result is set at once, but drillOver stays 0.
    matchstate.ownGoalPlayer = matchstate.scorer = matchteams[1].players[1];
    refentry(REF_GOAL, 0);
    EXPECT_EQ(trainingstate.result, DRILL_TEAM0SCORED);
    EXPECT_EQ(trainingstate.drillOver, 0u);
    EXPECT_EQ(trainingstate.goalScored, 0u);
    ASSERT_EQ(situationstate.situation, SIT_DRILLOVER);
    // Waiting for drillOver to return to 0 would succeed immediately here, as it was never raised,
    // so the wait is on the situation instead.
    ASSERT_TRUE(stepuntil([] { return situationstate.situation != SIT_DRILLOVER; }));
    EXPECT_EQ(matchlog.score[0], 1);
    EXPECT_EQ(trainingstate.history[0].result, DRILL_TEAM0SCORED);
}

TEST_F(TrainTest, NearMissesByDrillAndToucher)
{
    struct Case {
        uint32_t drill;
        int team;
        uint32_t result;
    } cases[] = {{DRILL_PRACTICE, 1, DRILL_NEARTEAM0}, {DRILL_PRACTICE, 0, DRILL_DEAD}, {DRILL_PENALTIES, 0, DRILL_SAVED}};
    for (const Case& c : cases) {
        drills((int)c.drill, 10, 1, 10, 1);
        // Set by hand so that the referee listens without stepping the drill into play; while
        // drillOver is 1 he ignores entries.
        trainingstate.drillOver = 0;
        refentry(REF_NEARMISS, c.team);
        EXPECT_EQ(trainingstate.result, c.result) << "drill " << c.drill << " team " << c.team;
        EXPECT_EQ(trainingstate.drillOver, 1u);
    }
}

// All restarts go to team 0, so a ball over a goal line is a corner at the
// end team 0 attacks and a goal kick at its own, whoever touched it last and
// whichever side has the humans. A goal kick at the far end had team 0's
// keeper kick it straight out again, drill after drill.
TEST_F(TrainTest, AGoalLineCrossingIsACornerWhereTeamZeroAttacks)
{
    struct Case {
        const char* what;
        uint32_t humans0, humans1;
        int toucher;
        bool attackingEnd;
        int32_t phase;
    } cases[] = {
        {"a human side's wide shot", 1, 0, 0, true, PHASE_CORNER},
        {"a computer side's wide shot", 0, 0, 0, true, PHASE_CORNER},
        {"a computer side's wide shot, humans on the other", 0, 1, 0, true, PHASE_CORNER},
        {"the defenders' touch", 1, 0, 1, true, PHASE_CORNER},
        {"the defenders' touch, both sides human", 1, 1, 1, true, PHASE_CORNER},
        {"team 0 out over its own line", 0, 0, 0, false, PHASE_GOALKICK},
        {"team 1 out over team 0's line", 1, 0, 1, false, PHASE_GOALKICK},
    };
    for (const Case& c : cases) {
        drills(DRILL_PRACTICE, 3, 1, 2, 1);
        ASSERT_TRUE(toplay()) << c.what;
        // The human counts are changed only after play has begun, so they can affect the decision
        // on the ball but not the set-up or the steps before it.
        matchteams[0].humanCount = c.humans0;
        matchteams[1].humanCount = c.humans1;
        // A team with end 0 attacks toward positive z. The ball is then put 20 beyond the goal
        // line: for end 0, z is halfLength + 20 at the attacking end and -(halfLength + 20) at its
        // own.
        const int32_t attack = matchteams[0].end == 0 ? 1 : -1;
        const int32_t z = (c.attackingEnd ? attack : -attack) * (pitchgeom.halfLength + 20);
        PlayerRecord* toucher = matchteams[c.toucher].players[1];
        toucher->steer.x = 0;
        toucher->steer.z = 0;   // far from the near-miss band
        matchball.owner = matchball.prevOwner = nullptr;
        matchball.lastKicker = toucher;
        matchball.exitPoint = matchball.position = {900, 9, z};
        matchball.flags = (matchball.flags | BALL_OUTOFPLAY) & ~BALL_OUTAFTERGOAL;
        ref_outofplay();
        EXPECT_EQ(matchstate.restartPhase, c.phase) << c.what;
        EXPECT_EQ(matchstate.restartTeam, 0) << c.what;
        EXPECT_EQ(trainingstate.drillOver, 0u) << c.what;
    }
}

TEST_F(TrainTest, PenaltyPracticeEndsWhenTheBallGoesBackOrStops)
{
    drills(DRILL_PENALTIES, 10, 1, 10, 1);
    ASSERT_TRUE(toplay());
    const PitchPoint back{0, 0, -50};
    ball_place(&back, 0, 0);
    // The clock check is called directly, so the ball is judged exactly where it was just placed,
    // with no tick to move it.
    ref_clock();
    EXPECT_EQ(trainingstate.result, DRILL_DEAD);
    EXPECT_EQ(trainingstate.drillOver, 1u);
}

}  // namespace

namespace {

TEST_F(TrainTest, TheHumanSideByControlledTeams)
{
    // With humans on one team only, that team is the side; with humans on both it is 2, and with
    // none it falls back to 1.
    struct Case {
        uint32_t humans0, humans1, side;
    } cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {2, 1, 2}};
    for (const Case& c : cases) {
        startmatch(5, 4);
        // train_setup() reads these counts, so they must be set between it and startmatch(); that
        // is why drills() is not used here.
        matchteams[0].humanCount = c.humans0;
        matchteams[1].humanCount = c.humans1;
        train_setup(DRILL_PRACTICE, 4, 1, 4, 1);
        EXPECT_EQ(trainingstate.humanSide, c.side) << c.humans0 << "," << c.humans1;
    }
}

TEST_F(TrainTest, DeferredPlacingWaitsForTheDrillsPhase)
{
    drills(DRILL_PRACTICE, 4, 1, 4, 1);
    // Bit 0 is still set after the restart: the players have not yet been put in place. A throw-in
    // leaves both the bit and the player's position alone, and only the kick-off phase carries the
    // placing out.
    ASSERT_TRUE(trainingstate.deferredPlace & 1);
    PlayerRecord* p = matchteams[1].players[2];
    const int32_t x = p->steer.x;
    match_setphase(PHASE_THROWIN, 0);
    EXPECT_TRUE(trainingstate.deferredPlace & 1) << "not the drill's phase";
    EXPECT_EQ(p->steer.x, x);
    match_setphase(PHASE_KICKOFF, 0);
    EXPECT_FALSE(trainingstate.deferredPlace & 1);
    // Every player stands at once where the phase sends him.
    for (const TeamRecord& t : matchteams)
        for (uint32_t i = 0; i < t.playerCount; i++) {
            const SteeringBlock& b = t.players[i]->steer;
            ASSERT_NE(b.target, nullptr);
            EXPECT_EQ(b.x, b.target->x);
            EXPECT_EQ(b.z, b.target->z);
        }
}

}  // namespace
