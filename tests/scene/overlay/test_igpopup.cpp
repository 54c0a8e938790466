// The popup message queue: what each match event queues, the chance rolls
// and the simulation draws they take, the queue's bounds and possession.
#include "popfixture.h"

using namespace poptest;

namespace {

constexpr int32_t SUMMARY = IGPOPUP_TYPE_SCORESUMMARY;

// ---- Goals ----

struct Scored {
    int team, place;
    bool own = false;
};
// One run of goals and the type its last message must have; the goals before it only build up the
// score.
struct GoalCase {
    const char* name;
    int32_t matchType;
    std::vector<Scored> goals;
    int32_t periodSeconds;      // of 300
    uint16_t seasonGoals;       // of team 0's player 9 and team 1's player 9
    bool specialGoal;           // the commentary's goal flag
    int32_t expected;           // the last message's type
};

int32_t goalFlag()
{
    // Stands in for the commentary's service and reports a special goal for every goal scored.
    return 1;
}

// The rows show which rule wins. A special goal beats a late equaliser. A season total of 5 (2
// before plus 3 now) beats a hat-trick in match types 4 and 5, while 3 + 3 = 6 does not count.
// Levelling late means more than 90 % of the period: 271 of 300 passes and 270 does not. Early on,
// coming back from 2-0 makes an equaliser, while from 0-2 the scorer's second goal is named.
const GoalCase GOALCASES[] = {
    {"first goal", 0, {{0, 9}}, 60, 0, false, IGPOPUP_TYPE_FIRSTGOAL},
    {"second goal", 0, {{0, 9}, {0, 9}}, 60, 0, false, IGPOPUP_TYPE_SECONDGOAL},
    {"third goal", 0, {{0, 9}, {0, 9}, {0, 9}}, 60, 0, false, IGPOPUP_TYPE_HATTRICKHERO},
    {"third goal, season total 5, league", 4, {{0, 9}, {0, 9}, {0, 9}}, 60, 2, false, IGPOPUP_TYPE_MILESTONE},
    {"third goal, season total 6, league", 4, {{0, 9}, {0, 9}, {0, 9}}, 60, 3, false, IGPOPUP_TYPE_HATTRICKHERO},
    {"first goal, season total 5, cup", 5, {{0, 9}}, 60, 4, false, IGPOPUP_TYPE_MILESTONE},
    {"2-0 to 2-2 early", 0, {{0, 9}, {0, 9}, {1, 9}, {1, 9}}, 60, 0, false, IGPOPUP_TYPE_EQUALIZER},
    {"0-2 to 2-2 early", 0, {{1, 9}, {1, 9}, {0, 9}, {0, 9}}, 60, 0, false, IGPOPUP_TYPE_SECONDGOAL},
    {"0-2 to 2-2 late", 0, {{1, 9}, {1, 9}, {0, 9}, {0, 9}}, 271, 0, false, IGPOPUP_TYPE_EQUALIZER},
    {"0-2 to 2-2 at 90 %", 0, {{1, 9}, {1, 9}, {0, 9}, {0, 9}}, 270, 0, false, IGPOPUP_TYPE_SECONDGOAL},
    {"1-0 to 1-1 early", 0, {{0, 9}, {1, 9}}, 60, 0, false, IGPOPUP_TYPE_FIRSTGOAL},
    {"own goal", 0, {{1, 4, true}}, 60, 0, false, IGPOPUP_TYPE_OWNGOAL},
    {"special goal", 0, {{0, 9}}, 60, 0, true, IGPOPUP_TYPE_SCORCHER},
    {"special goal levelling late", 0, {{1, 9}, {0, 8}}, 280, 0, true, IGPOPUP_TYPE_SCORCHER},
};

TEST_F(QueueTest, GoalsAreNamedByTheRulesInOrder)
{
    for (const GoalCase& c : GOALCASES) {
        SCOPED_TRACE(c.name);
        matchsettings.matchtype = c.matchType;
        matchclock.periodSeconds = c.periodSeconds;
        // Both teams' player 9 gets the total, so a row may let either of them score.
        season[0][9].count = season[1][9].count = c.seasonGoals;
        if (c.specialGoal)
            sceneservices.GoalCommentFlag = goalFlag;
        // A copy of the generator's state, from which drawsSince tells how many numbers were
        // taken. An extra draw here would shift all later results drawn from the same generator.
        RandomState before = rndmatch;
        for (const Scored& g : c.goals)
            goal(g.team, g.place, g.own);
        EXPECT_EQ(drawsSince(before), 0);   // goals take no chance roll
        // Each goal queues exactly one message, so several rules applying to one goal must not add
        // up.
        ASSERT_EQ(igpopupqueue.count, (int32_t)c.goals.size());
        EXPECT_EQ(queue().back().type, c.expected);
        again();
    }
}

TEST_F(QueueTest, AGoalCarriesTheScorersBlock)
{
    matchsettings.matchtype = 5;
    matchclock.matchSeconds = 150;          // half of a 5-minute half: 22:30 shown
    // 6 before the match and 1 now make the 7 expected in goalsTotal; match type 5 is one in which
    // season totals count.
    season[0][3].count = 6;
    season[0][3].yellow = 2;
    season[0][3].red = 1;
    snprintf(views[0][3].surname, sizeof views[0][3].surname, "Featherstonehaugh");
    // Booked before the goal, so that the goal's message counts it: 2 from the season plus 1. The
    // booking queues nothing yet, so the last message is still the goal's.
    book(0, 3, false);
    goal(0, 3);
    const IgPopupMessage m = queue().back();
    EXPECT_EQ(m.type, IGPOPUP_TYPE_FIRSTGOAL);
    EXPECT_STREQ(m.name, "Featherstonehau");
    EXPECT_EQ(m.team, 0);
    // 150 of 300 seconds is half of the 2700 displayed seconds in a half.
    EXPECT_EQ(m.time, 1350);
    EXPECT_EQ(m.goalsInMatch, 1);
    EXPECT_EQ(m.goalsTotal, 7);
    EXPECT_EQ(m.yellowCards, 3);                // booked now, plus the season's
    EXPECT_EQ(m.redCards, 1);
}

TEST_F(QueueTest, NamesKeepFifteenCharacters)
{
    // A surname that fills the view's field: the message keeps 15 and a NUL.
    memcpy(views[1][2].surname, "ABCDEFGHIJKLMNOPQ", 18);
    goal(1, 2);
    EXPECT_STREQ(queue().back().name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(queue().back().team, 1);
}

TEST_F(QueueTest, AGoalWithoutAScorerQueuesNothing)
{
    matchlog.score[0] = 1;
    matchstate.scorer = nullptr;
    fire(EVT_GOAL);
    // The lead is recorded even though no message could be made for the goal.
    EXPECT_EQ(igpopupqueue.count, 0);
    EXPECT_EQ(igpopupqueue.largestLead, 1);
}

// ---- Cards ----

TEST_F(QueueTest, ACardWaitsForTheRestartAndASecondBookingReplacesTheFirst)
{
    matchclock.matchSeconds = 100;
    book(0, 4, false);
    matchclock.matchSeconds = 120;
    book(1, 7, true);
    EXPECT_EQ(igpopupqueue.count, 0);
    matchstate.phase = PHASE_FREEKICK;
    matchstate.restartPhase = PHASE_FREEKICK;
    fire(EVT_REFTORESTART);
    std::vector<IgPopupMessage> q = queue();
    // The restart may also queue a statistic if its roll succeeds, so the size has a lower bound
    // only and the cards are counted separately. The card comes first.
    ASSERT_GE(q.size(), 1u);
    EXPECT_EQ(q[0].type, IGPOPUP_TYPE_CARDRED);
    EXPECT_STREQ(q[0].name, "Zorn07");
    EXPECT_EQ(q[0].team, 1);
    // 120 seconds at 9 displayed seconds each; the replaced booking at 100 would give 900.
    EXPECT_EQ(q[0].time, 1080);
    EXPECT_EQ(q[0].redCards, 1);
    int cards = 0;
    for (const IgPopupMessage& m : q)
        cards += m.type == IGPOPUP_TYPE_CARDRED || m.type == IGPOPUP_TYPE_CARDYELLOW;
    EXPECT_EQ(cards, 1);
    // Queued once: the next restart brings no card.
    clearQueue();
    fire(EVT_REFTORESTART);
    for (const IgPopupMessage& m : queue())
        EXPECT_NE(m.type, IGPOPUP_TYPE_CARDRED);
}

TEST_F(QueueTest, ACardIsQueuedEvenWhenTheRestartsRollFails)
{
    IGPOPUP_setFrequency(1, 0);
    // Picks a seed whose first draw fails a 1 % roll. With the restart's statistic ruled out, the
    // card must be the whole queue.
    seedWhere(1, [](const std::vector<int32_t>& d) { return d[0] % 100 >= 1; });
    matchstate.phase = PHASE_FREEKICK;
    book(0, 2, false);
    fire(EVT_REFTORESTART);
    EXPECT_EQ(types(), std::vector<int32_t>{IGPOPUP_TYPE_CARDYELLOW});
}

// ---- Full time ----

void playerOfTheMatch(int* team, int* slot)
{
    *team = 1;
    *slot = 12;
}

// A final score, how the period ended, and the message types expected in order.
struct FullTimeCase {
    const char* name;
    int score0, score1;
    bool fullTime;
    int32_t periodKind;
    bool potm;                  // the commentary names a player of the match
    std::vector<int32_t> expected;
    // The keeper expected in the clean sheet message, or null where the row expects none.
    const char* cleanSheetName;
};

// The summary comes first in all rows. A clean sheet goes to the winners' keeper, so 0-0 gives
// none although neither side conceded. A golden goal needs a winner at full time in extra time.
// The player of the match comes last and needs both full time and the commentary's service; half
// time gives the summary alone.
const FullTimeCase FULLTIME[] = {
    {"0-0", 0, 0, true, PERIOD_SECOND, true, {SUMMARY, IGPOPUP_TYPE_MANOFTHEMATCH}, nullptr},
    {"1-0, no commentary", 1, 0, true, PERIOD_SECOND, false, {SUMMARY, IGPOPUP_TYPE_CLEANSHEET}, "Abel00"},
    {"0-2", 0, 2, true, PERIOD_SECOND, true,
     {SUMMARY, IGPOPUP_TYPE_CLEANSHEET, IGPOPUP_TYPE_MANOFTHEMATCH}, "Zorn00"},
    {"half time", 1, 0, false, PERIOD_FIRST, true, {SUMMARY}, nullptr},
    {"golden goal", 1, 0, true, PERIOD_EXTRA, false,
     {SUMMARY, IGPOPUP_TYPE_GOLDENGOAL, IGPOPUP_TYPE_CLEANSHEET}, "Abel00"},
};

TEST_F(QueueTest, FullTimeGivesSummaryGoldenGoalCleanSheetAndPlayerOfTheMatch)
{
    for (const FullTimeCase& c : FULLTIME) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.score0; ++i)
            goal(0, 9);
        for (int i = 0; i < c.score1; ++i)
            goal(1, 9);
        // The goals were fired to set the score and queued messages of their own; these must go
        // before the period ends, or they would be compared too.
        clearQueue();
        if (c.potm)
            matchservices.AEV_playerofmatch = playerOfTheMatch;
        matchclock.periodKind = c.periodKind;
        matchclock.periodFlags = c.fullTime ? PERF_FULLTIME : 0;
        RandomState before = rndmatch;
        fire(EVT_PERIODEND);
        // Messages at a period's end are certain and take no roll.
        EXPECT_EQ(drawsSince(before), 0);
        EXPECT_EQ(types(), c.expected);
        for (const IgPopupMessage& m : queue()) {
            if (m.type == IGPOPUP_TYPE_CLEANSHEET) {
                EXPECT_STREQ(m.name, c.cleanSheetName);
            }
            if (m.type == IGPOPUP_TYPE_MANOFTHEMATCH) {
                // Team 1, slot 12, as the replacement service names him.
                EXPECT_STREQ(m.name, "Zorn12");
                EXPECT_EQ(m.team, 1);
            }
        }
        again();
    }
}

