// Advancing: simulated results and statistics, tables and tie-breaks,
// results grids, user fixtures, outcome codes and replays.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tournfixture.h"

using namespace tourntest;

namespace {

// Adds to TournTest one way of moving rec forward; the tests below either step a competition with
// it or write fixtures into the record by hand.
struct Play : TournTest {
    // Advances until the current fixture is an unplayed user fixture.
    Fixture* touserfixture(Competition* r)
    {
        // The bound turns a competition that neither finishes nor reaches the user into a null
        // result instead of an endless loop.
        for (int guard = 0; guard < 1000; guard++) {
            TOURN_advance(r);
            // An advance does nothing while waiting is set, so the flag is cleared here to let the
            // next pass go on. A test that wants to see the wait must run its own loop.
            if (r->waiting)
                r->waiting = 0;
            // The fixture is looked at before the finished flag, and only an unplayed one counts,
            // so a user match already settled is passed over.
            Fixture* f = TOURN_getCurrentFixture(r);
            if (f && FIX_user(*f) && !FIX_played(*f))
                return f;
            if (r->finished)
                return nullptr;
        }
        // Null stands both for a finished competition and for running out of steps; callers assert
        // on it before using the pointer.
        return nullptr;
    }
};

TableRow row(uint16_t team, int points, int gf, int ga)
{
    // Columns not passed in, such as wins and headToHead, start at zero, so rows built here differ
    // only in the four values given.
    TableRow r{};
    r.team = team;
    r.points = (int16_t)points;
    r.goalsFor = (uint16_t)gf;
    r.goalsAgainst = (uint16_t)ga;
    return r;
}

} // namespace

TEST(TournResult, Thresholds)
{
    // Columns are home class, away class, user flag and the two expected limits. The home side
    // gets some leeway: 10 v 12 still has the even limits 50 and 70, while 10 v 13 and 12 v 10
    // both drop to 20 and 35. With the user flag set, both rows give 40 and 60 whatever the
    // classes.
    struct Case {
        int home, away, user, draw, upper;
    } cases[] = {{20, 1, 0, 20, 35},  {10, 12, 0, 50, 70}, {12, 10, 0, 20, 35}, {10, 13, 0, 20, 35},
                 {10, 10, 0, 50, 70}, {5, 15, 1, 40, 60},  {20, 1, 1, 40, 60}};
    for (const Case& c : cases) {
        int d, u;
        TOURN_resultThresholds(c.home, c.away, c.user, &d, &u);
        EXPECT_EQ(d, c.draw) << c.home << " v " << c.away;
        EXPECT_EQ(u, c.upper) << c.home << " v " << c.away;
    }
}

