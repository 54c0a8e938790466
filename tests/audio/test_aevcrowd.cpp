// The engine's crowd: the positional level, the level's range and what is
// sent of it, reactions and their gaps, the burst, the crowd modes, the
// random samples, the goal reaction and the players' chatter.
#include "crowdfixture.h"
#include "match/bpath.h"

namespace {

// Checks the crowd code through three lists in crowdlog: the levels sent, the reactions as type
// and level, and the samples. Chatter is read from host.patches instead. SetUp() begins a match at
// tick 10000 and play() moves it into open play; the tests then either call an engine function
// directly or let ticks() run. Where several cases share one match, the log is cleared between
// them so that earlier entries do not count.
class Crowd : public CrowdTest {
protected:
    void SetUp() override
    {
        CrowdTest::SetUp();
        begin();
        at(10000);
    }
    // Play: the second period in open play.
    void play()
    {
        period(1);
        matchstate.phase = PHASE_OPENPLAY;
    }
};

TEST_F(Crowd, ThePositionalLevelRunsFromTheCentreSpotToTheGoalLineAndTheTouchline)
{
    const int32_t W = pitchgeom.halfWidth, L = pitchgeom.halfLength;
    struct Case {
        int32_t x, z;
        bool ownhalfowner;
        // In whole percent. Along the middle the level climbs from 25 to 100, so halfway it is 25
        // + 75 / 2 = 62.5, shown as 62. On the touchline it runs from 40 to 80, and a ball beyond
        // the goal line stays at 100. An owner in his own half takes the level at that goal line
        // from 100 down to 85.
        int32_t level;
    } cases[] = {
        {0, 0, false, 25},      {0, L, false, 100},     {0, -L, false, 100},  {W, 0, false, 40},
        {-W, L, false, 80},     {0, L / 2, false, 62},  {0, 2 * L, false, 100}, {0, -L, true, 85},
    };
    for (const Case& c : cases) {
        ball(c.x, c.z);
        // Cleared in each case, so that only the row asking for an owner has one.
        matchball.owner = nullptr;
        if (c.ownhalfowner) {
            PlayerRecord* p = player(0, 5);   // team 0 defends the -z end
            place(p, 0, -L / 2);
            matchball.owner = p;
        }
        // The level carries 16 fraction bits; the shift drops them, which turns 62.5 into 62.
        EXPECT_EQ(AEV_crowdpositional() >> 16, c.level) << c.x << "," << c.z;
    }
}

TEST_F(Crowd, TheLevelStaysWithinItsRangeAndIsSentOnlyWhenItsWholeValueChanges)
{
    play();
    const int32_t L = pitchgeom.halfLength;
    const int32_t phases[] = {PHASE_OPENPLAY, PHASE_PENALTY, PHASE_OPENPLAY, PHASE_GOAL, PHASE_CORNER,
                              PHASE_OPENPLAY, PHASE_KICKOFF, PHASE_OPENPLAY};
    for (int round = 0; round < 8; ++round) {
        matchstate.phase = phases[round];
        // Even rounds put the ball on the centre spot and odd rounds on the goal line, so the
        // level keeps being pulled both ways.
        ball(0, round % 2 ? L : 0);
        ticks(200);
        matchstate.phase = PHASE_WHISTLES;   // a phase that leaves the target alone
        // Both targets, 500 and -50, lie outside 1 to 100, so the level has to be stopped at each
        // end of its range.
        AEV_crowdtarget(round % 2 ? 500 : -50, 20);
        ticks(40);
    }
    ASSERT_GT(crowdlog.levels.size(), 20u);
    // Each starts at the opposite end, so the final checks pass only if 1 and 100 were really
    // sent.
    int lowest = 100, highest = 1;
    for (size_t i = 0; i < crowdlog.levels.size(); ++i) {
        int l = crowdlog.levels[i];
        ASSERT_GE(l, 1);
        ASSERT_LE(l, 100);
        if (i > 0) {
            // Only neighbours are compared: a level may come back later, but not twice in a row.
            ASSERT_NE(l, crowdlog.levels[i - 1]) << "sent twice at " << i;
        }
        lowest = std::min(lowest, l);
        highest = std::max(highest, l);
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 100);
    EXPECT_EQ(aev.crowdLevel, crowdlog.levels.back());
}

TEST_F(Crowd, AReactionInsideItsGapIsDroppedWhileACuesReactionIsNot)
{
    const uint32_t gap = AEV_intervalgap(aevparams.reactionClass[3]);
    AEV_crowdreact(3);
    // The last tick on which the gap still holds, so the second reaction of type 3 must be
    // dropped; one tick later it is accepted.
    at(10000 + gap - 1);
    AEV_crowdreact(3);
    AEV_scenecue01();
    AEV_scenecue01();
    at(10000 + gap);
    AEV_crowdreact(3);
    AEV_crowdreact(4);   // another type keeps its own gap
    // Five entries from six calls. The two cue reactions at the same tick both pass, at 38, which
    // is the cue's 85 percent share of type 0's level.
    const std::vector<std::array<int, 2>> expected = {{3, 28}, {0, 38}, {0, 38}, {3, 28}, {4, 23}};
    EXPECT_EQ(crowdlog.reactions, expected);
    EXPECT_GE(aevcrowd.quietUntil, 10000 + gap + 180);
    EXPECT_LE(aevcrowd.quietUntil, 10000 + gap + 300);
}

TEST_F(Crowd, TheSceneCuesReactAtTheirShareOfTheLevel)
{
    struct Case {
        void (*cue)();
        // The cue's share, in percent, of the level its reaction type has in the parameters.
        int type, pct;
    } cases[] = {
        {AEV_scenecue01, 0, 85}, {AEV_scenecue02, 14, 65}, {AEV_scenecue03, 14, 85}, {AEV_scenecue04, 4, 90},
        {AEV_scenecue05, 12, 100}, {AEV_scenecue18, 2, 85}, {AEV_scenecue19, 6, 85}, {AEV_scenecue20, 1, 85},
    };
    for (const Case& c : cases) {
        // The clock stands still through the loop, and two neighbouring cues share type 14, so
        // this also shows that a cue is not held back by the gap of its type.
        crowdlog.reactions.clear();
        c.cue();
        ASSERT_EQ(crowdlog.reactions.size(), 1u);
        EXPECT_EQ(crowdlog.reactions[0][0], c.type);
        EXPECT_EQ(crowdlog.reactions[0][1], aevparams.reactionLevel[c.type] * c.pct / 100);
    }
    // This cue plays a crowd sample instead of a reaction, so it is checked in the other list.
    AEV_scenecue21();
    EXPECT_EQ(crowdlog.samples, std::vector<int>{aevparams.crowdSampleLevel * 85 / 100});
}

TEST_F(Crowd, ABurstSetsTheLevelOnceUntilANewToucherClearsIt)
{
    play();
    PlayerRecord* striker = player(0, 9);
    place(striker, 0, pitchgeom.halfLength / 2);
    matchball.owner = striker;
    ball(0, pitchgeom.halfLength / 2);
    // Static, so that the lambda below can read it without a capture.
    static int kind;
    audparts.latesttouch = [](const PlayerRecord*) { return kind; };
    struct Case {
        int kind;
        bool goalcourse;   // the predicted path crosses the goal line
        // A path over the goal line is not enough for 100: touch kind 7 with such a path gives
        // 100, but kind 0 with the same path gives 24.
        int level;
    } cases[] = {{5, false, 24}, {7, true, 100}, {0, true, 24}};
    for (const Case& c : cases) {
        AEV_crowdkeeperreset();   // the level at 80 at once
        // The burst flag stays at 1 after a burst, so it is cleared here to let the next case have
        // its own.
        AEV_crowdclearburst();
        kind = c.kind;
        // Tick 10 lies within the 50 valid ticks of the path set below; BPATH_NOTICK stands for no
        // crossing.
        matchball.path.goalTick = c.goalcourse ? 10 : BPATH_NOTICK;
        matchball.path.validCount = 50;
        // Cleared after the reset, so that the first entry is the burst's level and not the 80.
        crowdlog.levels.clear();
        ticks(120);
        ASSERT_FALSE(crowdlog.levels.empty());
        EXPECT_EQ(crowdlog.levels[0], c.level) << c.kind;
        EXPECT_EQ(std::count(crowdlog.levels.begin(), crowdlog.levels.end(), c.level), 1) << "once";
        EXPECT_EQ(aevcrowd.burst, 1);
    }
}

TEST_F(Crowd, ATrainingMatchNeverReactsNorSendsALevel)
{
    // SetUp() has already begun an ordinary match, which is ended before the training match
    // begins.
    AEV_free();
    begin(MATCHTYPE_TRAINING);
    at(20000);
    play();
    AEV_crowdreact(3);
    AEV_scenecue05();
    AEV_crowdgoal(0);
    // The direct calls above are followed by 600 ticks of open play, so what the engine would do
    // by itself is covered too.
    ticks(300);
    EXPECT_TRUE(crowdlog.reactions.empty());
    EXPECT_TRUE(crowdlog.levels.empty());
    EXPECT_TRUE(crowdlog.chants.empty());
    EXPECT_TRUE(host.patches.empty()) << "no chatter in training";
}

TEST_F(Crowd, TheModeFollowsThePeriodAndThePhase)
{
    period(0);
    EXPECT_EQ(aevcrowd.mode, CROWDMODE_PREMATCH);
    matchstate.phase = PHASE_OPENING;
    ticks(200);
    EXPECT_EQ(aevcrowd.phase12, 1);
    // The target is a fixed-point value with 16 fraction bits, so this is 60 percent.
    EXPECT_EQ(aevcrowd.target, 60 << 16);
    matchstate.phase = PHASE_OPENPLAY;
    ticks(1);
    // A change of phase alone takes effect on the next tick, while period() sets the mode before
    // any tick has run.
    EXPECT_EQ(aevcrowd.mode, CROWDMODE_PLAY);
    matchstate.phase = PHASE_WON;
    ticks(1);
    EXPECT_EQ(aevcrowd.mode, CROWDMODE_END);
    ticks(10);
    EXPECT_EQ(crowdlog.levels.back(), 100);
    period(4);
    EXPECT_EQ(aevcrowd.mode, CROWDMODE_SHOOTOUT);
    EXPECT_EQ(aevchant.state, CHANT_AFTER);
    // Side 2 is the generic chant, the same value the first chant before kick-off has.
    EXPECT_EQ(aevchant.nextSide, 2);
}

TEST_F(Crowd, BeforeKickOffOneSamplePlaysAfterEvent35UnlessEvent36Came)
{
    for (bool skipped : {false, true}) {
        crowdlog.samples.clear();
        AEV_reset();
        period(0);
        matchstate.phase = PHASE_OPENING;
        // Event 35 is fired in both passes, so the only difference between them is event 36.
        evt_fire(35);
        if (skipped)
            evt_fire(36);
        ticks(300);
        std::vector<int> expected;
        if (!skipped)
            expected.push_back(aevparams.crowdSampleLevel);
        EXPECT_EQ(crowdlog.samples, expected) << skipped;
    }
}

TEST_F(Crowd, InPlayRandomSamplesWaitTheirIntervalAfterTheLastReaction)
{
    play();
    ball(0, 0);
    // The step into open play comes first and the log is cleared after it, so a sample played at
    // that point is not counted.
    ticks(1);
    crowdlog.samples.clear();
    uint32_t start = AEV_now();
    AEV_crowdreact(3);
    uint32_t quiet = aevcrowd.quietUntil, interval = aevcrowd.sampleInterval;
    while (crowdlog.samples.empty() && AEV_now() < start + 3000)
        ticks(1);
    ASSERT_EQ(crowdlog.samples.size(), 1u);
    // The wait runs from the end of the quiet time the reaction set, not from the reaction. With a
    // clock that moves in twos, the sample is seen on the due tick or the one after it.
    EXPECT_GE(AEV_now(), quiet + interval);
    EXPECT_LT(AEV_now(), quiet + interval + 2);
}

TEST_F(Crowd, TheGoalReactionSetsTheLevelAndFiresItsReactions)
{
    struct Case {
        int team;
        bool owngoal;
        int level;
        // Type 2 comes first in each row. A goal by team 1 adds type 12 at level 90, and an own
        // goal adds type 4 at level 80.
        std::vector<int> types;
    } cases[] = {
        {0, false, 100, {2}}, {1, false, 90, {2, 12}}, {0, true, 80, {2, 4}},
    };
    uint32_t t = 20000;
    for (const Case& c : cases) {
        // Type 2 is due in each case, so the clock moves on 5000 ticks to keep the case before out
        // of the result.
        at(t += 5000);
        crowdlog = CrowdLog{};
        matchstate.ownGoalPlayer = c.owngoal ? player(c.team, 3) : nullptr;
        AEV_crowdgoal(c.team);
        ASSERT_FALSE(crowdlog.levels.empty());
        EXPECT_EQ(crowdlog.levels.back(), c.level);
        std::vector<int> types;
        for (auto& r : crowdlog.reactions)
            types.push_back(r[0]);
        EXPECT_EQ(types, c.types) << c.team << " " << c.owngoal;
    }
}

TEST_F(Crowd, PlayersChatterInOpenPlayWithinThePanSpreadAndTheZonesVolumes)
{
    play();
    ball(0, pitchgeom.halfLength);
    // 3000 ticks, long enough for at least three calls of chatter.
    ticks(1500);
    ASSERT_GE(host.patches.size(), 3u);
    for (auto& p : host.patches) {
        EXPECT_EQ(p[0], 1);
        // The pan is signed, with zero in the middle, so its size is compared with the spread.
        EXPECT_LE(std::abs(p[2]), aevparams.chatterPanSpread);
        // Half a pitch length away: levels between 45 and 80 percent.
        EXPECT_GE(p[3], aevparams.chatterVolume * 45 / 100);
        EXPECT_LE(p[3], aevparams.chatterVolume * 80 / 100);
    }
    host.patches.clear();
    matchball.flags = 0x1;   // out of play
    // As long a run as the one that gave chatter above, so silence here comes from the flag.
    ticks(1500);
    EXPECT_TRUE(host.patches.empty());
}

} // namespace
