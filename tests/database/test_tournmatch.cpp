// Match preparation from a fixture: the match sides, the rules of the
// fixture in the match settings, what a match can decide, the top-scorer
// race, and the result's return.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "database/fedb.h"
#include "database/matchres.h"
#include "database/matchside.h"
#include "database/tournmatch.h"
#include "match/stat.h"
#include "sampledb.h"
#include "system/dbsvc.h"
#include "system/matchset.h"
#include "tournfixture.h"

using namespace tourntest;

namespace {

// Returns -1 when the competition cannot be created, so a test can tell that from the 0 of a
// refused preparation.
int prepareSingle(Competition* rec, int kind, int home, int away)
{
    CompetitionSetup s = makesetup(kind, {(uint16_t)home, (uint16_t)away});
    if (!TOURN_create(rec, &s))
        return -1;
    return TOURN_prepareMatch(rec);
}

// Plays on to the next user fixture, simulating the user fixtures passed.
Fixture* nextuserfixture(Competition* r, int skip = 0)
{
    // Each pass advances the competition, lifts the wait and looks at the fixture it stopped on.
    // The returned fixture is still the current one and still marked as the user's, which is how
    // TOURN_prepareMatch finds it. The guard ends the loop if the competition never finishes.
    for (int guard = 0; guard < 2000 && !r->finished; guard++) {
        TOURN_advanceAndSort(r);
        r->waiting = 0;
        Fixture* f = TOURN_getCurrentFixture(r);
        if (f && FIX_user(*f) && !FIX_played(*f)) {
            // The count drops only at user fixtures, so skip 0 returns the first one met and skip
            // 4 the fifth.
            if (skip-- <= 0)
                return f;
            // A fixture passed over first gets its outcome code and then loses its user mark, so
            // the next advance plays it like a computer match. The codes used are counted, and the
            // league test below relies on that.
            TOURN_setOutcomeCode(r, OUTCOME_SIMULATE);
            TOURN_setUserFixture(&r->body, f, 0);
        }
    }
    return nullptr;
}

// Checks on one prepared side, shared by several tests. It is a void method because the ASSERT
// macros return from the function they stand in.
struct SidesAreSound {
    void check(int side, int team)
    {
        const MatchTeamSetup& m = matchteamsetup[side];
        ASSERT_NE(m.view, nullptr);
        EXPECT_EQ(m.view->id, team);
        ASSERT_NE(m.sheet, nullptr);
        EXPECT_EQ(m.onPitch, 11);
        EXPECT_EQ(m.sheet->formationSize, 11);
        EXPECT_EQ(m.sheet->converted, 0);
        EXPECT_GE(m.squadSize, 11);
        EXPECT_LE(m.squadSize, SQUAD_MAX);
        // The sets catch duplicates: no player, shirt number or statistics block may be shared by
        // two squad members.
        std::set<int> ids, shirts;
        std::set<const void*> stats;
        for (int k = 0; k < m.squadSize; k++) {
            ASSERT_NE(m.squad[k], nullptr) << k;
            ASSERT_NE(m.stats[k], nullptr) << k;
            EXPECT_TRUE(ids.insert(m.squad[k]->id).second);
            EXPECT_TRUE(shirts.insert(m.squad[k]->shirtNumber).second) << "shirt " << (int)m.squad[k]->shirtNumber;
            EXPECT_TRUE(stats.insert(m.stats[k]).second);
            EXPECT_EQ(m.stats[k]->id, m.squad[k]->id);
            EXPECT_LE(m.squad[k]->codeQ, 100) << "the rating the match ranks by";
            EXPECT_EQ(m.squad[k]->rating, m.squad[k]->codeQ) << "the rating the team sheet shows";
        }
        // Slots beyond the squad must be null, so nothing is left over from a larger squad
        // prepared earlier.
        for (int k = m.squadSize; k < SQUAD_MAX; k++)
            EXPECT_EQ(m.squad[k], nullptr);
        // The eleven stand on used places, and the other sheets copy them.
        const FormationSheet& s = m.sheet->sheets[m.sheet->currentSheet];
        int used = 0;
        for (int p = 0; p < TMNG_PLACES; p++) {
            if (!s.places[p].used)
                continue;
            used++;
            // The line-up refers to players by id, so each id on a used place must belong to the
            // squad checked above. Unused places are passed over, as their ids mean nothing.
            EXPECT_TRUE(ids.count(s.places[p].playerId)) << "place " << p;
        }
        EXPECT_EQ(used, 11);
        // All three sheets are compared byte for byte, the current one with itself, so a change of
        // sheet starts from the same eleven.
        for (int o = 0; o < 3; o++)
            EXPECT_EQ(memcmp(m.sheet->sheets[o].places, s.places, sizeof s.places), 0);
        EXPECT_GT(m.view->averageRating, 0);
        EXPECT_EQ(m.winThreshold, 0u);
        EXPECT_EQ(m.drawThreshold, 0xFFFFFFFFu);
        EXPECT_EQ(m.trailThreshold, 0xFFFFFFFFu);
    }
};

} // namespace

// These tests run on the generated sample database, whose squads are not laid out by the test
// itself.
struct Prepare : sampletest::SampleDb {};