TEST_F(QueueTest, NoCleanSheetWithoutAKeeperOnThePitchOrHisRecord)
{
    // At 1-0 team 0 is due a clean sheet, so its absence below comes from the missing keeper or
    // record and not from the score.
    goal(0, 9);
    clearQueue();
    matchclock.periodFlags = PERF_FULLTIME;
    player(0, 0)->slot = 4;             // the keeper was sent off: nobody in his slot
    fire(EVT_PERIODEND);
    EXPECT_EQ(types(), std::vector<int32_t>{SUMMARY});
    clearQueue();
    player(0, 0)->slot = 0;
    // He is back in slot 0 but has no view.
    player(0, 0)->view = nullptr;
    fire(EVT_PERIODEND);
    EXPECT_EQ(types(), std::vector<int32_t>{SUMMARY});
}

TEST_F(QueueTest, AForfeitReplacesEveryPeriodEndMessage)
{
    // The event itself only marks the forfeit as pending; the message is queued when the period
    // ends.
    fire(EVT_FORFEIT);
    stat_forfeit(0);                    // 0-2
    matchclock.periodFlags = PERF_FULLTIME;
    fire(EVT_PERIODEND);
    // A second period end gives the same message again, which shows that the first one did not use
    // up the mark.
    fire(EVT_PERIODEND);
    std::vector<IgPopupMessage> q = queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].type, IGPOPUP_TYPE_FORFEIT);
    // The message carries the winning side: team 0 forfeited and the score became 0-2.
    EXPECT_EQ(q[0].team, 1);
    EXPECT_EQ(q[1].type, IGPOPUP_TYPE_FORFEIT);
}

