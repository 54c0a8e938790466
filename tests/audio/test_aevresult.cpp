// The commentary around the play: the introduction, the kick-off line, the
// score line, the breaks with their louder commentary, the result and the
// title, the shoot-out calls, and the choice tables' ranges.
#include "scenario.h"

#include "audio/aevresult.h"
#include "database/fcdbview.h"

namespace {

// The tests put the match records into a chosen state, make a commentary call and compare the
// event numbers found in the transcript, the engine's queue or its tables. Lines held back at the
// end of a period appear only after AEV_speechcommit(), which endperiod() calls unless told
// otherwise. ResultTest resets the records, and the fixtures for the score line, the shoot-out and
// the introduction build on it. The two variables here are the option store that the loudness test
// hands to the engine.
int optionvalue[5];
std::vector<std::pair<int, int>> optionsset;
// Each call is logged, even one with an index outside 0 to 4, but only those five are stored. The
// log therefore shows how often and in which order options were set.
void setoption(int i, int v)
{
    optionsset.emplace_back(i, v);
    if (i >= 0 && i < 5)
        optionvalue[i] = v;
}
int getoption(int i)
{
    return i >= 0 && i < 5 ? optionvalue[i] : 0;
}

class ResultTest : public ScenarioTest {
protected:
    // matchteamsetup points into this member, so those pointers are good only as long as the
    // fixture lives.
    TeamView teamviews[2] = {};