TEST(TournResult, OutcomeByTheRoll)
{
    // With (20, 35): draws below 20, the lower class strictly between, the
    // higher class at 20 and from 35.
    struct Case {
        // Outcome 0 is a draw, 1 a win for the lower class, 2 a win for the higher. With last set,
        // rolls that would have been draws are shared out: 5 goes to the lower class and 15 to the
        // higher, while 25 gives 1 as before.
        int r, last, outcome;
    } cases[] = {{0, 0, 0},  {19, 0, 0},  {20, 0, 2}, {21, 0, 1}, {34, 0, 1},
                 {35, 0, 2}, {99, 0, 2},  {5, 1, 1},  {15, 1, 2}, {25, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(TOURN_resultOutcome(c.r, 20, 35, c.last), c.outcome) << "r " << c.r << " last " << c.last;
}

TEST(TournResult, ScoresFromTheSecondWord)
{
    // Many rows sit on either side of a limit: 4095 gives 1 and 3, but 4096 gives 0 and 1. The
    // winning score is above the losing one in each row, so a decided match can't come out level.
    struct Case {
        uint32_t g;
        int losing, winning;
    } cases[] = {{768, 0, 3},    {769, 1, 4},    {1024, 0, 2},  {4095, 1, 3},  {4096, 0, 1},
                 {40960, 0, 1},  {40961, 2, 3},  {40962, 0, 1}, {61440, 0, 1}, {61439, 2, 3},
                 {61441, 3, 4},  {65535, 3, 4},  {61442, 1, 2}};
    for (const Case& c : cases) {
        int s, w;
        TOURN_scoresFromWord(c.g, &s, &w);
        EXPECT_EQ(s, c.losing) << c.g;
        EXPECT_EQ(w, c.winning) << c.g;
    }
}

// Works out the expected score from a copy of the generator, using the three functions tested
// above, then checks that TOURN_simulateResult reaches the same score.
TEST_F(Play, SimulatedResultsFollowTheTwoWords)
{
    clubs();
    // The winner of a roll strictly between the limits is the lower class;
    // with equal classes the home side counts as the lower.
    struct Case {
        // lower names the team that should win on outcome 1; it is given by hand so that the
        // equal-class rule is checked from both sides.
        uint16_t home, away, lower;
    } cases[] = {
        {9, 3, 3},     // class 20 at home, class 1 away
        {3, 9, 3},
        {2, 22, 2},    // both of class 15
        {22, 2, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.home) + " v " + std::to_string(c.away));
        ASSERT_EQ(create(0, {c.home, c.away}), 1);
        CompetitionGroup& g = group(0);
        g.teams[0] = c.home;
        g.teams[1] = c.away;
        // With five fixtures in the group, fixture 0 is not the last one, so draws stay possible.
        // This matches the 0 passed as last to TOURN_resultOutcome below.
        g.fixtureCount = 5;
        Fixture& f = body().fixtures[0];
        f.home = c.home;
        f.away = c.away;
        body().currentFixture = 0;
        body().currentGroup = 0;
        // No user teams, to agree with the user flag of 0 given to TOURN_resultThresholds.
        body().userCount = 0;
        int draw, upper;
        TOURN_resultThresholds(TOURN_strengthClass(c.home), TOURN_strengthClass(c.away), 0, &draw, &upper);
        std::map<int, int> seen;
        for (uint32_t seed = 1; seed < 400; seed++) {
            for (int i = 0; i < 6; i++)
                rec->rng[i] = seed * 31 + (uint32_t)i;
            // Drawing from a copy leaves the state of rec untouched, so the simulation starts from
            // the same words.
            Competition copy = *rec;
            // The order of the draws matters: the first word, modulo 100, is the roll, and the
            // second gives the scores.
            int r = (int)(TOURN_random(&copy) % 100);
            int s, w;
            TOURN_scoresFromWord(TOURN_random(&copy), &s, &w);
            TOURN_simulateResult(rec.get(), &f);
            int outcome = TOURN_resultOutcome(r, draw, upper, 0);
            seen[outcome]++;
            // A draw takes the losing score for both sides; the winning score is not used.
            if (outcome == 0) {
                EXPECT_EQ(f.homeGoals, s);
                EXPECT_EQ(f.awayGoals, s);
                continue;
            }
            // Outcome 1 goes to the lower class, otherwise the other team wins. For 9 v 3 with 3
            // the lower, outcome 2 gives team 9.
            const uint16_t winner = outcome == 1 ? c.lower : c.lower == c.home ? c.away : c.home;
            EXPECT_EQ(winner == c.home ? f.homeGoals : f.awayGoals, w) << "outcome " << outcome;
            EXPECT_EQ(winner == c.home ? f.awayGoals : f.homeGoals, s) << "outcome " << outcome;
        }
        // Guards against an empty check: if the seeds gave no draws, for instance, the branch
        // above would never have been tested.
        EXPECT_EQ(seen.size(), 3u) << "all three outcomes came up";
    }
}

TEST_F(Play, AGroupsLastFixtureIsNeverDrawn)
{
    clubs();
    // One seed could miss a draw by luck, so the whole competition is made and played again for 40
    // of them.
    for (uint32_t seed = 1; seed <= 40; seed++) {
        TOURN_setChosenTeam(5);
        ASSERT_EQ(create(20, {5}, seed), 1);
        // This competition has a single fixture, which is therefore the last of its group and must
        // produce a winner.
        ASSERT_EQ(playout(rec.get()), 1);
        const Fixture& f = body().fixtures[0];
        EXPECT_NE(f.homeGoals, f.awayGoals) << "seed " << seed;
        EXPECT_EQ(TOURN_getWinner(rec.get(), 0), f.homeGoals > f.awayGoals ? f.home : f.away);
    }
}

TEST_F(Play, TablesCountResults)
{
    CompetitionGroup g{};
    g.teamCount = 2;
    g.winPoints = 3;
    g.drawPoints = 1;
    // A negative value for a defeat shows that points can go below zero: the defeat gives -1 and
    // the later draw brings the row back to 0.
    g.lossPoints = -1;
    g.table[0].team = 1;
    g.table[1].team = 2;
    Fixture f{};
    f.home = 1;
    f.away = 2;
    f.homeGoals = 0;
    f.awayGoals = 2;
    TOURN_updateTable(&g, &f);
    // These references stay on rows 0 and 1 through the later calls, so the checks rely on
    // TOURN_updateTable leaving the rows where they are.
    const TableRow& h = g.table[0];
    const TableRow& a = g.table[1];
    EXPECT_EQ(a.won, 1);
    EXPECT_EQ(a.wonAway, 1);
    EXPECT_EQ(a.points, 3);
    EXPECT_EQ(h.lost, 1);
    EXPECT_EQ(h.points, -1) << "points are signed";
    EXPECT_EQ(a.awayGoals, 2);
    EXPECT_EQ(h.goalsAgainst, 2);
    f.homeGoals = 1;
    f.awayGoals = 1;
    TOURN_updateTable(&g, &f);
    EXPECT_EQ(h.drawn, 1);
    EXPECT_EQ(h.points, 0);
    EXPECT_EQ(h.homeGoals, 1);
    EXPECT_EQ(h.played, 2);
    f.home = 7;   // a team not in the table counts nothing
    TOURN_updateTable(&g, &f);
    EXPECT_EQ(h.played, 2);
    // Team 2 is still credited with its side of that match, its third, though its opponent has no
    // row.
    EXPECT_EQ(a.played, 3);
}

// Builds a small table and its results by hand, so that each tie-break can be tried without
// playing a competition.
struct TieBreak : Play {
    // Group 0 of four teams, 1/2/3 level on points, difference and goals.
    void level(std::vector<uint8_t> codes)
    {
        CompetitionGroup& g = group(0);
        // These tests call no create, so the link from the body back to its record is set here.
        body().owner = rec.get();
        g.teamCount = 4;
        g.tieBreakCount = (uint8_t)codes.size();
        for (size_t i = 0; i < codes.size(); i++)
            g.tieBreaks[i] = codes[i];
        // The rows start in reverse, with the team on fewest points at the top, so the sort has to
        // move it to the bottom.
        g.table[0] = row(4, 1, 1, 9);
        g.table[1] = row(3, 6, 5, 5);
        g.table[2] = row(2, 6, 5, 5);
        g.table[3] = row(1, 6, 5, 5);
        g.firstFixture = 0;
    }
    // Each call sets the group's fixture count to k + 1, so results must be added in rising order
    // of k; going back to a lower k would cut off the later ones.
    void result(int k, uint16_t home, uint16_t away, int hg, int ag)
    {
        Fixture& f = body().fixtures[k];
        f.home = home;
        f.away = away;
        f.homeGoals = (uint8_t)hg;
        f.awayGoals = (uint8_t)ag;
        f.flags = FIXTURE_PLAYED;
        group(0).fixtureCount = (uint16_t)(k + 1);
    }
    // Team numbers from the top row down.
    std::vector<int> order()
    {
        std::vector<int> v;
        for (int i = 0; i < 4; i++)
            v.push_back(group(0).table[i].team);
        return v;
    }
};

TEST_F(TieBreak, HeadToHeadAmongThreeLevelTeams)
{
    // Code 30 is head-to-head and 31 the user teams in list order. Team 1 beats 2 and 3, and team
    // 2 beats 3, so the counts are 2, 1 and 0. Team 4's wins over 3 and 1 leave them as they are.
    level({30, 31});
    result(0, 1, 2, 1, 0);
    result(1, 3, 1, 0, 2);
    result(2, 2, 3, 2, 1);
    result(3, 4, 3, 5, 0);   // against a team outside the run: not counted
    result(4, 4, 1, 1, 0);
    TOURN_sortTable(&body(), 0);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(group(0).table[0].headToHead, 2);
    EXPECT_EQ(group(0).table[2].headToHead, 0);
}

TEST_F(TieBreak, HeadToHeadCountsOnlyAmongTeamsLevelOnGoalsForToo)
{
    // Team 2 has scored more than 3 and 1 on the same difference: it is not
    // in their run, so 3's win over it counts for nothing and team 2 stays
    // first on goals for.
    level({30, 22});
    // Six scored and six conceded keeps the difference at 0, like 5 and 5, but leaves team 2 alone
    // on goals for.
    group(0).table[2] = row(2, 6, 6, 6);
    result(0, 3, 2, 1, 0);
    TOURN_sortTable(&body(), 0);
    EXPECT_EQ(order()[0], 2);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(group(0).table[i].headToHead, 0) << "row " << i;
}

TEST_F(TieBreak, EqualHeadToHeadFallsToTheNextCode)
{
    level({30, 31});
    // The wins form a ring: 1 beats 2, 2 beats 3 and 3 beats 1. Each has one, so code 30 can't
    // part them and code 31 decides.
    result(0, 1, 2, 1, 0);
    result(1, 2, 3, 1, 0);
    result(2, 3, 1, 1, 0);
    body().userCount = 2;
    body().userTeams[0] = 3;
    body().userTeams[1] = 2;
    TOURN_sortTable(&body(), 0);
    EXPECT_EQ(order(), (std::vector<int>{3, 2, 1, 4})) << "user teams in list order, then the others";
}

TEST_F(TieBreak, UnplayedFixturesAndNoHeadToHeadCode)
{
    level({30});
    result(0, 1, 2, 1, 0);
    // The score stays in place; only the flag goes, so the sort must go by the flag and not by the
    // goals.
    body().fixtures[0].flags = 0;   // not played yet
    TOURN_sortTable(&body(), 0);
    EXPECT_EQ(order(), (std::vector<int>{3, 2, 1, 4})) << "level pairs keep their order";
    // Building the table again also resets the head-to-head counts and the order left by the first
    // sort.
    level({22});
    result(0, 1, 2, 1, 0);
    TOURN_sortTable(&body(), 0);
    EXPECT_EQ(group(0).table[0].headToHead, 0) << "no head-to-head count without code 30";
}

TEST_F(TieBreak, CodesInTurn)
{
    struct Case {
        uint8_t code;
        TableRow a, b;   // a should be placed above b
    };
    // Both rows get 10 points, so only the column behind the code can part them. Total goals are
    // set apart from home and away goals and need not add up.
    auto r = [](uint16_t team, int gf, int ga, int home, int away, int won, int wonAway) {
        TableRow x = row(team, 10, gf, ga);
        x.homeGoals = (uint16_t)home;
        x.awayGoals = (uint16_t)away;
        x.won = (uint8_t)won;
        x.wonAway = (uint8_t)wonAway;
        return x;
    };
    // Row b often leads in a column that a wrong rule might use. For code 27, a has 3 - 0 = 3 and
    // b has 9 - 7 = 2, so a leads on difference although b has scored more; for code 28, a has
    // more wins but b more away wins.
    const Case cases[] = {
        {22, r(1, 9, 9, 0, 0, 0, 0), r(2, 8, 1, 0, 0, 0, 0)}, {23, r(1, 0, 0, 5, 0, 0, 0), r(2, 0, 0, 4, 9, 0, 0)},
        {24, r(1, 0, 0, 0, 5, 0, 0), r(2, 0, 0, 9, 4, 0, 0)}, {25, r(1, 0, 0, 0, 5, 0, 0), r(2, 0, 0, 9, 4, 0, 0)},
        {27, r(1, 3, 0, 0, 0, 0, 0), r(2, 9, 7, 0, 0, 0, 0)}, {28, r(1, 0, 0, 0, 0, 3, 0), r(2, 0, 0, 0, 0, 2, 2)},
        {29, r(1, 0, 0, 0, 0, 0, 2), r(2, 0, 0, 0, 0, 3, 1)},
    };
    for (const Case& c : cases) {
        CompetitionGroup g{};
        g.teamCount = 2;
        g.tieBreakCount = 2;
        g.tieBreaks[0] = 26;   // no rule: on to the next code
        g.tieBreaks[1] = c.code;
        // The row that should lose goes first, so a sort that leaves the order alone fails.
        g.table[0] = c.b;
        g.table[1] = c.a;
        TOURN_sortByRules(&body(), &g);
        EXPECT_EQ(g.table[0].team, 1) << "code " << (int)c.code;
    }
}

// After the player and team, the arguments of TOURN_recordPlayerMatch are goals, yellows, reds,
// injury, assists, clean sheet, saves and rating. It returns 1 when the match is recorded and 0
// when the player is suspended or banned.
TEST_F(Play, PlayerLinesOfAMatch)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    tournstate.suspensionOption = 2;
    tournstate.injuryOption = 2;
    // A goal, an assist, a clean sheet with saves, a rating.
    EXPECT_EQ(TOURN_recordPlayerMatch(rec.get(), 101, 1, 2, 0, 0, 0, 1, 1, 4, 10), 1);
    PlayerStatsView v = dbtest::statsof(101);
    EXPECT_EQ(v.count, 2);
    EXPECT_EQ(v.assists, 1);
    EXPECT_EQ(v.cleanSheets, 1);
    EXPECT_EQ(v.saves, 4);
    EXPECT_EQ(v.team, 1);
    // A red card after one yellow: suspended for the option's matches, the
    // yellow not counted.
    EXPECT_EQ(TOURN_recordPlayerMatch(rec.get(), 102, 1, 0, 1, 1, 0, 0, 0, 0, 63), 1);
    v = dbtest::statsof(102);
    EXPECT_EQ(v.suspension, 2);
    EXPECT_EQ(v.yellow, 0);
    EXPECT_EQ(v.red, 1);
    // While suspended: counts down, nothing else recorded.
    EXPECT_EQ(TOURN_recordPlayerMatch(rec.get(), 102, 1, 3, 0, 0, 0, 0, 0, 0, 63), 0);
    v = dbtest::statsof(102);
    // The two matches from the red card drop to one, and the three goals passed in are not stored.
    EXPECT_EQ(v.suspension, 1);
    EXPECT_EQ(v.count, 0);
    // Two yellows in a match suspend too; an injury of full length.
    EXPECT_EQ(TOURN_recordPlayerMatch(rec.get(), 103, 1, 0, 2, 0, 3, 0, 0, 0, 63), 1);
    v = dbtest::statsof(103);
    EXPECT_EQ(v.suspension, 2);
    // Unlike the yellow that came with a red, the two yellows here stay on the player's record.
    EXPECT_EQ(v.yellow, 2);
    EXPECT_EQ(v.injury, 3);
    // A banned player is left alone.
    dbtest::setstats(104, 0, 0);
    PlayerStatsView b = dbtest::statsof(104);
    b.banned = 1;
    b.team = 1;
    // The inner call fills v and hands its result to the put as the third argument, so v no longer
    // holds player 103 afterwards.
    FCDB_putPlayerStats(&b, 104, FCDB_getPlayerStats(&v, 104));
    EXPECT_EQ(TOURN_recordPlayerMatch(rec.get(), 104, 1, 1, 0, 0, 0, 0, 0, 0, 63), 0);
    EXPECT_EQ(dbtest::statsof(104).count, 0);
    // Cup kinds give no suspension; injury option 1 gives one match.
    rec->kind = 17;
    // The suspension option is still 2, so the zero below is due to the kind alone. The injury of
    // 3 is cut to 1.
    tournstate.injuryOption = 1;
    EXPECT_EQ(TOURN_recordPlayerMatch(rec.get(), 105, 1, 0, 0, 1, 3, 0, 0, 0, 63), 1);
    v = dbtest::statsof(105);
    EXPECT_EQ(v.suspension, 0);
    EXPECT_EQ(v.injury, 1);
}