TEST_F(Prepare, TheCommandFileTeamsOnTheGeneratedDatabase)
{
    for (auto [home, away] : {std::pair{9, 1}, std::pair{4, 32}}) {
        // Values that no preparation would write. The date must still be -7 afterwards, as a
        // single match has none, while the draw rule must have been replaced.
        matchsettings.fixturedate[0] = matchsettings.fixturedate[1] = matchsettings.fixturedate[2] = -7;
        matchsettings.drawrule = -1;
        ASSERT_EQ(prepareSingle(rec.get(), 0, home, away), 1);
        SidesAreSound{}.check(0, home);
        SidesAreSound{}.check(1, away);
        EXPECT_EQ(matchsettings.matchtype, 0);
        EXPECT_EQ(matchsettings.drawrule, 3);
        EXPECT_EQ(matchsettings.leg, 2);
        EXPECT_EQ(matchsettings.fixturedate[0], -7) << "no date";
        EXPECT_EQ(rec->weather, 0) << "no weather";
        EXPECT_EQ(rec->outcomesUsed, 0) << "no outcome code";
        EXPECT_EQ(TOURN_getOutcomeCode(rec->compact, 0), 0);
    }
    // The same two teams with kind 2: match type and draw rule follow the kind, not the teams.
    ASSERT_EQ(prepareSingle(rec.get(), 2, 9, 1), 1);
    EXPECT_EQ(matchsettings.matchtype, 1);
    EXPECT_EQ(matchsettings.drawrule, 0);
}

TEST_F(Prepare, TheMirrorSwapsTheWingsOfEveryRow)
{
    TeamSheet original{};
    // The picked sheet is kept and only a copy is mirrored, so both can be compared place by
    // place.
    ASSERT_EQ(TMNG_autoPickGuarded(&original, 9, 0, 0), 1);
    TeamSheet mirrored = original;
    TOURN_mirrorSheet(&mirrored);
    const FormationPlace* a = original.sheets[0].places;
    const FormationPlace* b = mirrored.sheets[0].places;
    // Places 2 to 6, 7 to 11 and 12 to 16 form rows of five, mirrored about 4, 9 and 14. The
    // partners therefore add up to 8, 18 or 28.
    const int pairs[6][2] = {{2, 6}, {3, 5}, {7, 11}, {8, 10}, {12, 16}, {13, 15}};
    for (auto [x, y] : pairs) {
        if (!a[x].used)
            continue;
        EXPECT_EQ(b[y].playerId, a[x].playerId) << x;
        EXPECT_EQ(b[x].playerId, a[y].playerId) << x;
    }
    // The middle place of each row and places 0 and 1 have no partner and keep their player.
    for (int p : {0, 1, 4, 9, 14})
        EXPECT_EQ(b[p].playerId, a[p].playerId);
}

TEST_F(Prepare, AMistypedTeamIdStopsTheCommandFileRoad)
{
    char why[128] = "";
    // The refusal names the faulty key and its value in the caller's buffer and leaves both sides
    // null, so no match can start with only one team in place.
    EXPECT_EQ(TOURN_commandFileMatch(0, 9, 999, why, sizeof why), 0);
    EXPECT_NE(std::string(why).find("AWAY_TEAM_ID: 999"), std::string::npos) << why;
    EXPECT_EQ(matchteamsetup[0].view, nullptr) << "the sides stay empty";
    EXPECT_EQ(matchteamsetup[1].view, nullptr);
    EXPECT_EQ(TOURN_commandFileMatch(0, 0, 1, why, sizeof why), 0);
    EXPECT_NE(std::string(why).find("HOME_TEAM_ID: 0"), std::string::npos) << why;
    // A single match with one user team cannot be prepared.
    CompetitionSetup s = makesetup(0, {9});
    // Creating the competition succeeds with one team; it is the preparation that refuses, and it
    // leaves the sides empty too.
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    EXPECT_EQ(TOURN_prepareMatch(rec.get()), 0);
    EXPECT_EQ(matchteamsetup[0].view, nullptr);
    // Through the shell's database services.
    DatabaseServices saved = dbservices;
    // Binding fills the global service table. The copy taken before is put back at the end so that
    // later tests find the table as it was.
    FEDB_bindservices();
    ASSERT_NE(dbservices.TOURN_prepareCommandMatch, nullptr);
    EXPECT_EQ(dbservices.TOURN_prepareCommandMatch(2, 9, 1, why, sizeof why), 1);
    EXPECT_EQ(matchteamsetup[1].view->id, 1);
    EXPECT_EQ(matchsettings.matchtype, 1);
    dbservices = saved;
}

TEST_F(Prepare, DerbiesByTeamWordB)
{
    struct Case {
        int home, away;
        bool derby;
    } cases[] = {{3, 4, true}, {4, 3, true}, {11, 12, true}, {3, 5, false}, {9, 1, false}};
    for (const Case& c : cases) {
        // The flags start out as the opposite of what is expected: clear where the derby bit must
        // be set, and all ones where it must be cleared. A preparation that left the word alone
        // would fail every case.
        matchsettings.fixtureflags = c.derby ? 0 : 0xFFu;
        ASSERT_EQ(prepareSingle(rec.get(), 0, c.home, c.away), 1);
        EXPECT_EQ((matchsettings.fixtureflags & 2) != 0, c.derby) << c.home << " v " << c.away;
    }
}