    void SetUp() override
    {
        ScenarioTest::SetUp();
        matchlog = MatchLog{};
        shootoutrecord = ShootoutRecord{};
        // Two calls, because each one supplies the choice for one team. TearDown() does the same,
        // so that a 1 passed by a test does not reach the next one.
        AEV_setbeforematchbyte(0);
        AEV_setbeforematchbyte(0);
        for (int t = 0; t < 2; t++) {
            // Ids 3 and 4. The tables by team are indexed with id - 1, so the first team uses
            // entry 2 and the second entry 3.
            teamviews[t].id = uint16_t(3 + t);
            matchteamsetup[t].view = &teamviews[t];
        }
        optionsset.clear();
        for (int& v : optionvalue)
            v = 0;
    }
    void TearDown() override
    {
        AEV_setbeforematchbyte(0);
        AEV_setbeforematchbyte(0);
        ScenarioTest::TearDown();
    }
    // A fresh engine at the end of period 'period' with the score s0-s1;
    // then the end of the period's scene releases the held lines.
    void endperiod(int period, int s0, int s1, int matchtype = MATCHTYPE_NORMAL, bool scene = true)
    {
        begin(matchtype);
        // Cleared after begin(), so that lines said while the engine starts are not counted as the
        // period end's.
        transcript = Transcript{};
        matchlog.score[0] = s0;
        matchlog.score[1] = s1;
        matchclock.periodIndex = period;
        // Index 0 and 1 serve as their own kind, 2 and 3 are extra time and 4 is the shoot-out.
        matchclock.periodKind = period == 4 ? PERIOD_SHOOTOUT : period >= 2 ? PERIOD_EXTRA : period;
        AEV_periodend();
        if (scene)
            AEV_speechcommit();
    }
    // Place of a score in a table ordered 0-0, 1-0, 1-1, 2-0 and so on, with the higher number
    // first: h must not be below a. k(2, 0) = 3, k(5, 3) = 15 + 3 = 18, and 5-5 is entry 20, the
    // last of 21.
    static int k(int h, int a) { return h * (h + 1) / 2 + a; }
};

TEST_F(ResultTest, HalfTimeSaysThePairOfTheScore)
{
    struct Case {
        int s0, s1, first, second;
    };
    // Which team leads makes no difference: 3-5 is looked up as 5-3, entry 18, giving 572 and 441.
    // 5-5 takes the last entry, 554 + 20 = 574, and 6-5 and 9-0 share the general line that
    // follows it.
    const Case cases[] = {
        {0, 0, 554, 423},           {1, 0, 554 + k(1, 0), 423 + k(1, 0)}, {0, 1, 554 + k(1, 0), 423 + k(1, 0)},
        {2, 2, 554 + k(2, 2), 423 + k(2, 2)}, {3, 5, 554 + k(5, 3), 423 + k(5, 3)}, {5, 5, 574, 443},
        {6, 5, 575, 444},           {9, 0, 575, 444},
    };
    for (const Case& c : cases) {
        endperiod(0, c.s0, c.s1);
        EXPECT_EQ(transcript.said(c.first), 1) << c.s0 << "-" << c.s1 << "\n" << transcript.text();
        EXPECT_EQ(transcript.said(c.second), 1) << c.s0 << "-" << c.s1;
        // The count over all events makes sure that nothing is said besides the pair.
        EXPECT_EQ(transcript.count(" ev="), 2) << transcript.text();
    }
}

TEST_F(ResultTest, TheResultPairAtFullTime)
{
    struct Case {
        int s0, s1;
        std::vector<int> lines;
    };
    // A league match without title stakes: no title line, so the pair.
    const Case cases[] = {
        {1, 0, {595 + k(1, 0), 401 + k(1, 0)}},
        {2, 2, {595 + k(2, 2), 401 + k(2, 2)}},
        {4, 5, {595 + k(5, 4), 401 + k(5, 4)}},
        {6, 0, {616, 422}},
        {3, 7, {616, 422}},
    };
    // 4-5 is entry k(5, 4) = 19, so 614 and 420. The general lines come right after the 21 scores:
    // 595 + 21 = 616 and 401 + 21 = 422, for 6-0 and 3-7 alike.
    for (const Case& c : cases) {
        matchsettings.compfamily = 2;
        endperiod(1, c.s0, c.s1, 4);
        for (int l : c.lines)
            EXPECT_EQ(transcript.said(l), 1) << c.s0 << "-" << c.s1 << " " << l << "\n" << transcript.text();
        EXPECT_EQ(transcript.count(" ev="), 2) << transcript.text();
        EXPECT_EQ(transcript.crowd(10), 1);
        EXPECT_TRUE(aev.emphasis);
    }
}

// A goalless friendly gets 593 in place of the result pair, so the total must be one line and not
// two.
TEST_F(ResultTest, AGoallessFriendlyEndsWithOneLine)
{
    endperiod(1, 0, 0);
    EXPECT_EQ(transcript.said(593), 1) << transcript.text();
    EXPECT_EQ(transcript.count(" ev="), 1) << transcript.text();
}

TEST_F(ResultTest, TheTitleLineGoesToTheTeamWhoseStakesFitTheSecondLast)
{
    matchsettings.compfamily = 2;
    // Both teams' last league match: the first team's "title lost on a
    // defeat" fits as well as the second's "title won on a win".
    matchteamsetup[0].decidingFlags = DECIDE_LASTLEAGUEMATCH | DECIDE_TITLELOSS;
    matchteamsetup[1].decidingFlags = DECIDE_LASTLEAGUEMATCH | DECIDE_TITLEWIN;
    endperiod(1, 0, 2, 4);
    // The second team has id 4, so its offset is entry 3 of the table, added to the start of the
    // block at 1034.
    int second = 1034 + AEV_titleoffsets[teamviews[1].id - 1];
    EXPECT_EQ(transcript.said(second), 1) << transcript.text();
    EXPECT_EQ(transcript.count(" ev="), 1) << transcript.text();
    // The line has to carry the second team as well; the first team's stakes fit too, and the
    // later of the two fitting teams is the one that counts.
    EXPECT_EQ(transcript.count("team=1 ev=" + std::to_string(second)), 1);

    // Only one team's last match: no title line, the result pair.
    matchteamsetup[0].decidingFlags = 0;
    // The second team still wins with its title stakes set, but that is not enough unless both
    // teams play their last league match. 0-2 then gives 595 + k(2, 0) = 598.
    endperiod(1, 0, 2, 4);
    EXPECT_EQ(transcript.said(second), 0);
    EXPECT_EQ(transcript.said(595 + k(2, 0)), 1);
}

TEST_F(ResultTest, CupFinalsNameTheTrophyWinnerAndIdsOutsideTheBlockSayThePair)
{
    struct Case {
        int cup, block;
    };
    // Each cup has its own block of lines. Id 2 takes the entry at offset 18, for cup 2 that is
    // 1013 + 18 = 1031. Id 21 has no entry, so 1-3 falls back to the result pair with 595 + k(3,
    // 1) = 602.
    for (Case c : {Case{2, 1013}, Case{0, 1055}, Case{1, 1076}}) {
        matchsettings.compfamily = 3;
        matchsettings.cup = c.cup;
        matchsettings.stagevalue = 8;
        // The id is changed on the second team because it is the winner at 1-3.
        teamviews[1].id = 2;
        endperiod(1, 1, 3, 4);
        EXPECT_EQ(transcript.said(c.block + 18), 1) << c.cup << "\n" << transcript.text();
        teamviews[1].id = 21;
        endperiod(1, 1, 3, 4);
        EXPECT_EQ(transcript.said(595 + k(3, 1)), 1) << transcript.text();
    }
}

TEST_F(ResultTest, TooFewPlayersEndsTheHalfWithTheCrowdAlone)
{
    matchteams[1].playerCount = 6;
    endperiod(0, 1, 0);
    EXPECT_EQ(transcript.count(" ev="), 0) << transcript.text();
    EXPECT_EQ(transcript.crowd(10), 1);
    // A hold left on here would keep back lines that come later.
    EXPECT_FALSE(aev.hold);
}

// Stricter than having too few players, where the crowd is still heard: with this flag even the
// crowd call is missing.
TEST_F(ResultTest, NoCommentaryFlagSilencesThePeriodEnd)
{
    matchsettings.nocommentary = 1;
    endperiod(0, 1, 0);
    EXPECT_TRUE(transcript.lines.empty()) << transcript.text();
}

TEST_F(ResultTest, ExtraTimeBreaksAndTheirEndings)
{
    // The break phase tells the period end that play goes on. A level score after the second half
    // then brings only 593 and no result.
    matchstate.phase = PHASE_BREAK;
    endperiod(1, 1, 1, 4);
    EXPECT_EQ(transcript.said(593), 1) << transcript.text();
    // Without the scene's end the line has to stay held, which the check before the commit shows.
    endperiod(2, 1, 1, 4, false);
    EXPECT_EQ(transcript.said(620), 0);   // held for the end of the scene
    AEV_speechcommit();
    EXPECT_EQ(transcript.said(620), 1) << transcript.text();
    // The end of extra time with nobody named: 594, the crowd, 67.
    matchstate.phase = PHASE_OPENPLAY;
    endperiod(3, 2, 1, 4);
    EXPECT_EQ(transcript.said(594), 1) << transcript.text();
    EXPECT_EQ(transcript.said(67), 1);
    EXPECT_EQ(transcript.crowd(10), 1);
}

TEST_F(ResultTest, CommentaryIsLouderFromEachBreakUntilShortlyAfterTheKickOff)
{
    AEV_setoptionsetter(setoption);
    AEV_setoptiongetter(getoption);
    begin();   // its period start runs the synchroniser 45 ticks in
    optionvalue[3] = 80;
    // Nothing has been raised yet, so reaching the point where the loudness is put back must not
    // set any option.
    ticks(23);
    EXPECT_TRUE(optionsset.empty());
    AEV_periodend();
    // The raise is 50 with a ceiling of 100: 80 + 50 is cut to 100.
    EXPECT_EQ(optionvalue[3], 100);
    matchclock.periodIndex = 1;
    AEV_periodstart();
    // The period start puts the synchroniser at 45 again. After 22 ticks, at 67, the commentary is
    // still loud; the next tick, 68, brings back the 80 from before the break.
    ticks(22);
    EXPECT_EQ(optionvalue[3], 100);
    ticks(1);
    EXPECT_EQ(optionvalue[3], 80);
    // A quiet setting is raised by 50 only.
    optionvalue[3] = 30;
    AEV_periodend();
    EXPECT_EQ(optionvalue[3], 80);
    // Three settings in all: up to 100, back to 80, and up from 30 to 80. The direct assignments
    // to optionvalue are not logged.
    ASSERT_EQ(optionsset.size(), 3u);
    EXPECT_EQ(optionsset[0], std::make_pair(3, 100));
}

TEST_F(ResultTest, TheKickOffLineComesOnlyInTheFirstTicks)
{
    struct Case {
        int period, matchtype, seconds, clockticks, line;
    };
    // In the first period 622 is said at clock ticks 0 and 2 of second zero, but not at tick 3 or
    // a second later. The second period has 625, except for match type 6, and the first period of
    // extra time has no line.
    const Case cases[] = {
        {0, 0, 0, 0, 622}, {0, 0, 0, 2, 622}, {0, 0, 0, 3, -1}, {0, 0, 1, 0, -1},
        {1, 0, 0, 1, 625}, {1, 6, 0, 1, -1},  {2, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        begin(c.matchtype);
        transcript = Transcript{};
        matchclock.periodIndex = c.period;
        matchclock.periodSeconds = c.seconds;
        matchclock.clockTicks = c.clockticks;
        AEV_kickoffcomment();
        EXPECT_EQ(transcript.count(" ev="), c.line < 0 ? 0 : 1) << c.period << " " << c.clockticks;
        if (c.line >= 0) {
            EXPECT_EQ(transcript.said(c.line), 1);
            EXPECT_EQ(aevcomm.nameTick, AEV_now());
        }
    }
}

class ScorelineTest : public ResultTest {
protected:
    void SetUp() override
    {
        ResultTest::SetUp();
        begin();
        // The score line waits while the ball is near a goal line, so the ball starts at the
        // centre.
        ballat(0, 0, 0);
        transcript = Transcript{};
    }
    void goal(int team)
    {
        // The score has to go up first: the scheduling call is told neither the team nor the
        // score.
        matchlog.score[team]++;
        AEV_schedulescoreline();
    }
};

TEST_F(ScorelineTest, AfterAGoalTheScoreIsSaidAFewTicksLater)
{
    goal(0);
    EXPECT_TRUE(aev.scorelinePending);
    // Silence after three ticks and the line after six: the delay is between four and six ticks.
    ticks(3);
    EXPECT_EQ(transcript.count(" ev="), 0);
    ticks(3);
    EXPECT_EQ(transcript.said(779), 1) << transcript.text();
    EXPECT_FALSE(aev.scorelinePending);
}

TEST_F(ScorelineTest, TheTrailingSidesGoalTakesTheSecondTable)
{
    struct Step {
        int team, line;
    };
    // 1-0, 2-0, 2-1 (the trailing side scored), 3-1, 3-2, 3-3 level: the
    // first table again.
    const Step steps[] = {{0, 779}, {0, 779 + k(2, 0) - 1}, {1, 769}, {0, 779 + k(3, 1) - 1},
                          {1, 771}, {1, 779 + k(3, 3) - 1}};
    // The first table starts at 1-0, hence the - 1: 2-0 is 779 + 3 - 1 = 781 and 3-3 is 779 + 9 -
    // 1 = 787. When the scoring side is still behind, the second table is used: 769 for 2-1 and
    // 771 for 3-2.
    for (const Step& s : steps) {
        goal(s.team);
        ticks(10);
        EXPECT_EQ(transcript.said(s.line), 1) << matchlog.score[0] << "-" << matchlog.score[1] << "\n"
                                              << transcript.text();
    }
}

TEST_F(ScorelineTest, SixGoalsSayTheGeneralLine)
{
    // The two goals make it 1-6 before any tick has passed, and a single line covers both. 5-5
    // would be 779 + 20 - 1 = 798, so the general line is the one after it.
    matchlog.score[1] = 5;
    goal(0);
    goal(1);
    ticks(10);
    EXPECT_EQ(transcript.said(799), 1) << transcript.text();
}

TEST_F(ScorelineTest, LateInAPeriodThereIsNoScoreLine)
{
    // Not scheduled past 2430 of 2700 after the first period ...
    matchclock.periodIndex = 1;
    matchclock.periodLength = 2700;
    // One second past nine tenths of the period, 2700 * 9 / 10 = 2430.
    matchclock.periodSeconds = 2431;
    goal(0);
    EXPECT_FALSE(aev.scorelinePending);
    // ... but in the first period, and a pending line ends silently at 2400.
    matchclock.periodIndex = 0;
    goal(0);
    EXPECT_TRUE(aev.scorelinePending);
    ticks(10);
    EXPECT_FALSE(aev.scorelinePending);
    EXPECT_EQ(transcript.count(" ev="), 0) << transcript.text();
    // Nothing in a shoot-out.
    matchclock.periodKind = PERIOD_SHOOTOUT;
    // The earlier line has already been dropped by now, so a pending flag here could come only
    // from this goal.
    goal(0);
    EXPECT_FALSE(aev.scorelinePending);
}

TEST_F(ScorelineTest, ItWaitsWhileTheBallIsNearAGoalLineOrAReplayIsDue)
{
    goal(0);
    ballat(0, 0, pitchgeom.halfLength - 10);
    // Ten ticks are more than the usual delay, so it is the ball's position that keeps the line
    // waiting.
    ticks(10);
    EXPECT_TRUE(aev.scorelinePending);
    ballat(0, 0, 0);
    aevcomm.replay = 1;
    ticks(2);
    EXPECT_TRUE(aev.scorelinePending);
    aevcomm.replay = 0;
    // The delay ran out long ago, so one tick with nothing in the way is enough.
    ticks(1);
    EXPECT_EQ(transcript.said(779), 1);
}

TEST_F(ScorelineTest, WithNoPeriodLengthProgressIsZero)
{
    // A length of zero must not be divided by. Progress then counts as 0 even at 5000 seconds, so
    // the limits for late in a period do not stop the line.
    matchclock.periodLength = 0;
    matchclock.periodSeconds = 5000;
    EXPECT_EQ(AEV_progress(), 0);
    goal(0);
    ticks(10);
    EXPECT_EQ(transcript.said(779), 1);
}

TEST_F(ScorelineTest, AQuietFirstHalfAndTheWeather)
{
    matchclock.periodLength = 2700;
    // With 2500 of 2700 seconds gone and no goal, 628 is due. The two further ticks show that it
    // is said only once.
    matchclock.periodSeconds = 2500;
    ticks(2);
    EXPECT_EQ(transcript.said(628), 1) << transcript.text();
    ticks(2);
    EXPECT_EQ(transcript.said(628), 1);

    begin();
    transcript = Transcript{};
    matchsettings.weather = WEATHER_RAIN;
    matchclock.periodSeconds = 2000;
    ticks(400);
    // Either of the two rain lines may be chosen. The sum of 1 over 400 ticks rules out both being
    // said as well as one being repeated.
    EXPECT_EQ(transcript.said(918) + transcript.said(919), 1) << transcript.text();
    EXPECT_TRUE(aevresult.weatherDone);
}

class ShootoutTest : public ResultTest {
protected:
    // Reads the events still waiting in the engine, in queue order; no tick has passed that could
    // have sent them on.
    std::vector<int> queued() const
    {
        std::vector<int> q;
        for (int i = 0; i < aev.queueCount; i++)
            q.push_back(aev.queue[i].event);
        return q;
    }
    // Who the queued line `event` names (null: none, or not queued).
    static PlayerRecord* namedin(int event)
    {
        for (int i = 0; i < aev.queueCount; i++)
            if (aev.queue[i].event == event)
                return aev.queue[i].player;
        return nullptr;
    }
    // The host's call for `event`: its player and team words.
    static std::string hostcall(int event)
    {
        for (const std::string& l : transcript.lines) {
            // The spaces around the number keep it from matching inside a longer one. Only slot 13
            // lines count, and the result is the text from pid= up to the event, so two calls can
            // be compared by whom they name.
            if (l.find(" ev=" + std::to_string(event) + " ") == std::string::npos || l.find("slot13 ") == std::string::npos)
                continue;
            const size_t at = l.find("pid=");
            return l.substr(at, l.find(" ev=") - at);
        }
        return "";
    }
};

TEST_F(ShootoutTest, EachRoundCallsTheShootoutScore)
{
    struct Case {
        uint32_t s0, s1, kick;
        std::vector<int> lines;
    };
    // 5-5 gives 816 in both rows, and 801 joins it at kick number 5 but not at 4. At 6-5 only the
    // kick line is left.
    const Case cases[] = {
        {0, 0, 0, {578}},          {1, 0, 0, {803, 578}},      {1, 1, 1, {804, 578}},
        {3, 2, 3, {810, 578}},     {2, 4, 4, {812, 578}},      {4, 0, 4, {0, 578}},
        {5, 5, 4, {816, 578}},     {5, 5, 5, {816, 801, 578}}, {6, 5, 7, {578}},
    };
    PlayerRecord* taker = player(1, 7);
    for (const Case& c : cases) {
        begin();
        shootoutrecord.scored[0] = c.s0;
        shootoutrecord.scored[1] = c.s1;
        shootoutrecord.kickNumber = c.kick;
        AEV_shootoutkickline(taker);
        std::vector<int> q = queued();
        // Sorted on both sides because the test is about which lines are queued, not about their
        // order.
        std::sort(q.begin(), q.end());
        std::vector<int> want = c.lines;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(q, want) << c.s0 << "-" << c.s1 << " kick " << c.kick;
        // The kick line names the taker; the score lines nobody.
        EXPECT_EQ(namedin(578), taker) << c.s0 << "-" << c.s1 << " kick " << c.kick;
        for (int e : {803, 816, 801})
            EXPECT_EQ(namedin(e), nullptr) << e;
        // The same round again: no score line (the kick line may still be
        // inside its repeat gap).
        AEV_shootoutkickline(taker);
        // No score line may be waiting after the second call, including the one the first call
        // queued.
        for (int e : queued())
            EXPECT_EQ(e, 578);
    }
    // Once the shoot-out is decided not even the kick line is queued.
    shootoutrecord.flags = SHOOT_DECIDED;
    begin();
    AEV_shootoutkickline(taker);
    EXPECT_EQ(aev.queueCount, 0);
}

// A shoot-out kick's "steps up to take the penalty" reaches the host with
// its taker, as a penalty in the match does: a line that names nobody is
// never heard.
TEST_F(ShootoutTest, TheKickLineReachesTheHostWithItsTakerAsAPenaltyDoes)
{
    PlayerRecord* taker = player(1, 7);
    begin();
    foulrecord.inBox = 1;
    AEV_notetouch7(taker);
    const std::string penalty = hostcall(578);
    // An empty string would also equal an empty string from the shoot-out below, so the penalty
    // must have been heard first.
    ASSERT_NE(penalty, "") << transcript.text();
    ASSERT_EQ(penalty.find("pid=-1"), std::string::npos) << penalty;

    begin();
    transcript = Transcript{};
    // With the penalty condition off, the period kind alone has to lead to the same line.
    foulrecord.inBox = 0;
    matchclock.periodKind = PERIOD_SHOOTOUT;
    AEV_notetouch7(taker);
    EXPECT_EQ(hostcall(578), penalty) << transcript.text();
}

TEST_F(ShootoutTest, TheEndingByHowTheLastKickWent)
{
    struct Case {
        uint32_t flags;
        uint8_t outcome;
        int first, last;
    };
    // The match flag outranks the noted outcome: with it set, 617 comes even though the outcome
    // says missed. Without it a miss gives 618, while a save and a goal both give 619.
    const Case cases[] = {
        {MSF_SHOOTOUTSCORED, SHOOTOUT_MISSED, 617, 1},
        {0, SHOOTOUT_SAVED, 619, 3},
        {0, SHOOTOUT_GOAL, 619, 3},
        {0, SHOOTOUT_MISSED, 618, 2},
    };
    for (const Case& c : cases) {
        matchstate.flags = c.flags;
        begin();
        transcript = Transcript{};
        shootoutrecord.scored[0] = 3;
        shootoutrecord.scored[1] = 4;
        // Set after begin(), which starts the engine afresh. At 3-4 the second team has won, so
        // both closing lines must carry team 1.
        aevresult.shootoutOutcome = c.outcome;
        matchclock.periodIndex = 4;
        matchclock.periodKind = PERIOD_SHOOTOUT;
        AEV_periodend();
        AEV_speechcommit();
        EXPECT_EQ(transcript.count("team=1 ev=" + std::to_string(c.first) + " "), 1) << transcript.text();
        EXPECT_EQ(transcript.count("team=1 ev=" + std::to_string(c.last) + " "), 1) << transcript.text();
        EXPECT_EQ(transcript.crowd(10), 1);
    }
}

TEST_F(ResultTest, LeadingTeamCountsShootoutGoalsInAShootout)
{
    matchlog.score[0] = 2;
    matchlog.score[1] = 2;
    // 2 stands for level, the same value the full-time awards take for a draw.
    EXPECT_EQ(AEV_leadingteam(), 2);
    matchlog.score[1] = 3;
    EXPECT_EQ(AEV_leadingteam(), 1);
    matchclock.periodKind = PERIOD_SHOOTOUT;
    shootoutrecord.scored[0] = 4;
    // The match score of 2-3 would give the second team; in the shoot-out only the 4-0 in scored
    // kicks decides.
    EXPECT_EQ(AEV_leadingteam(), 0);
}

class PrematchTest : public ResultTest {
protected:
    std::vector<int> introduced() const
    {
        std::vector<int> ev;
        for (const std::string& l : transcript.lines) {
            // The introduction's lines go out on slot 14. The text searched for is ten characters
            // long, so the number begins at at + 10, and stoi stops at the first character after
            // it.
            size_t at = l.find("slot14 ev=");
            if (at != std::string::npos)
                ev.push_back(std::stoi(l.substr(at + 10)));
        }
        return ev;
    }
};

TEST_F(PrematchTest, TheIntroductionInItsOrder)
{
    matchclock.totalTicks = 0;
    matchsettings.weather = WEATHER_SNOW;
    // The first byte picks first[0] from the lines of id 3 and the second picks second[1] from
    // those of id 4.
    AEV_setbeforematchbyte(0);
    AEV_setbeforematchbyte(1);      // the second team's later lines
    begin();
    transcript = Transcript{};
    AEV_prematch();
    // Friendly: opening 102, 68, the home ground of id 3, snow, then the
    // two teams.
    const std::vector<int> want = {102, 68, AEV_homegrounds[2], 152, 450, AEV_teamlines[2].first[0],
                                   AEV_teamlines[3].second[1]};
    EXPECT_EQ(introduced(), want) << transcript.text();
    EXPECT_EQ(transcript.count("slot3 level="), 1);
    EXPECT_EQ(transcript.count("slot15"), 1);
    EXPECT_EQ(transcript.count(" ev="), int(want.size()));   // none through the chooser
}

TEST_F(PrematchTest, NoCommentaryStartsTheCrowdAndStops)
{
    matchsettings.nocommentary = 1;
    begin();
    transcript = Transcript{};
    AEV_prematch();
    // The crowd still starts here although the commentary is off, unlike at the end of a period,
    // where the same flag silences both.
    EXPECT_EQ(transcript.count("slot3 level="), 1);
    EXPECT_EQ(transcript.crowd(13), 1);
    EXPECT_TRUE(introduced().empty());
    EXPECT_EQ(transcript.count("slot15"), 0);
}

TEST_F(PrematchTest, TooFewPlayersBeforeTheStartSaysNothing)
{
    matchteams[0].playerCount = 5;
    begin();
    matchclock.totalTicks = 0;
    transcript = Transcript{};
    AEV_prematch();
    // Not even the crowd is started, so the whole transcript is empty and not just the
    // introduction.
    EXPECT_TRUE(transcript.lines.empty()) << transcript.text();
}

TEST_F(PrematchTest, CompetitionsChooseTheirOpeningAndFinalsTheirOccasion)
{
    matchsettings.matchtype = 4;
    matchsettings.compfamily = 3;
    matchsettings.cup = 3;
    matchsettings.stagevalue = 8;
    matchsettings.leg = 1;
    // Works from the match settings alone; the engine need not be started first.
    AEV_fillprematch();
    // The first index is the competition context, which the last check below confirms as 4 for
    // these settings.
    const OpeningLines& o = AEV_openings[4][2][1];
    EXPECT_EQ(aevresult.prematch[0], o.opening);
    EXPECT_EQ(aevresult.prematch[1], o.occasion);
    EXPECT_EQ(aevresult.prematch[6], o.occasion2);
    EXPECT_EQ(aevresult.prematch[7], o.followup);
    EXPECT_EQ(AEV_competitioncontext(), 4);
}

// A plain test without a fixture, since it only reads the tables. A line outside its range would
// call up a comment meant for something else.
TEST(ChoiceTables, EveryLineLiesInItsRange)
{
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    for (const TeamLines& l : AEV_teamlines) {
        for (int b = 0; b < 2; b++) {
            EXPECT_TRUE(in(l.first[b], 202, 266) || in(l.first[b], 934, 1009)) << l.first[b];
            EXPECT_TRUE(in(l.second[b], 202, 266) || in(l.second[b], 934, 1009)) << l.second[b];
        }
    }
    for (int16_t g : AEV_homegrounds)
        EXPECT_TRUE(in(g, 287, 399)) << g;
    // The title blocks are 21 lines apart: 1034 + 20 = 1054 is the last one before the block at
    // 1055, so a larger offset would run into the next trophy.
    for (uint8_t o : AEV_titleoffsets)
        EXPECT_LE(o, 20);
    for (const auto& row : AEV_shootoutlines) {
        for (int16_t l : row)
            EXPECT_TRUE(l == 0 || in(l, 803, 816)) << l;
    }
    for (const auto& context : AEV_openings) {
        for (const auto& stage : context) {
            for (const OpeningLines& o : stage) {
                EXPECT_TRUE(in(o.opening, 69, 135)) << o.opening;
                EXPECT_TRUE(o.occasion == -1 || in(o.occasion, 512, 546)) << o.occasion;
                EXPECT_TRUE(o.occasion2 == -1 || in(o.occasion2, 138, 152) || in(o.occasion2, 193, 201));
                EXPECT_TRUE(o.followup == -1 || in(o.followup, 446, 462) || in(o.followup, 490, 499));
                // The second occasion line and its follow-up come as a pair: either both are there
                // or both are -1.
                EXPECT_EQ(o.occasion2 == -1, o.followup == -1);
            }
        }
    }
}

} // namespace