// ---- Top scorer ----

struct TopScorerCase {
    const char* name;
    // Together with the options these decide whether this match closes a stage in which a top
    // scorer is named.
    int32_t matchType, stage, lastMatch, family;
    uint32_t options;
    int32_t leaderGoals;
    bool queued;
    const char* expectedName;
    int32_t expectedGoals;
};

// In the league rows both stage 8 and the last match are needed. Family 0 names him at stage 1
// with option 1 set, without the last match; family 3 needs the last match even with that option.
// A friendly gives none. The named player has 7 + 1 = 8 goals: level with a leader on 8 he takes
// the place, but a leader on 10 keeps it.
const TopScorerCase TOPSCORER[] = {
    {"league final, caught up", 4, 8, 1, 2, 0, 8, true, "Zorn02", 8},
    {"league final, leader ahead", 4, 8, 1, 2, 0, 10, true, "Leader", 10},
    {"league, not the final round", 4, 6, 1, 2, 0, 8, false, nullptr, 0},
    {"league final, not the last match", 4, 8, 0, 2, 0, 8, false, nullptr, 0},
    {"cup kind 0 closing its race", 5, 1, 0, 0, 1, 8, true, "Zorn02", 8},
    {"cup kind 3 final", 5, 8, 1, 3, 0, 8, true, "Zorn02", 8},
    {"cup kind 3 final, not the last match", 5, 8, 0, 3, 1, 8, false, nullptr, 0},
    {"friendly", 0, 8, 1, 2, 1, 8, false, nullptr, 0},
};