TEST_F(Play, ARedCardSuspendsInLeaguesAndCustomCupsOnly)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    tournstate.suspensionOption = 2;
    // The record is made once as kind 4 and only its kind is changed, so the rows differ in
    // nothing else.
    struct Case {
        uint8_t kind;
        int suspension;
    } cases[] = {{4, 2}, {6, 2}, {22, 2}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}};
    // A new player for each row: one suspended by an earlier row would only count down and the
    // call would return 0.
    int player = 101;
    for (const Case& c : cases) {
        rec->kind = c.kind;
        EXPECT_EQ(TOURN_recordPlayerMatch(rec.get(), player, 1, 0, 0, 1, 0, 0, 0, 0, 63), 1) << (int)c.kind;
        EXPECT_EQ(dbtest::statsof(player).suspension, c.suspension) << "kind " << (int)c.kind;
        // The card itself is counted in all these kinds, even where it brings no suspension.
        EXPECT_EQ(dbtest::statsof(player).red, 1) << "kind " << (int)c.kind;
        player++;
    }
}

TEST_F(Play, SuspensionsNeverReadBackAsABan)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    tournstate.suspensionOption = 9;
    TOURN_recordPlayerMatch(rec.get(), 106, 1, 0, 0, 1, 0, 0, 0, 0, 63);
    PlayerStatsView v = dbtest::statsof(106);
    EXPECT_EQ(v.banned, 0);
    // The option of 9 is held down to 6 when stored, and the ban flag stays clear.
    EXPECT_EQ(v.suspension, 6);
}