TEST_F(Prepare, ALeagueFixtureOfARunningCompetition)
{
    CompetitionSetup s = makesetup(4, {1}, 3);
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    // Four user matches are passed and the fifth is returned, so both teams have played four when
    // the table values are compared.
    Fixture* f = nextuserfixture(rec.get(), 4);
    ASSERT_NE(f, nullptr);
    // The -5 would be overwritten if this counted as the competition's first user match; it must
    // survive.
    matchsettings.firststage = -5;
    ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
    CompetitionGroup* g = TOURN_getGroup(rec.get(), 0, 0);
    const int teams[2] = {f->home, f->away};
    for (int side = 0; side < 2; side++) {
        const MatchTeamSetup& m = matchteamsetup[side];
        const TableRow* row = TOURN_findRow(g, teams[side]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(m.tablePosition, TOURN_getTablePosition(g, teams[side]));
        EXPECT_EQ(m.points, row->points);
        EXPECT_EQ(m.goalsFor, row->goalsFor);
        EXPECT_EQ(m.goalsAgainst, row->goalsAgainst);
        EXPECT_EQ(m.played, row->played);
        EXPECT_EQ(m.won, row->won);
        EXPECT_EQ(m.drawn, row->drawn);
        EXPECT_EQ(m.lost, row->lost);
        EXPECT_EQ(m.played, 4);
        // After four matches of 38, neither team is in its last league match.
        EXPECT_EQ(m.decidingFlags & DECIDE_LASTLEAGUEMATCH, 0u);
        SidesAreSound{}.check(side, teams[side]);
    }
    EXPECT_EQ(matchsettings.matchtype, 5);
    EXPECT_EQ(matchsettings.compfamily, 2);
    EXPECT_EQ(matchsettings.leaguedivision, 0);
    EXPECT_EQ(matchsettings.stagevalue, 1);
    EXPECT_EQ(matchsettings.firststage, -5) << "set at the first user match only";
    EXPECT_EQ(matchsettings.leg, 2);
    EXPECT_EQ(matchsettings.drawrule, 0);
    EXPECT_EQ(matchsettings.seasonday, 1);
    EXPECT_EQ(matchsettings.fixturedate[0], FIX_month(*f));
    EXPECT_EQ(matchsettings.fixturedate[1], FIX_day(*f));
    EXPECT_EQ(matchsettings.fixturedate[2], FIX_year(*f));
    EXPECT_EQ(matchsettings.dayornight, FIX_light(*f));
    EXPECT_EQ(matchsettings.stadiumindex, matchteamsetup[0].view->stadium);
    EXPECT_EQ(matchsettings.compgoals, rec->goals);
    EXPECT_EQ(rec->outcomesUsed, 5) << "four simulated, then this one";
    // The fifth code, at index 4, belongs to the match just prepared: it is marked as stored,
    // because its score comes from the user's match and not from a simulation.
    EXPECT_EQ(TOURN_getOutcomeCode(rec->compact, 4), OUTCOME_STORED);
    EXPECT_TRUE(TOURN_isTeamKept(rec.get(), teams[0]) && TOURN_isTeamKept(rec.get(), teams[1]));
    // The flags come from the low 16 bits of the seed. The limit 32767 sets the first for about
    // half of all values, and 19660 sets the second for about 70 in 100. A value of 20000 gives 0
    // and 1.
    uint16_t coin = (uint16_t)rec->seedCopy;
    EXPECT_EQ(matchsettings.coinflags[0], coin >= 32767);
    EXPECT_EQ(matchsettings.coinflags[1], coin >= 19660);
}

TEST_F(Prepare, WeatherByMonthAndSeed)
{
    CompetitionSetup s = makesetup(4, {1}, 3);
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    Fixture* f = nextuserfixture(rec.get());
    ASSERT_NE(f, nullptr);
    matchsettings.firststage = -5;
    // Month and seed decide together: seed 12 brings rain in month 9 and snow in month 11. The
    // months count from 0, so these are October and December.
    struct Case {
        int month;
        uint32_t seed;
        uint8_t weather;
    } cases[] = {{9, 1, WEATHER_SUNNY}, {9, 5, WEATHER_CLEAR}, {9, 12, WEATHER_RAIN}, {9, 15, WEATHER_RAIN},
                 {11, 12, WEATHER_SNOW}, {11, 0x30, WEATHER_CLEAR}, {7, 8, WEATHER_SUNNY}};
    for (const Case& c : cases) {
        // Only the month in the top four bits is changed; the serial in the low 12 stays. The same
        // fixture can then be prepared again for every case.
        f->serialMonth = (uint16_t)((f->serialMonth & 0xFFF) | c.month << 12);
        rec->seedCopy = c.seed;
        ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
        EXPECT_EQ(rec->weather, c.weather) << "month " << c.month << " seed " << c.seed;
    }
    EXPECT_EQ(matchsettings.firststage, 1) << "the first user match of the competition";
}

TEST_F(Prepare, TheLastLeagueMatchAndTheSeasonDays)
{
    CompetitionSetup s = makesetup(4, {7}, 2);
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    std::set<int> days;
    int prepared = 0;
    // Goes through the user team's whole season, preparing each match without playing it.
    for (Fixture* f = nextuserfixture(rec.get()); f; f = nextuserfixture(rec.get())) {
        ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
        prepared++;
        days.insert(matchsettings.seasonday);
        CompetitionGroup* g = TOURN_getGroup(rec.get(), 0, 0);
        for (int side = 0; side < 2; side++) {
            const TableRow* row = TOURN_findRow(g, side ? f->away : f->home);
            // A double round of twenty teams gives each 38 matches, so a team with 37 played has
            // its last one ahead. The two sides are checked separately because the flag belongs to
            // each of them.
            bool last = row->played == 37;
            EXPECT_EQ((matchteamsetup[side].decidingFlags & DECIDE_LASTLEAGUEMATCH) != 0, last);
        }
        // The schedule holds fixture indices in playing order, so its first entry leads to the
        // opening fixture of the season.
        const Fixture& first = rec->body.fixtures[rec->body.schedule[0]];
        bool onFirst = FIX_day(*f) == FIX_day(first) && FIX_month(*f) == FIX_month(first);
        // The season day is 0 only on the opening date, 2 on the last and 1 between. Month and day
        // are enough for the comparison because a season is shorter than a year.
        EXPECT_EQ(matchsettings.seasonday == 0, onFirst);
        // Played by the computer after all.
        TOURN_setUserFixture(&rec->body, f, 0);
    }
    // One prepared match a round: 2 * 19 = 38.
    EXPECT_EQ(prepared, 38);
    EXPECT_TRUE(days.count(1));
    EXPECT_TRUE(days.count(2)) << "the last round is all on the last date";
}

// Cup and rating tests on small databases that the test builds itself.
struct PrepareCup : TournTest {};

TEST_F(PrepareCup, ASecondLegCarriesBothFirstLegScores)
{
    clubs();
    TOURN_setChosenTeam(5);
    ASSERT_EQ(create(17, {5}, 4), 1);
    // Skipping one user fixture simulates the first leg and stops at the second.
    Fixture* leg2 = nextuserfixture(rec.get(), 1);
    ASSERT_NE(leg2, nullptr);
    CompetitionGroup& g = group(body().currentGroup);
    ASSERT_EQ(g.fixturesPlayed, 1);
    const Fixture& leg1 = body().fixtures[g.firstFixture];
    // The sides change between the legs, so the first-leg goals have to be crossed: today's home
    // side was the visitor then.
    EXPECT_EQ(leg1.home, leg2->away);
    matchsettings.firststage = -5;
    ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
    EXPECT_EQ(matchteamsetup[0].firstLegGoals, leg1.awayGoals) << "home takes the first leg's away goals";
    EXPECT_EQ(matchteamsetup[1].firstLegGoals, leg1.homeGoals);
    EXPECT_EQ(matchsettings.drawrule, 4);
    EXPECT_EQ(matchsettings.leg, 1);
    EXPECT_EQ(matchsettings.stagevalue, 6);
    EXPECT_EQ(matchsettings.cup, 0);
    EXPECT_EQ(matchsettings.compfamily, 3);
    EXPECT_EQ(matchsettings.firststage, -5) << "not the competition's first user match";
    // In a cup tie the stakes do not come from a table. Both sides get the same three values, 0
    // for a home win and -1 for a draw or an away win.
    for (int side = 0; side < 2; side++) {
        EXPECT_EQ(matchteamsetup[side].titleStakes[STAKE_HOMEWIN], 0) << "the last fixture of a tie";
        EXPECT_EQ(matchteamsetup[side].titleStakes[STAKE_DRAW], -1);
        EXPECT_EQ(matchteamsetup[side].titleStakes[STAKE_AWAYWIN], -1);
    }
}

TEST_F(PrepareCup, AFinalIsPlayedAtTheFinalsGround)
{
    clubs();
    TOURN_setChosenTeam(8);
    ASSERT_EQ(create(20, {8}, 4), 1);
    // The first user fixture of this kind is already the final, so nothing has to be skipped.
    ASSERT_NE(nextuserfixture(rec.get()), nullptr);
    ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
    EXPECT_EQ(matchsettings.stagevalue, 8);
    // The ground belongs to the final, not to the home side, unlike in the league test, where it
    // is the home team's stadium.
    EXPECT_EQ(matchsettings.stadiumindex, 30);
    EXPECT_EQ(matchsettings.matchtype, 5);
    EXPECT_EQ(matchsettings.drawrule, 1) << "a one-leg final";
    EXPECT_EQ(matchsettings.leg, 0);
    EXPECT_EQ(matchsettings.cup, 3);
    EXPECT_EQ(matchteamsetup[0].firstLegGoals, 0) << "no fixture before it";
}

TEST(TournStageValue, ByKind)
{
    struct Case {
        int kind, stageType, round, value;
    } cases[] = {{4, 4, 0, 1},     {6, 4, 0, 1},     {15, 4, 0, 1},    {22, 4, 0, 1},    {17, 2, '6', 6},
                 {17, 2, '9', 8},  {18, 1, 0, 1},    {18, 2, '7', 7},  {19, 3, 0, 0},    {19, 2, '4', 4},
                 {19, 2, '5', 5},  {20, 2, '9', 8},  {16, 1, 0, 1},    {16, 2, '6', 6},  {21, 4, 0, 1},
                 {21, 2, '7', 7},  {0, 5, 0, 0},     {23, 6, 0, 0},    {24, 5, 0, 0}};
    auto rec = std::make_unique<Competition>();
    for (const Case& c : cases) {
        rec->kind = (uint8_t)c.kind;
        rec->body.stageType = (uint8_t)c.stageType;
        // Group 3 is made current so that the round code must be read from the current group;
        // group 0 has none, and reading it would give the wrong value.
        rec->body.currentGroup = 3;
        rec->body.groups[3].roundCode = (uint8_t)c.round;
        // In the bracket cases the digits '4' to '7' give their own number, while '9', the final,
        // gives 8. League and group stages give 1. The first stage of kind 19 and the single kinds
        // give 0.
        EXPECT_EQ(TOURN_stageValue(rec.get()), c.value) << "kind " << c.kind;
    }
}

// A league of four in its last round: A (team 1) 6 points, B (2) 4, C (3)
// 1, D (4) 0, each with one match left.
struct WhatIf : TournTest {
    // Held by the fixture because the match sides keep pointers to these views while a test runs.
    // Only the ids are filled in.
    TeamView views[2];
    void SetUp() override
    {
        TournTest::SetUp();
        rec->kind = 4;
        body().owner = rec.get();
        body().groupCount = 1;
        CompetitionGroup& g = group(0);
        g.teamCount = 4;
        g.legs = 1;
        g.winPoints = 3;
        g.drawPoints = 1;
        // No goals are entered, so teams level on points are level on goal difference too, and the
        // tie-break cannot separate them.
        g.tieBreakCount = 1;
        g.tieBreaks[0] = TIE_DIFFERENCE;
        const int points[4] = {6, 4, 1, 0};
        for (int i = 0; i < 4; i++) {
            g.table[i].team = (uint16_t)(i + 1);
            g.table[i].played = 2;
            g.table[i].points = (int16_t)points[i];
        }
    }
    void sides(int home, int away)
    {
        // Puts two teams on the match sides without preparing a match, so that the stakes can be
        // worked out on the small table alone.
        views[0].id = (uint16_t)home;
        views[1].id = (uint16_t)away;
        matchteamsetup[0].view = &views[0];
        matchteamsetup[1].view = &views[1];
    }
};

TEST_F(WhatIf, TheTitleForEachResult)
{
    sides(1, 2);
    TOURN_setMatchStakes(rec.get());
    const int32_t* a = matchteamsetup[0].titleStakes;
    const int32_t* b = matchteamsetup[1].titleStakes;
    // Team 1 has 6 points and team 2 has 4. A home win makes it 9 against 4. An away win makes it
    // 7 to 6 for team 2, and team 3 can reach no more than 4. So each win settles the title for
    // its side.
    EXPECT_EQ(a[STAKE_HOMEWIN], 1);
    EXPECT_EQ(a[STAKE_DRAW], 1) << "7 against at most 5";
    EXPECT_EQ(a[STAKE_AWAYWIN], 0);
    EXPECT_EQ(b[STAKE_HOMEWIN], 0);
    EXPECT_EQ(b[STAKE_DRAW], 0);
    EXPECT_EQ(b[STAKE_AWAYWIN], 1);
    // The results are tried out on the real table, so the order of the rows, the points and the
    // matches played must all be put back.
    EXPECT_EQ(group(0).table[0].team, 1) << "the table is restored";
    EXPECT_EQ(group(0).table[0].points, 6);
    EXPECT_EQ(group(0).table[3].played, 2);
    // Level on top with a rival that still has a match: not decided.
    group(0).table[1].points = 6;
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_DRAW, RESULT_DRAW, WHATIF_TITLE, 1, 2), 0);
    // A team that cannot be first is never told the title is at stake, even
    // when the two level at the top have played all their matches.
    group(0).table[0].played = group(0).table[1].played = 3;
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_WIN, RESULT_LOSS, WHATIF_TITLE, 4, 3), 0);
    EXPECT_EQ(TOURN_whatIf(rec.get(), 1, RESULT_LOSS, RESULT_WIN, WHATIF_TITLE, 4, 3), 0);
}