TEST_F(QueueTest, TheTopScorerIsNamedWhenTheMatchClosesAStage)
{
    for (const TopScorerCase& c : TOPSCORER) {
        SCOPED_TRACE(c.name);
        matchsettings.matchtype = c.matchType;
        matchsettings.stagevalue = c.stage;
        matchsettings.lastmatch = c.lastMatch;
        matchsettings.compfamily = c.family;
        matchsettings.compoptions = c.options;
        // The leader from outside this match: his goals, name, club and the number 44, which comes
        // back as the message's team when he stays ahead.
        leadingscorer = LeadingScorer{c.leaderGoals, "Leader", "Elsewhere Town", 44};
        season[1][2].count = 7;
        // With both on 8 the later one found is kept, so the order in which the teams are searched
        // decides the name.
        season[0][5].count = 8;          // ties with him, but team 1 comes later
        goal(1, 2);
        clearQueue();
        matchclock.periodFlags = PERF_FULLTIME;
        fire(EVT_PERIODEND);
        std::vector<IgPopupMessage> q = queue();
        bool found = false;
        for (const IgPopupMessage& m : q)
            if (m.type == IGPOPUP_TYPE_TOPSCORER) {
                found = true;
                EXPECT_STREQ(m.name, c.expectedName);
                EXPECT_EQ(m.goalsInMatch, c.expectedGoals);
                EXPECT_EQ(m.goalsTotal, c.expectedGoals);
                // The players of team 1 are named "Zorn" and a number, so a Z tells this match's
                // scorer from the outside leader. The null check covers rows that expect no
                // message, where one queued by mistake should fail the test and not crash it.
                bool ours = c.expectedName && c.expectedName[0] == 'Z';
                EXPECT_STREQ(reinterpret_cast<const char*>(m.extra), ours ? "Vale Rovers" : "Elsewhere Town");
                EXPECT_EQ(m.team, ours ? 1 : 44);
            }
        EXPECT_EQ(found, c.queued);
        again();
    }
}

TEST_F(QueueTest, NoTopScorerWhenNobodyHasScored)
{
    // Stage, match type and last match would all allow the message, so only the lack of goals
    // holds it back. At 0-0 there is no clean sheet either.
    matchsettings.matchtype = 4;
    matchsettings.stagevalue = 8;
    matchsettings.lastmatch = 1;
    matchclock.periodFlags = PERF_FULLTIME;
    fire(EVT_PERIODEND);
    EXPECT_EQ(types(), std::vector<int32_t>{SUMMARY});
}

// ---- Popups off, training, shoot-out ----

TEST_F(QueueTest, WithPopupsOffOrInTrainingNothingIsQueued)
{
    const int events[] = {EVT_PERIODSTART, EVT_GOAL, EVT_FOULCARD, EVT_OFFSIDE, EVT_SUBSTART, EVT_SUBCHANGED,
                          EVT_WOODWORK, EVT_KEEPERSAVE, EVT_REFTORESTART, EVT_PLAYERDOWN, 35,
                          EVT_NEXTSHOOTOUTKICK, EVT_FORFEIT, EVT_PERIODEND};
    for (int training = 0; training < 2; ++training) {
        SCOPED_TRACE(training ? "training" : "popups off");
        if (training) {
            // The percentages are turned up again, so in the second pass training alone must keep
            // the queue empty.
            IGPOPUP_setFrequency(85, 85);
            matchsettings.matchtype = MATCHTYPE_TRAINING;
        } else {
            IGPOPUP_setFrequency(0, 0);
        }
        // One player stands in for all three roles, so no event can stay silent merely because its
        // player is missing. Full time and the later half of the period are set for the same
        // reason.
        matchstate.subPlayer = foulrecord.offender = foulrecord.injured = player(0, 3);
        matchclock.periodFlags = PERF_FULLTIME;
        matchclock.periodSeconds = 200;
        RandomState before = rndmatch;
        goal(0, 9);
        for (int id : events)
            fire(id);
        EXPECT_EQ(igpopupqueue.count, 0);
        // The rolls must be skipped as well, not merely ignored, or turning popups off would
        // change the random numbers the match gets.
        EXPECT_EQ(drawsSince(before), 0);
    }
}

TEST_F(QueueTest, InAShootoutOnlyShootoutScoresAreQueued)
{
    // At 100 % no roll can fail, so whatever is missing from the queue was held back by the
    // shoot-out itself.
    IGPOPUP_setFrequency(100, 100);
    matchclock.periodKind = PERIOD_SHOOTOUT;
    matchstate.phase = PHASE_SHOOTOUT;
    matchstate.restartPhase = PHASE_SHOOTOUT;
    matchclock.periodSeconds = 200;
    fire(EVT_NEXTSHOOTOUTKICK);
    goal(0, 9);
    fire(EVT_WOODWORK);
    fire(EVT_KEEPERSAVE);
    fire(EVT_REFTORESTART);
    fire(EVT_NEXTSHOOTOUTKICK);
    goal(1, 9);
    // Two next-kick events and two goals make the four; the woodwork, the save and the restart add
    // nothing.
    EXPECT_EQ(types(), std::vector<int32_t>(4, IGPOPUP_TYPE_SHOOTOUTSCORE));
}