TEST_F(Play, ASuspendedPlayerCountsDownInASimulatedMatch)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    // Players are numbered team * 100 + p, so these are the 17 of team 2, each starting with two
    // matches of suspension.
    for (int id = 201; id <= 217; id++)
        dbtest::setstats(id, 2, 0, 2);
    // Finds the first fixture of team 2 and stops after simulating it, so the suspension must fall
    // by exactly one.
    for (int k = 0; k < 380; k++) {
        Fixture& f = body().fixtures[k];
        if (f.home != 2 && f.away != 2)
            continue;
        body().currentFixture = (uint16_t)k;
        // Team 2 is given goals so that the zero counts below mean something: there were goals to
        // credit, but no suspended player got one.
        f.homeGoals = 2;
        f.awayGoals = 2;
        TOURN_simulateStats(rec.get(), 1);
        break;
    }
    for (int id = 201; id <= 217; id++) {
        PlayerStatsView v = dbtest::statsof(id);
        EXPECT_EQ(v.suspension, 1) << id;
        EXPECT_EQ(v.count, 0) << id;
    }
}

TEST_F(Play, AReplayDrawsTheSameWordsAndRecordsNothing)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    Fixture& f = body().fixtures[0];
    body().currentFixture = 0;
    f.homeGoals = 3;
    f.awayGoals = 1;
    // Copied before the first run, so both records start from the same generator state.
    Competition other = *rec;
    TOURN_simulateStats(rec.get(), 1);
    EXPECT_GT(FCDB_getStatsCount(), 0);
    // Cleared so that a count of zero after the second run can only mean the replay recorded
    // nothing.
    FCDB_clearStats();
    other.replay = 1;
    TOURN_simulateStats(&other, 1);
    EXPECT_EQ(FCDB_getStatsCount(), 0);
    // A replay must still use up the same random words, or later fixtures would come out
    // differently from the live run.
    EXPECT_EQ(memcmp(other.rng, rec->rng, sizeof rec->rng), 0);
    EXPECT_EQ(other.seedCopy, rec->seedCopy);
}