TEST_F(WhatIf, SecondPlaceAndTheBottom)
{
    // Team 1 stays on 6 with a defeat and team 2 can still pass it with 7, so second place is in
    // question. A win gives 9, out of reach. A draw gives 7, which team 2 can equal but not beat.
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_LOSS, RESULT_DRAW, WHATIF_SECOND, 1, 0), 1);
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_WIN, RESULT_DRAW, WHATIF_SECOND, 1, 0), 0);
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_DRAW, RESULT_DRAW, WHATIF_SECOND, 1, 0), 0) << "level with B";
    // Team 4 can reach 3 at best. Team 3 is clear of it with a win, on 4, but can still be
    // overtaken on 1 after a defeat or on 2 after a draw.
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_WIN, RESULT_DRAW, WHATIF_BOTTOM, 3, 0), 0);
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_LOSS, RESULT_DRAW, WHATIF_BOTTOM, 3, 0), 1);
    EXPECT_EQ(TOURN_whatIf(rec.get(), 0, RESULT_DRAW, RESULT_DRAW, WHATIF_BOTTOM, 3, 0), 1);
    EXPECT_EQ(TOURN_whatIf(rec.get(), 1, RESULT_DRAW, RESULT_WIN, WHATIF_BOTTOM, 3, 4), 0)
        << "D at 3 above C at 2: C is last";
}