// ---- Shots and restarts ----

TEST_F(QueueTest, TwoShotsWithinTwentySecondsGiveAtMostOneShotsMessage)
{
    IGPOPUP_setFrequency(100, 100);
    matchclock.totalTicks = 1000;
    RandomState before = rndmatch;
    fire(EVT_KEEPERSAVE);
    // A roll takes its draw even at 100 %.
    EXPECT_EQ(drawsSince(before), 1);
    EXPECT_EQ(types(), std::vector<int32_t>{IGPOPUP_TYPE_SHOTSONTARGET});
    fire(EVT_WOODWORK);                      // one is queued already
    clearQueue();
    // Twenty seconds are 1200 ticks at 60 a second, counted from the message queued at tick 1000:
    // 1199 later is still inside the gap, 1200 is outside it.
    matchclock.totalTicks = 1000 + 1199;
    before = rndmatch;
    fire(EVT_WOODWORK);                      // still inside the gap: no roll either
    EXPECT_EQ(drawsSince(before), 0);
    EXPECT_EQ(igpopupqueue.count, 0);
    matchclock.totalTicks = 1000 + 1200;
    fire(EVT_WOODWORK);
    EXPECT_EQ(types(), std::vector<int32_t>{IGPOPUP_TYPE_SHOTSONTARGET});
}

TEST_F(QueueTest, ShotsWaitWhileASubstitutionIsQueued)
{
    IGPOPUP_setFrequency(100, 100);
    matchstate.subPlayer = player(1, 8);
    fire(EVT_SUBSTART);
    RandomState before = rndmatch;
    fire(EVT_KEEPERSAVE);
    fire(EVT_REFTORESTART);
    // The queued substitution is looked at before any roll, so neither the save nor the restart
    // takes a number.
    EXPECT_EQ(drawsSince(before), 0);
    ASSERT_EQ(igpopupqueue.count, 1);
    EXPECT_EQ(queue()[0].type, IGPOPUP_TYPE_SUBOFF);
    EXPECT_STREQ(queue()[0].name, "Zorn08");
    EXPECT_EQ(queue()[0].team, 1);
}

// A shot whose roll failed in open play, then a restart.
struct RecentShotCase {
    const char* name;
    // Counted from the failed shot; the time allowed is 8 seconds, 480 ticks.
    int32_t ticksLater;
    bool lowBitsZero;           // the extra draw's two low bits
    int32_t expected;
    // One draw for the restart's own roll, and a second while the shot is still recent.
    int draws;
};

// At 400 ticks the shot is recent and a second draw chooses: low bits of zero, one in four, fall
// back to the summary. At 481 it has just run out, so no second draw is taken.
const RecentShotCase RECENT[] = {
    {"within 8 s, three in four", 400, false, IGPOPUP_TYPE_SHOTSONTARGET, 2},
    {"within 8 s, the fourth", 400, true, SUMMARY, 2},
    {"after 8 s", 481, false, SUMMARY, 1},
};

TEST_F(QueueTest, AFailedShotRollMakesTheNextRestartAShotsMessageThreeTimesInFour)
{
    for (const RecentShotCase& c : RECENT) {
        SCOPED_TRACE(c.name);
        IGPOPUP_setFrequency(100, 0);        // open play never, restarts always
        matchclock.totalTicks = 5000;
        // In the second half of a period a restart may take a draw for possession; staying in the
        // first half leaves the shot's draw as the second one.
        matchclock.periodSeconds = 10;       // first half of the period
        fire(EVT_WOODWORK);
        // 5000 + 480. It is set because the roll failed, as no message was queued for the shot.
        EXPECT_EQ(igpopupqueue.recentShotUntil, 5480u);
        matchclock.totalTicks = 5000 + c.ticksLater;
        matchstate.phase = PHASE_THROWIN;
        matchstate.restartPhase = PHASE_THROWIN;
        // Must come after the shot, whose failed roll takes a number too. d[0] is then the
        // restart's roll and d[1] the choice between shots and summary.
        seedWhere(2, [&](const std::vector<int32_t>& d) { return ((d[1] & 3) == 0) == c.lowBitsZero; });
        RandomState before = rndmatch;
        fire(EVT_REFTORESTART);
        EXPECT_EQ(drawsSince(before), c.draws);
        EXPECT_EQ(types(), std::vector<int32_t>{c.expected});
        again();
    }
}

// A restart, its moment in the 300 second period, and what it should queue and draw.
struct RestartCase {
    const char* name;
    int32_t restartPhase, periodSeconds;
    bool possessionDraw;        // the last draw's low bits are 3
    std::vector<int32_t> expected;
    int draws;
};