TEST_F(Play, ALeaguePlayedOut)
{
    clubs();
    ASSERT_EQ(create(4, {7}), 1);
    // Twenty teams meet home and away: 20 * 19 = 380 fixtures, 38 for each team.
    ASSERT_EQ(playout(rec.get()), 380);
    EXPECT_TRUE(rec->finished);
    EXPECT_EQ(body().stagesCompleted, 1);
    int gf = 0, ga = 0;
    for (int i = 0; i < 20; i++) {
        const TableRow& t = group(0).table[i];
        EXPECT_EQ(t.played, 38);
        EXPECT_EQ(t.won + t.drawn + t.lost, 38);
        EXPECT_EQ(t.points, 3 * t.won + t.drawn);
        if (i > 0) {
            EXPECT_GE(group(0).table[i - 1].points, t.points);
        }
        gf += t.goalsFor;
        ga += t.goalsAgainst;
    }
    // A goal for one team is a goal against another, so the two sums over the whole table must
    // agree.
    EXPECT_EQ(gf, ga);
    EXPECT_EQ(rec->goals, gf);
    // Every goal has a scorer among the recorded players.
    int scored = 0;
    for (int team = 1; team <= 20; team++)
        for (int p = 1; p <= 17; p++)
            scored += dbtest::statsof(team * 100 + p).count;
    EXPECT_EQ(scored, gf);
    // One results-grid cell per ordered pair, in grid 1.
    int filled[2] = {0, 0};
    for (int gi = 0; gi < 2; gi++)
        for (int c = 0; c < TOURN_GRIDTEAMS * TOURN_GRIDTEAMS; c++)
            filled[gi] += rec->grids[gi][c][2];
    EXPECT_EQ(filled[0], 380);
    EXPECT_EQ(filled[1], 0);
    const Fixture& f = body().fixtures[17];
    const uint8_t* cell = TOURN_gridCell(rec.get(), 0, f.home, f.away);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell[0], f.homeGoals);
    EXPECT_EQ(cell[1], f.awayGoals);
    EXPECT_EQ(TOURN_gridCell(rec.get(), 0, f.home, 70), nullptr) << "a team never met";
    // One more advance after the end must leave the count of recorded fixtures as it was.
    TOURN_advance(rec.get());
    EXPECT_EQ(rec->fixturesRecorded, 380) << "a finished competition stays finished";
}