TEST_F(WhatIf, DecidingFlagsOfBothSides)
{
    sides(1, 3);
    matchteamsetup[0].decidingFlags = DECIDE_LASTLEAGUEMATCH;
    TOURN_setDecidingFlags(rec.get());
    // The flag set beforehand must survive, as new flags are added to the word. Team 1 wins the
    // title with a win and can drop to second with a defeat. A draw gives neither flag, because
    // team 2 could draw level on 7.
    EXPECT_EQ(matchteamsetup[0].decidingFlags, DECIDE_LASTLEAGUEMATCH | DECIDE_TITLEWIN | DECIDE_SECONDLOSS)
        << std::hex << matchteamsetup[0].decidingFlags;
    EXPECT_EQ(matchteamsetup[1].decidingFlags, DECIDE_BOTTOMLOSS | DECIDE_BOTTOMDRAW)
        << std::hex << matchteamsetup[1].decidingFlags;
    // With a cup kind the same table must add no flags at all.
    rec->kind = 17;
    matchteamsetup[1].decidingFlags = 0;
    TOURN_setDecidingFlags(rec.get());
    EXPECT_EQ(matchteamsetup[1].decidingFlags, 0u) << "cups decide no table places";
}

struct TopScorer : TournTest {
    void goals(int player, int team, int n)
    {
        PlayerStatsView v;
        // The entry is read first and its index handed back with the changed view, so the rest of
        // the player's figures are kept.
        int i = FCDB_getPlayerStats(&v, player);
        v.team = (uint16_t)team;
        v.count = (uint16_t)n;
        FCDB_putPlayerStats(&v, player, i);
    }
};