// The period's second half starts at 150: there a throw-in or goal kick takes a second draw, and
// low bits of 3 give possession instead of the summary; at 149 there is no such draw. Kick-offs
// and corners take just the roll. A kick-off at second 0 rolls but queues nothing.
const RestartCase RESTARTS[] = {
    {"kick-off at the start", PHASE_KICKOFF, 0, false, {}, 1},
    {"kick-off after a goal", PHASE_KICKOFF, 200, false, {SUMMARY}, 1},
    {"first half", PHASE_THROWIN, 149, true, {SUMMARY}, 1},
    {"second half, three in four", PHASE_GOALKICK, 150, false, {SUMMARY}, 2},
    {"second half, the fourth", PHASE_GOALKICK, 150, true, {IGPOPUP_TYPE_POSSESSION}, 2},
    {"corner", PHASE_CORNER, 10, false, {IGPOPUP_TYPE_CORNERSWON}, 1},
};

TEST_F(QueueTest, RestartsQueueStatistics)
{
    for (const RestartCase& c : RESTARTS) {
        SCOPED_TRACE(c.name);
        IGPOPUP_setFrequency(100, 0);
        matchstate.phase = c.restartPhase;
        matchstate.restartPhase = c.restartPhase;
        matchclock.periodSeconds = c.periodSeconds;
        // The condition is on the second draw; in rows that take one draw it merely picks some
        // seed.
        seedWhere(2, [&](const std::vector<int32_t>& d) { return ((d[1] & 3) == 3) == c.possessionDraw; });
        RandomState before = rndmatch;
        fire(EVT_REFTORESTART);
        EXPECT_EQ(drawsSince(before), c.draws);
        EXPECT_EQ(types(), c.expected);
        again();
    }
}

TEST_F(QueueTest, CornersAlternateWithTheOtherStatistics)
{
    IGPOPUP_setFrequency(100, 0);
    matchstate.phase = matchstate.restartPhase = PHASE_CORNER;
    // Early in the period, so possession cannot take a turn between the corners and the summaries.
    matchclock.periodSeconds = 10;
    for (int i = 0; i < 4; ++i)
        fire(EVT_REFTORESTART);
    EXPECT_EQ(types(), (std::vector<int32_t>{IGPOPUP_TYPE_CORNERSWON, SUMMARY, IGPOPUP_TYPE_CORNERSWON, SUMMARY}));
}

TEST_F(QueueTest, TheRollUsesTheOpenPlayPercentageInOpenPlay)
{
    IGPOPUP_setFrequency(0, 100);
    matchstate.phase = PHASE_OPENPLAY;
    // The same event is fired twice and only the phase differs: open play uses the second
    // percentage, 100, and the throw-in uses the first, 0, so the queue does not grow.
    fire(35);
    EXPECT_EQ(types(), std::vector<int32_t>{SUMMARY});
    matchstate.phase = PHASE_THROWIN;
    fire(35);
    EXPECT_EQ(types(), std::vector<int32_t>{SUMMARY});
}

// ---- The other events ----

TEST_F(QueueTest, PeriodStartsSubstitutionsInjuriesAndOffsides)
{
    matchsettings.matchtype = 4;
    matchsettings.stagevalue = 1;
    fire(EVT_PERIODSTART);
    // The first period opens with the league's data followed by the match's; a later period opens
    // with a summary, as the next lines check.
    EXPECT_EQ(types(), (std::vector<int32_t>{IGPOPUP_TYPE_LEAGUEDATA, IGPOPUP_TYPE_MATCHDATA}));
    clearQueue();
    matchclock.periodIndex = 1;
    fire(EVT_PERIODSTART);
    EXPECT_EQ(types(), std::vector<int32_t>{SUMMARY});
    clearQueue();

    matchclock.periodIndex = 0;
    matchclock.matchSeconds = 240;                    // 36:00 shown
    matchstate.subPlayer = player(0, 6);
    fire(EVT_SUBCHANGED);
    foulrecord.injured = player(1, 3);
    fire(EVT_PLAYERDOWN);
    foulrecord.offender = player(0, 10);
    // Set by hand, since the message reports the total in the player's ratings and the event
    // carries no number.
    player(0, 10)->ratings->offsides = 3;
    fire(EVT_OFFSIDE);
    std::vector<IgPopupMessage> q = queue();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].type, IGPOPUP_TYPE_SUBON);
    EXPECT_STREQ(q[0].name, "Abel06");
    EXPECT_EQ(q[0].time, 2160);
    EXPECT_EQ(q[1].type, IGPOPUP_TYPE_INJURY);
    EXPECT_STREQ(q[1].name, "Zorn03");
    EXPECT_EQ(q[1].team, 1);
    EXPECT_EQ(q[2].type, IGPOPUP_TYPE_OFFSIDE);
    uint32_t offsides;
    // The bytes of extra are used differently by type: a number here, a club's name for the top
    // scorer. Copying them out avoids reading an integer through a byte array that may not be
    // aligned for it.
    memcpy(&offsides, q[2].extra, 4);
    EXPECT_EQ(offsides, 3u);

    clearQueue();
    // In a match that is nothing but a shoot-out, neither the start nor the end of a period queues
    // anything.
    matchsettings.matchtype = MATCHTYPE_SHOOTOUT;
    fire(EVT_PERIODSTART);
    fire(EVT_PERIODEND);
    EXPECT_EQ(igpopupqueue.count, 0);
}

struct TimeCase {
    int32_t matchType, halfLength, periodIndex, seconds, expected;
};