TEST_F(Play, TheSecondDivisionRecordsNoStatistics)
{
    clubs();
    ASSERT_EQ(create(6, {22}), 1);
    // Eighteen teams home and away make 18 * 17 = 306 fixtures, 34 for each team.
    ASSERT_EQ(playout(rec.get()), 306);
    EXPECT_EQ(FCDB_getStatsCount(), 0);
    for (int i = 0; i < 18; i++)
        EXPECT_EQ(group(0).table[i].played, 34);
}

TEST_F(Play, AdvanceStopsAtAUserFixture)
{
    clubs();
    ASSERT_EQ(create(4, {12}), 1);
    Fixture* f = touserfixture(rec.get());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->home == 12 || f->away == 12);
    EXPECT_TRUE(body().userFixtureMet);
    // One advance runs through the fixtures before the user's match; it does not stop after each
    // of them.
    EXPECT_EQ(rec->advanceCount, 1);
    EXPECT_EQ(rec->outcomesUsed, 0) << "the code index does not move";
    EXPECT_EQ(TOURN_getOutcomeCode(rec->compact, 0), OUTCOME_TOPLAY);
    // Saved so that the second advance can be shown to change only advanceCount.
    int recorded = rec->fixturesRecorded;
    int visited = rec->visited;
    TOURN_advance(rec.get());
    EXPECT_EQ(rec->fixturesRecorded, recorded) << "the user fixture waits for the user";
    EXPECT_EQ(rec->visited, visited) << "the same fixture is not counted twice";
    EXPECT_EQ(rec->advanceCount, 2);
}