TEST_F(TopScorer, OneLeader)
{
    clubs();
    ASSERT_EQ(create(4, {4}), 1);
    // Player ids are a hundred times the team number plus a squad number, so 105 plays for team 1.
    goals(105, 1, 7);
    goals(306, 3, 3);
    TOURN_setTopScorerRace(rec.get());
    EXPECT_EQ(leadingscorer.goals, 7);
    EXPECT_STREQ(leadingscorer.name, "Player105");
    EXPECT_STREQ(leadingscorer.teamName, "Team Number 1");
    EXPECT_EQ(leadingscorer.teamId, 1);
}

TEST_F(TopScorer, TiedLeadersGoByTheirTeamsThenTheUserTeams)
{
    clubs();
    ASSERT_EQ(create(4, {4}), 1);
    goals(205, 2, 9);
    goals(305, 3, 9);
    goals(405, 4, 9);
    goals(105, 1, 7);
    goals(306, 3, 3);
    TeamView t2, t3, t4;
    FCDB_getTeam(&t2, 2);
    FCDB_getTeam(&t3, 3);
    FCDB_getTeam(&t4, 4);
    // The case rests on these totals: team 3 has 9 + 3 = 12, while teams 2 and 4 have 9 each. The
    // team total can place team 3 first but cannot separate the other two.
    ASSERT_GT(t3.statsTotal, t2.statsTotal);
    ASSERT_EQ(t2.statsTotal, t4.statsTotal);
    TOURN_setTopScorerRace(rec.get());
    const CompetitionGroup& t = rec->topScorers;
    ASSERT_EQ(t.teamCount, 3);
    EXPECT_EQ(t.table[0].team, 3) << "more goals by his team";
    EXPECT_EQ(t.table[1].team, 4) << "then the user team";
    EXPECT_EQ(t.table[2].team, 2);
    // In this table the row's team is the scorer's team, and the homeGoals column holds the
    // player's id instead of a number of goals.
    EXPECT_EQ(t.table[0].homeGoals, 305);
    EXPECT_EQ(leadingscorer.goals, 9);
    EXPECT_STREQ(leadingscorer.name, "Player305");
    EXPECT_STREQ(leadingscorer.teamName, "Team Number 3");
    EXPECT_EQ(leadingscorer.teamId, 3);
    // No statistics at all: the goals word is 0 and nothing else is written.
    FCDB_clearStats();
    TOURN_setTopScorerRace(rec.get());
    EXPECT_EQ(leadingscorer.goals, 0);
    // The name from the earlier call is still there, so a reader must look at the goals before
    // using it.
    EXPECT_STREQ(leadingscorer.name, "Player305");
}

// The finished match of a prepared league fixture, filled by the test.
struct ResultReturn : TournTest {
    Fixture* fixture = nullptr;
    int team[2] = {0, 0};
    static int ratingOf(int side, int slot) { return side == 0 && slot == 1 ? 40 : 10; }
    void SetUp() override
    {
        TournTest::SetUp();
        clubs();
        ASSERT_EQ(create(4, {1}, 2), 1);
        tournstate.injuryOption = 2;
        tournstate.suspensionOption = 1;
        fixture = nextuserfixture(rec.get());
        ASSERT_NE(fixture, nullptr);
        // A player of the home side sits out a suspension.
        team[0] = fixture->home;
        team[1] = fixture->away;
        // The suspension of two matches must be entered before the preparation, which then leaves
        // the player out of the squad.
        dbtest::setstats(team[0] * 100 + 17, 2, 0, team[0]);
        ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
        // The logs are cleared only after the preparation, so each test starts from a clean 2-0
        // home win and adds its own events.
        memset(&matchlog, 0, sizeof matchlog);
        memset(&matchsummary, 0, sizeof matchsummary);
        matchlog.score[0] = 2;
        matchlog.score[1] = 0;
        matchlog.teams[0].stats.saves = 5;
        mresrating = ratingOf;
    }
    void TearDown() override
    {
        // The rating hook is global and would otherwise stay in place for the tests that follow.
        mresrating = nullptr;
        TournTest::TearDown();
    }
    int idof(int side, int slot) { return matchteamsetup[side].squad[slot]->id; }
    PlayerRatings& ratings(int side, int slot) { return matchlog.teams[side].ratings[slot]; }
    void book(int side, int slot, bool red)
    {
        // Appends one booking as a match would: the flags carry the side and the colour, the slot
        // says who, and the count grows with the entry.
        BookingEntry& b = matchlog.bookings[matchlog.bookingCount++];
        b.flags = (uint8_t)((side ? BOOK_TEAM1 : 0) | (red ? BOOK_RED : 0));
        b.slot = (uint8_t)slot;
    }
};