TEST_F(QueueTest, DisplayedTimeIsFortyFiveMinutesAHalfStoppedAtThePeriodsEnd)
{
    // With a 5 minute half one second shows as 9: 150 gives 1350, and 330 stops at 2700. In the
    // second period 450 is 150 past the first, so 2700 + 1350 = 4050, and 700 stops at 5400. A 45
    // minute half shows real seconds, and match type 6 does so without the stop. A half length of
    // 0 counts as one minute, so 10 gives 450.
    const TimeCase cases[] = {
        {0, 5, 0, 150, 1350},   {0, 5, 0, 330, 2700},  {0, 5, 1, 450, 4050}, {0, 5, 1, 700, 5400},
        {0, 45, 0, 1234, 1234}, {6, 5, 0, 330, 330},   {0, 0, 0, 10, 450},
    };
    for (const TimeCase& c : cases) {
        matchsettings.matchtype = c.matchType;
        matchsettings.halflength = c.halfLength;
        matchclock.periodIndex = c.periodIndex;
        matchclock.periodLength = c.halfLength ? 60 * c.halfLength : 300;
        // The second period's time starts where the first one's length ends, so the schedule has
        // to agree with the clock.
        periodschedule[0].length = matchclock.periodLength;
        EXPECT_EQ(IGPOPUP_displayTime(c.seconds), c.expected) << c.seconds;
    }
}

// ---- The queue itself ----

TEST_F(QueueTest, TheTwentySixthMessageIsDroppedAndPoppingAnEmptyQueueDoesNothing)
{
    // One more than the queue holds; the last is dropped without pushing out an earlier one or
    // writing past the slots.
    for (int i = 0; i < IGPOPUP_SLOTS + 1; ++i)
        fire(EVT_NEXTSHOOTOUTKICK);
    EXPECT_EQ(igpopupqueue.count, IGPOPUP_SLOTS);
    // Three pops too many: the count must stop at zero, or the next message would be stored before
    // the first slot.
    for (int i = 0; i < IGPOPUP_SLOTS + 3; ++i)
        IGPOPUP_pop();
    EXPECT_EQ(igpopupqueue.count, 0);
    EXPECT_EQ(IGPOPUP_current(), nullptr);
    EXPECT_EQ(IGPOPUP_peekNext(), nullptr);
    // After the extra pops a new message must again land in slot 0, which is where the current
    // message is read from.
    fire(EVT_FORFEIT);
    matchlog.score[0] = 2;
    fire(EVT_PERIODEND);
    ASSERT_NE(IGPOPUP_current(), nullptr);
    EXPECT_EQ(IGPOPUP_current(), &igpopupqueue.messages[0]);
    EXPECT_EQ(IGPOPUP_current()->type, IGPOPUP_TYPE_FORFEIT);
    EXPECT_EQ(IGPOPUP_current()->team, 0);
}

TEST_F(QueueTest, PopMovesTheOthersUp)
{
    put(IGPOPUP_TYPE_SUBOFF, "First");
    put(IGPOPUP_TYPE_SUBON, "Second");
    put(IGPOPUP_TYPE_INJURY, "Third");
    EXPECT_STREQ(IGPOPUP_peekNext()->name, "Second");
    IGPOPUP_pop();
    EXPECT_STREQ(IGPOPUP_current()->name, "Second");
    EXPECT_STREQ(IGPOPUP_peekNext()->name, "Third");
    IGPOPUP_pop();
    // One message is left: it is the current one, and nothing follows it.
    EXPECT_EQ(IGPOPUP_peekNext(), nullptr);
}

TEST_F(QueueTest, OpenCloseAndResetHookAndUnhookTheEvents)
{
    // The ids of the events the queue listens to while open; the foul whistle has a listener of
    // its own, checked separately.
    const int hooked[] = {1, 10, 35, 2, 6, 8, 27, 13, 14, 17, 18, 9, 20, 41};
    for (int id : hooked)
        EXPECT_TRUE(evt_haslistener(id, IGPOPUP_onMatchEvent)) << id;
    EXPECT_TRUE(evt_haslistener(EVT_FOULWHISTLE, IGPOPUP_onFoul));
    IGPOPUP_open(0);                                 // held: nothing changes
    EXPECT_EQ(igpopupqueue.chancePercent, 85);

    // Values outside 0 to 100 are brought to the nearer end; the first is for restarts and the
    // second for open play.
    IGPOPUP_setFrequency(150, -4);
    EXPECT_EQ(igpopupqueue.chancePercent, 100);
    EXPECT_EQ(igpopupqueue.openPlayChancePercent, 0);
    IGPOPUP_setFrequency(-1, 101);
    EXPECT_EQ(igpopupqueue.chancePercent, 0);
    EXPECT_EQ(igpopupqueue.openPlayChancePercent, 100);

    // Leaves both kinds of state to clear: the pending forfeit and a queued message.
    fire(EVT_FORFEIT);
    fire(EVT_NEXTSHOOTOUTKICK);
    IGPOPUP_reset();                                 // emptied; the percentages stay
    EXPECT_EQ(igpopupqueue.count, 0);
    EXPECT_EQ(igpopupqueue.flags & IGPOPUP_FORFEITPENDING, 0u);
    EXPECT_EQ(igpopupqueue.openPlayChancePercent, 100);

    IGPOPUP_close();
    for (int id : hooked)
        EXPECT_FALSE(evt_haslistener(id, IGPOPUP_onMatchEvent)) << id;
    // Closing takes away the message listener but leaves the foul listener in place, so the next
    // match must not add it again.
    EXPECT_TRUE(evt_haslistener(EVT_FOULWHISTLE, IGPOPUP_onFoul));
    fire(EVT_NEXTSHOOTOUTKICK);
    EXPECT_EQ(IGPOPUP_current(), nullptr);

    IGPOPUP_startMatch(0, nullptr);                  // a second match: one foul listener
    int fouls = 0;
    for (EvtListener l : evtlisteners[EVT_FOULWHISTLE])
        fouls += l == IGPOPUP_onFoul;
    EXPECT_EQ(fouls, 1);
    // Starting a match sets the percentages anew, unlike a reset: 50 and 0 replace the 0 and 100
    // left from above.
    EXPECT_EQ(igpopupqueue.chancePercent, 50);
    EXPECT_EQ(igpopupqueue.openPlayChancePercent, 0);
}