// Compares a live run with a second record rebuilt from the same setup, the outcome codes and one
// stored score.
TEST_F(Play, AReplayOfTheAdvancesRebuildsTheCompetition)
{
    clubs();
    ASSERT_EQ(create(4, {12, 3}, 5), 1);
    // Live: two user fixtures simulated, the third played by the user.
    for (int k = 0; k < 2; k++) {
        Fixture* f = touserfixture(rec.get());
        ASSERT_NE(f, nullptr);
        // The code is set before the fixture is settled, while this is still the current fixture.
        TOURN_setOutcomeCode(rec.get(), OUTCOME_SIMULATE);
        TOURN_setUserFixture(&body(), f, 0);
    }
    Fixture* mine = touserfixture(rec.get());
    ASSERT_NE(mine, nullptr);
    // Kept as an index because the pointer leads into rec's own array and is no use for the
    // rebuilt record.
    int index = (int)(mine - body().fixtures);
    TOURN_setOutcomeCode(rec.get(), OUTCOME_STORED);
    CompactCompetition& c = *rec->compact;
    // The user's score goes only into the compact record; the fixture in rec stays unplayed. That
    // is why the rebuild ends with one more recorded fixture than rec.
    c.stored[0][0] = 4;
    c.stored[0][1] = 2;
    c.storedCount = 1;
    // Tells the replay where to end. The loop below stops as soon as the replay flag clears, even
    // with advances left.
    c.visited = rec->visited;
    int advances = rec->advanceCount;

    // The rebuild: the same setup into a record kept in the slot, then the
    // same number of advances with the replay flag set.
    auto again = std::make_unique<Competition>();
    CompetitionSetup s = rec->setup;
    s.fresh = 1;
    ASSERT_EQ(TOURN_create(again.get(), &s), 1);
    again->replay = 1;
    for (int k = 0; k < advances && again->replay; k++)
        TOURN_advance(again.get());
    const Fixture& played = again->body.fixtures[index];
    EXPECT_TRUE(FIX_played(played));
    EXPECT_EQ(played.homeGoals, 4);
    EXPECT_EQ(played.awayGoals, 2);
    // Two simulated outcomes and one stored, so three codes are used but just one stored score.
    EXPECT_EQ(again->outcomesUsed, 3);
    EXPECT_EQ(again->storedUsed, 1);
    EXPECT_EQ(again->replay, 0u) << "the replay ended at the fixture visited last";
    // Everything before the user's match is as it was.
    EXPECT_EQ(again->fixturesRecorded, rec->fixturesRecorded + 1);
    for (int k = 0; k < 380; k++) {
        const Fixture& a = again->body.fixtures[k];
        const Fixture& b = rec->body.fixtures[k];
        // Skips the user's match, which rec never played, and the fixtures the live run had not
        // reached.
        if (k == index || !FIX_played(b))
            continue;
        EXPECT_EQ(a.homeGoals, b.homeGoals) << k;
        EXPECT_EQ(a.awayGoals, b.awayGoals) << k;
    }
    EXPECT_EQ(again->seedCopy, rec->seedCopy);
}