TEST_F(ResultReturn, PlayersLinesFromTheFinishedMatch)
{
    ASSERT_EQ(MATCHSIDE_squadsize(0), 16) << "seventeen, one suspended";
    ratings(0, 3).goals = 2;
    ratings(0, 3).assists = 1;
    ratings(0, 4).status = RATE_BOOKED;
    book(0, 4, false);
    // Both dismissals set the same status, so only the booking log tells them apart: two yellow
    // entries here, a single red one below.
    ratings(0, 5).status = RATE_SENTOFF | RATE_BARRED;   // two yellow cards
    book(0, 5, false);
    book(0, 5, false);
    ratings(0, 6).status = RATE_SENTOFF | RATE_BARRED;   // a straight red
    book(0, 6, true);
    ratings(0, 7).status = RATE_LIMPING;
    ratings(0, 8).status = RATE_LIMPING;
    matchsummary.teams[0].potmId = (uint32_t)idof(0, 1);
    // Place 0 is the goalkeeper's. His id is taken from the sheet, since his squad slot is not
    // known here.
    int keeper = matchteamsetup[0].sheet->sheets[0].places[0].playerId;
    TOURN_enterMatchStats(rec.get());

    PlayerStatsView v = dbtest::statsof(idof(0, 3));
    EXPECT_EQ(v.count, 2);
    EXPECT_EQ(v.assists, 1);
    EXPECT_EQ(dbtest::statsof(idof(0, 4)).yellow, 1);
    v = dbtest::statsof(idof(0, 5));
    // Two yellow cards count as two yellows and one red and bring a suspension of one match. The
    // straight red adds no yellow.
    EXPECT_EQ(v.yellow, 2);
    EXPECT_EQ(v.red, 1);
    EXPECT_EQ(v.suspension, 1);
    v = dbtest::statsof(idof(0, 6));
    EXPECT_EQ(v.yellow, 0);
    EXPECT_EQ(v.red, 1);
    // The first injured member carries the injury; the next one none.
    int first = idof(0, 7), second = idof(0, 8);
    // The length is 1 or 2, by whether the seed and the player's id add up to an even or an odd
    // number, so it is the same each time the result is entered.
    EXPECT_EQ(dbtest::statsof(first).injury, 1 + (int)((rec->seedCopy + first) & 1));
    EXPECT_EQ(dbtest::statsof(second).injury, 0);
    // The keeper of the rebuilt line-up: a clean sheet and the side's saves.
    v = dbtest::statsof(keeper);
    EXPECT_EQ(v.cleanSheets, 1);
    EXPECT_EQ(v.saves, 5);
    // The star: 40 + 31 capped at 63, which is no rating (the record reads
    // '?'); a rating of 10 is stored as 63 - 14 = 49.
    EXPECT_EQ(dbtest::statsof(idof(0, 1)).rating, '?');
    EXPECT_EQ(dbtest::statsof(idof(0, 9)).rating, 49);
    // The suspended member who was not selected counts down.
    EXPECT_EQ(dbtest::statsof(team[0] * 100 + 17).suspension, 1);
    // The away keeper conceded two: no clean sheet.
    int awayKeeper = matchteamsetup[1].sheet->sheets[0].places[0].playerId;
    EXPECT_EQ(dbtest::statsof(awayKeeper).cleanSheets, 0);
}

TEST_F(ResultReturn, AStarAddsThirtyOne)
{
    matchsummary.teams[0].potmId = (uint32_t)idof(0, 2);
    TOURN_enterMatchStats(rec.get());
    // 10 + 31 = 41 gives 63 - 45 = 18, which the record keeps as its
    // lowest value 48; without the star 10 gives 49.
    EXPECT_EQ(dbtest::statsof(idof(0, 2)).rating, 48);
    EXPECT_EQ(dbtest::statsof(idof(0, 3)).rating, 49);
}

TEST_F(ResultReturn, AnAbandonedMatchEntersNothing)
{
    ratings(0, 3).goals = 2;
    rec->abandoned = 1;
    // The number of statistics entries is compared as well, so an abandoned match may not even add
    // an empty line. The suspension stays at 2 because no match has been served.
    int before = FCDB_getStatsCount();
    TOURN_enterMatchStats(rec.get());
    EXPECT_EQ(FCDB_getStatsCount(), before);
    EXPECT_EQ(dbtest::statsof(idof(0, 3)).count, 0);
    EXPECT_EQ(dbtest::statsof(team[0] * 100 + 17).suspension, 2);
}