// Holds -1 until the hook is called, so a test can tell no call from a call with a controller's
// index.
int32_t hookedController = -1;
void foulHook(int32_t controller)
{
    hookedController = controller;
}

// The hook needs a barred offender with a controller, and a team whose player count less two is
// below its human count.
TEST_F(QueueTest, TheFoulHookHearsOfFoulsByBarredPlayersWithAController)
{
    IGPOPUP_close();
    IGPOPUP_startMatch(0, foulHook);
    PlayerRecord* p = player(1, 5);
    p->controller = &controllers[3];
    controllers[3].index = 3;
    matchteams[1].playerCount = 9;
    // 9 - 2 = 7 is below 8, so this condition holds from the start and the first whistle fails
    // only because the player is not barred.
    matchteams[1].humanCount = 8;
    foulrecord.offender = p;
    hookedController = -1;
    fire(EVT_FOULWHISTLE);
    EXPECT_EQ(hookedController, -1);                  // not barred
    p->ratings->status |= RATE_BARRED;
    fire(EVT_FOULWHISTLE);
    EXPECT_EQ(hookedController, 3);
    hookedController = -1;
    matchteams[1].humanCount = 7;                     // 9 - 2 is not below 7
    fire(EVT_FOULWHISTLE);
    EXPECT_EQ(hookedController, -1);
}

// ---- Possession ----

struct PossessionCase {
    const char* name;
    int32_t halfLength;
    std::vector<std::tuple<int, int, int32_t, int32_t>> ticks;   // team, slot, normal, extra
    int32_t expected0, expected1;
};

// Shares are rounded down per player, and the missing points go to the player with the lowest
// slot. In "thirds" that is slot 2 of team 1, giving 33 + 1 = 34; with slot 2 in both teams, team
// 0 gets it, giving 66 + 1 = 67. Extra time weighs the same as normal time: 1200 against 400 ticks
// is 75 to 25. Without ticks or a half length both shares are 0.
const PossessionCase POSSESSION[] = {
    {"nobody on the ball", 5, {}, 0, 0},
    {"one player", 5, {{1, 4, 600, 0}}, 0, 100},
    {"equal", 5, {{0, 4, 600, 0}, {1, 4, 600, 0}}, 50, 50},
    // 60 displayed minutes each: 33 % each, the rest to slot 2's team.
    {"thirds", 5, {{1, 2, 400, 0}, {0, 3, 400, 0}, {0, 9, 400, 0}}, 66, 34},
    {"equal index: team 0 first", 5, {{1, 2, 400, 0}, {0, 2, 400, 0}, {0, 9, 400, 0}}, 67, 33},
    {"extra time counts", 5, {{0, 1, 0, 1200}, {1, 1, 400, 0}}, 75, 25},
    {"no half length", 0, {{0, 1, 600, 0}}, 0, 0},
};

TEST_F(QueueTest, PossessionSumsToAHundredWithTheRestToTheLowestSquadIndex)
{
    for (const PossessionCase& c : POSSESSION) {
        SCOPED_TRACE(c.name);
        matchsettings.halflength = c.halfLength;
        for (const auto& [team, slot, normal, extra] : c.ticks) {
            stat_ratings(team, slot)->possessionTicks = normal;
            stat_ratings(team, slot)->possessionTicksExtra = extra;
        }
        int32_t a = -1, b = -1;
        IGPOPUP_getPossession(&a, &b);
        EXPECT_EQ(a, c.expected0);
        EXPECT_EQ(b, c.expected1);
        // Both shares are 0 when there is nothing to divide; otherwise no point may be lost to
        // rounding.
        if (a || b) {
            EXPECT_EQ(a + b, 100);
        }
        // With one of the two results missing the call writes nothing, not even the one it was
        // given.
        int32_t untouched = -7;
        IGPOPUP_getPossession(&untouched, nullptr);
        EXPECT_EQ(untouched, -7);
        again();
    }
}

} // namespace
