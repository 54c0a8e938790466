// The engine's chants: when a chant starts and for which side, the
// goal-mouth fade, the chants after a goal and at the end, the scene cue,
// and the gap by competition.
#include "crowdfixture.h"

namespace {

// Drives the chant code through the fixture and reads the result from crowdlog.chants. An entry
// holds, in order, the side, fade-in, fade-out, hold and volume. SetUp() starts a match and puts
// the clock at 10000, so a test only sets the period, phase, ball or score it needs. One call of
// ticks(1) moves the clock on by two, which explains the small allowances in the timing checks.
class Chants : public CrowdTest {
protected:
    void SetUp() override
    {
        CrowdTest::SetUp();
        begin();
        at(10000);
    }
    // Both ends count as inside. The bounds are compared as int, so a negative v fails instead of
    // turning into a huge unsigned value.
    static bool within(int v, const AevRange& r) { return v >= int(r.min) && v <= int(r.max); }
};

TEST_F(Chants, BeforeKickOffTheFirstChantIsGenericAndComesAfterTheFirstDelay)
{
    period(0);
    matchstate.phase = PHASE_OPENING;
    uint32_t start = AEV_now();
    // The bound of 3000 ticks ends the loop when no chant comes, and the assertion after it then
    // reports the failure.
    while (crowdlog.chants.empty() && AEV_now() < start + 3000)
        ticks(1);
    ASSERT_EQ(crowdlog.chants.size(), 1u);
    const AudioEventParams& p = aevparams;
    EXPECT_TRUE(within(int(AEV_now() - start), AevRange{p.chantFirstDelay0.min, p.chantFirstDelay0.max + 2}));
    const std::array<int, 5>& c = crowdlog.chants[0];
    EXPECT_EQ(c[0], 2);
    EXPECT_TRUE(within(c[1], p.chantFadeIn));
    EXPECT_TRUE(within(c[2], p.chantFadeOut));
    EXPECT_TRUE(within(c[3], p.chantHold0));
    EXPECT_EQ(c[4], p.chantVolume);
    EXPECT_EQ(aevchant.state, CHANT_AFTER) << "the gap is drawn on the next tick";
    // Once match event 36 has come, no chant starts before kick-off.
    evt_fire(36);
    // This is 6000 ticks, twice the time the loop above allowed for the first chant.
    ticks(3000);
    EXPECT_EQ(crowdlog.chants.size(), 1u);
}

TEST_F(Chants, TheBallKeptInAPenaltyAreaFadesAllChantsOnceUntilItLeaves)
{
    period(1);
    matchstate.phase = PHASE_OPENPLAY;
    // Halfway into the area, between its front edge and the goal line.
    const int32_t box = pitchgeom.halfLength - pitchgeom.boxDepth / 2;
    ball(0, box);
    ticks(100);   // 200 ticks
    EXPECT_TRUE(crowdlog.fades.empty());
    ticks(21);    // 242
    EXPECT_EQ(crowdlog.fades, std::vector<int>{420});
    ticks(500);
    EXPECT_EQ(crowdlog.fades, std::vector<int>{420}) << "once while it stays";
    ball(0, 0);
    // One step with the ball at the centre lets the engine see it outside. Without it the ball
    // would pass from one area straight into the other.
    ticks(1);
    ball(0, -box);
    ticks(121);
    EXPECT_EQ(crowdlog.fades, (std::vector<int>{420, 420}));
    // A goal kick's ball lies in the area without counting.
    ball(0, 0);
    ticks(1);
    ball(0, box);
    matchstate.phase = PHASE_GOALKICK;
    // At 600 ticks this is far longer than the 242 that brought a fade in open play.
    ticks(300);
    EXPECT_EQ(crowdlog.fades.size(), 2u);
}

TEST_F(Chants, AfterAGoalTheScoredOnSideWaitsItsDelayThenChants)
{
    period(1);
    matchstate.phase = PHASE_OPENPLAY;
    ball(0, 0);
    // The second pass goes on from the clock and state of the first; only the log is cleared, so
    // the start is read anew.
    for (int team : {0, 1}) {
        crowdlog.chants.clear();
        uint32_t start = AEV_now();
        AEV_chantgoal(team);
        EXPECT_GE(aevcrowd.quietUntil, start + 2700);
        while (crowdlog.chants.empty() && AEV_now() < start + 2000)
            ticks(1);
        ASSERT_EQ(crowdlog.chants.size(), 1u);
        // The argument is the scoring team and the chant belongs to the other one: a goal by team
        // 1 gives side 0.
        EXPECT_EQ(crowdlog.chants[0][0], team == 1 ? 0 : 1);
        EXPECT_TRUE(within(int(AEV_now() - start), AevRange{aevparams.chantGoalDelay.min, aevparams.chantGoalDelay.max + 4}));
        EXPECT_TRUE(within(crowdlog.chants[0][3], aevparams.chantHold1));
    }
}

TEST_F(Chants, AtTheEndTheWinnersOrTheFirstTeamChant)
{
    struct Case {
        // The side with more goals chants, so 0-1 gives side 1 and 2-1 gives side 0; the 1-1 draw
        // falls to side 0.
        int home, away, side;
    } cases[] = {{0, 1, 1}, {2, 1, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        crowdlog.chants.clear();
        AEV_reset();
        period(1);
        matchlog.score[0] = c.home;
        matchlog.score[1] = c.away;
        matchstate.phase = PHASE_WON;
        ticks(200);
        ASSERT_FALSE(crowdlog.chants.empty());
        EXPECT_EQ(crowdlog.chants[0][0], c.side) << c.home << "-" << c.away;
        EXPECT_TRUE(within(crowdlog.chants[0][3], aevparams.chantHold3));
    }
}

TEST_F(Chants, TheHalfTimeChantAndTheSceneCue)
{
    AEV_chanthalftime();
    ASSERT_EQ(crowdlog.chants.size(), 1u);
    EXPECT_EQ(crowdlog.chants[0][0], 2);
    matchlog.score[0] = 0;
    matchlog.score[1] = 2;
    AEV_scenecue22();
    const AudioEventParams& p = aevparams;
    // The cue takes fixed ends of the ranges, the shortest fades and the longest hold, so the
    // whole entry can be compared exactly. Side 1 is the side leading 0-2.
    const std::array<int, 5> cue = {1, int(p.chantFadeIn.min), int(p.chantFadeOut.min), int(p.chantHold1.max),
                                    p.chantVolume * 85 / 100};
    // Index 0 still holds the half-time chant.
    EXPECT_EQ(crowdlog.chants[1], cue);
}

TEST_F(Chants, TheGapFollowsTheCompetition)
{
    // flags: the deciding flags of the first and the second team.
    struct Case {
        int type, kind, stage;
        // The title and second-place flags shorten the gap only in some rows. For type 5, kind 0,
        // stage 3, a title win for one team gives 1500 to 1980, while kind 1 with flags on both
        // teams stays at 1620 to 2100.
        uint32_t flags0, flags1;
        uint32_t lo, hi;
    } cases[] = {
        {4, 0, 6, 0, 0, 1620, 1980},
        {5, 1, 7, 0, 0, 1620, 1980},
        {5, 3, 8, 0, 0, 1500, 1800},
        {4, 2, 2, 0, 0, 1620, 2100},
        {5, 0, 8, 0, 0, 1620, 2100},
        {5, 2, 1, 0, 0, 1620, 2100},
        {0, 0, 8, 0, 0, 1620, 2400},
        {2, 1, 6, 0, 0, 1620, 2400},
        // A title or second place at stake in a league or group.
        {5, 0, 3, DECIDE_TITLEWIN, 0, 1500, 1980},
        {5, 2, 3, 0, DECIDE_SECONDWIN, 1500, 1980},
        {5, 2, 3, DECIDE_TITLELOSS | DECIDE_LASTLEAGUEMATCH, DECIDE_SECONDDRAW, 1620, 2100},
        {5, 1, 3, DECIDE_TITLEWIN, DECIDE_SECONDWIN, 1620, 2100},
        {0, 0, 3, DECIDE_TITLEWIN, 0, 1620, 2400},
    };
    for (const Case& c : cases) {
        matchsettings.matchtype = c.type;
        matchsettings.compfamily = c.kind;
        matchsettings.stagevalue = c.stage;
        matchteamsetup[0].decidingFlags = c.flags0;
        matchteamsetup[1].decidingFlags = c.flags1;
        // The settings must be in place before this call: the gap is read straight after it, with
        // no tick between.
        period(1);
        EXPECT_EQ(aevparams.chantGap.min, c.lo) << c.type << " " << c.kind << " " << c.stage << " " << c.flags0;
        EXPECT_EQ(aevparams.chantGap.max, c.hi) << c.type << " " << c.kind << " " << c.stage << " " << c.flags0;
    }
    // The last row leaves a title flag set, so both are cleared to keep it out of later tests.
    matchteamsetup[0].decidingFlags = matchteamsetup[1].decidingFlags = 0;
}

} // namespace