TEST_F(ResultReturn, CountsOutsideTheLogsAreNotRead)
{
    // The count claims far more entries than the array has, so reading must stop at STAT_BOOKINGS.
    // The cleared entries all point at slot 0 of the home side, which is why the one real yellow
    // goes to slot 4 and must count once.
    matchlog.bookingCount = 500;
    matchlog.bookings[0] = BookingEntry{0, 4, 0};
    MatchPlayerResult p;
    EXPECT_EQ(MRES_player(0, 4, &p), 1);
    EXPECT_EQ(p.yellows, 1);
    EXPECT_EQ(MRES_bookingCount(), STAT_BOOKINGS);
    // The squad has 16 members, so slot 16 is the first one outside it.
    EXPECT_EQ(MRES_player(0, 16, &p), 0) << "past the selected squad";
    EXPECT_EQ(MRES_player(2, 0, &p), 0);
    // A size larger than the squad array must not open the slots beyond it: slot 18 is still
    // refused.
    matchteamsetup[0].squadSize = 40;
    EXPECT_EQ(MRES_player(0, 18, &p), 0);
    matchlog.score[1] = -3;
    EXPECT_EQ(MRES_score(1), 0);
}

TEST_F(ResultReturn, TheScoreGoesOntoTheStoredResults)
{
    matchlog.score[0] = 3;
    matchlog.score[1] = 1;
    TOURN_appendStoredResult(rec.get());
    EXPECT_EQ(rec->compact->storedCount, 1);
    EXPECT_EQ(rec->compact->stored[0][0], 3);
    EXPECT_EQ(rec->compact->stored[0][1], 1);
    // Sets the count to full without storing 380 results; the next append must neither write nor
    // count.
    rec->compact->storedCount = TOURN_STOREDMAX;
    TOURN_appendStoredResult(rec.get());
    EXPECT_EQ(rec->compact->storedCount, TOURN_STOREDMAX) << "the 381st is refused";
}

TEST_F(PrepareCup, PlayersGrowByTheDateOrByTheirGains)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    // The growth goes by the date of the current fixture, so one is chosen by hand.
    body().currentFixture = 0;
    const Fixture& f = body().fixtures[0];
    // A user team's player: the ten rated attributes at 6/10 (8 -> 4), then
    // his gains, low nibble first, to a4 a1 a7 a8 a11 a10 a12 a6 a14 a13.
    PlayerGains g{101, {0x21, 0x43, 0x65, 0x87, 0xA9}, 0};
    // Each byte holds two gains, low half first: 0x21 is 1 and then 2, so the five bytes give 1 to
    // 10 in order.
    ASSERT_EQ(TOURN_setPlayerGains(&g), 1);
    PlayerView v;
    ASSERT_EQ(FCDB_getPlayer(&v, 101), 1);
    int rating = TOURN_ratePlayer(&v, rec.get(), 1);
    // Every attribute starts at 8. The rated ones fall to 8 * 6 / 10 = 4 and then take their gain:
    // a4 becomes 5, a1 becomes 6, and so on to a13 with 14. The seven others stay at 8.
    const int want[17] = {8, 6, 8, 8, 5, 8, 12, 7, 8, 8, 10, 9, 11, 14, 13, 8, 8};
    for (int a = 0; a < 17; a++)
        EXPECT_EQ(v.attributes[a], want[a]) << "a" << a;
    // The sum is 95, out of ten attributes of at most 15, so the rating is 9500 / 150 = 63,
    // rounded down.
    EXPECT_EQ(rating, (5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14) * 100 / 150);
    EXPECT_EQ(v.codeQ, rating) << "the code byte the match ranks by";
    EXPECT_EQ(v.rating, rating) << "the rating byte the front end shows";
    // A computer team's player grows by the fixture's date.
    PlayerView w, grown;
    FCDB_getPlayer(&w, 201);
    FCDB_getPlayer(&grown, 201);
    FCDB_ratePlayer(&grown, FIX_day(f), FIX_month(f), FIX_year(f));
    TOURN_ratePlayer(&w, rec.get(), 2);
    // The expected values come from the plain date-based growth on a second copy, so the test
    // repeats no growth figures of its own.
    EXPECT_EQ(memcmp(w.attributes, grown.attributes, sizeof w.attributes), 0);
    // Single matches and the custom league rate the players as they are.
    for (int kind : {0, 22}) {
        rec->kind = (uint8_t)kind;
        PlayerView z;
        FCDB_getPlayer(&z, 101);
        // Ten attributes of 8 make 80, and 8000 / 150 gives 53. The gains set above for player 101
        // are still there, but these kinds do not use them.
        EXPECT_EQ(TOURN_ratePlayer(&z, rec.get(), 1), 80 * 100 / 150) << kind;
        EXPECT_EQ(z.attributes[4], 8);
    }
}

TEST_F(PrepareCup, AnEmptySquadRatesZero)
{
    auto squad = dbtest::fullsquad(100);
    db.addteam(dbtest::maketeam(1, dbtest::idsof(squad)), squad);
    db.addteam(dbtest::maketeam(2, {}), {});
    ASSERT_EQ(db.build(), 1);
    CompetitionSetup s = makesetup(0, {1, 2});
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    // A side without players is not a failure: the preparation succeeds, and its average must come
    // out as 0 although there is nobody to divide by.
    ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
    EXPECT_EQ(matchteamsetup[1].squadSize, 0);
    EXPECT_EQ(matchteamsetup[1].view->averageRating, 0);
    EXPECT_EQ(matchteamsetup[1].onPitch, 0);
    EXPECT_GT(matchteamsetup[0].view->averageRating, 0);
}