TEST_F(Play, AStageEndWaitsForTheDraw)
{
    clubs();
    ASSERT_EQ(create(19, {4}), 1);
    // touserfixture can't serve here because it clears the waiting flag this test is after.
    for (int guard = 0; guard < 100 && !rec->waiting; guard++) {
        TOURN_advance(rec.get());
        Fixture* f = TOURN_getCurrentFixture(rec.get());
        // User fixtures are settled on the way; left unplayed, they would hold up each later
        // advance and the stage would never end.
        if (!rec->waiting && f && FIX_user(*f) && !FIX_played(*f))
            TOURN_setUserFixture(&body(), f, 0);
    }
    ASSERT_TRUE(rec->waiting);
    EXPECT_EQ(body().stagesCompleted, 1);
    EXPECT_EQ(rec->setupPending, 1);
    EXPECT_EQ(body().qualifierCount, 32) << "ten winners and the 22 fixed entrants";
    int recorded = rec->fixturesRecorded;
    TOURN_advance(rec.get());
    EXPECT_EQ(rec->fixturesRecorded, recorded) << "nothing happens while it waits";
    // The caller must clear the flag to end the wait. The next advance then carries out the
    // pending setup, and the stage becomes a bracket.
    rec->waiting = 0;
    if (!rec->finished) {
        TOURN_advance(rec.get());
        EXPECT_EQ(body().stageType, STAGE_BRACKET);
        EXPECT_EQ(rec->setupPending, 0);
    }
}
