// Stages: brackets drawn round by round, qualifiers and seeding, user teams
// that are out, redraws, and the teams met and kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tournfixture.h"

using namespace tourntest;

namespace {

// Reads groups back as plain lists of team numbers. Both readers copy from the body as it is at
// the call, so a test that needs the teams of an ended stage must take them before the next stage
// replaces the groups.
struct Stage : TournTest {
    // The winners of groups [from, to) of the body as it stands.
    std::vector<int> winners(int from, int to)
    {
        std::vector<int> w;
        // Row 0 is the winner only once the table is sorted, which playout sees to by advancing
        // with TOURN_advanceAndSort.
        for (int g = from; g < to; g++)
            w.push_back(group(g).table[0].team);
        return w;
    }
    std::vector<int> teamsof(int from, int to)
    {
        std::vector<int> t;
        // Takes teamCount places from each group, not teamsEntered, so a place still open would be
        // listed as well.
        for (int g = from; g < to; g++)
            t.insert(t.end(), group(g).teams, group(g).teams + group(g).teamCount);
        return t;
    }
    // Takes its list by value, so the caller's order is kept. Sorting both sides lets a test
    // compare who was drawn without depending on where the draw put them.
    static std::vector<int> sorted(std::vector<int> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
};

// The hook is handed just the competition and the fixture, so it leaves its finding here for the
// test, which sets it to 0 first.
int groupsAfterRoundOne;

// Picks out one moment of the second stage: 16 ties of two legs make 32 fixtures, so the 32nd
// result closes round one. By then the 8 groups of the next round are expected beside the first
// 16, which gives 24.
void countgroups(const Competition* r, const Fixture*)
{
    if (r->body.stagesCompleted == 1 && r->body.fixturesRecorded == 32)
        groupsAfterRoundOne = r->body.groupCount;
}

} // namespace

TEST_F(Stage, TheNationalCupDrawsEachRoundFromTheWinners)
{
    clubs();
    ASSERT_EQ(create(19, {6}, 4), 1);
    std::vector<int> prelimWinners;
    groupsAfterRoundOne = 0;
    tournresulthook = countgroups;
    // The callback runs as soon as a stage completes, while the body still holds the ten
    // preliminary groups. After playout returns they are gone, since groups 0 to 15 then belong to
    // round one.
    playout(rec.get(), [&](int stage) {
        if (stage == 0)
            prelimWinners = winners(0, 10);
    });
    ASSERT_TRUE(rec->finished);
    ASSERT_EQ(body().stagesCompleted, 2);
    EXPECT_EQ(groupsAfterRoundOne, 24) << "16 ties give 24 active groups after round one";
    // One group for each tie of the bracket: 16 + 8 + 4 + 2 + 1 = 31. Rounds are appended, so
    // earlier ones stay readable at the end.
    EXPECT_EQ(body().groupCount, 31);
    // Round one: the ten preliminary winners and the 22 fixed entrants.
    std::vector<int> expected = prelimWinners;
    // 10 winners and 22 fixed entrants make the 32 teams of 16 ties.
    expected.insert(expected.end(), TOURN_cup32Fixed, TOURN_cup32Fixed + 22);
    EXPECT_EQ(sorted(teamsof(0, 16)), sorted(expected));
    // Every later round holds the winners of the one before.
    const int rounds[][2] = {{0, 16}, {16, 24}, {24, 28}, {28, 30}, {30, 31}};
    // Five rounds have four steps between them, so k stops at 3, where the two semi-final winners
    // are compared with the teams of group 30.
    for (int k = 0; k + 1 < 5; k++)
        EXPECT_EQ(sorted(teamsof(rounds[k + 1][0], rounds[k + 1][1])), sorted(winners(rounds[k][0], rounds[k][1])))
            << "round " << k + 1;
    EXPECT_EQ(TOURN_getWinner(rec.get(), 0), group(30).table[0].team);
    // Ties of two legs: the first leg before the second, dates of the table.
    const Fixture& leg1 = body().fixtures[group(16).firstFixture];
    // Group 16 is the first tie of the second round. The legs of a tie lie side by side in the
    // fixture list, so the return leg is the next entry, with home and away exchanged.
    const Fixture& leg2 = body().fixtures[group(16).firstFixture + 1];
    EXPECT_EQ(FIX_month(leg1), 9);
    EXPECT_EQ(FIX_day(leg1), 6);
    EXPECT_EQ(FIX_day(leg2), 20);
    EXPECT_EQ(leg1.home, leg2.away);
}

namespace {

// What the stage hook saw: the stage that ended, the stages completed then,
// the groups and how many of them were played out.
struct StageSeen {
    // The leader is the top team of the first group. Comparing it with what the test reads after
    // the stage shows that the hook saw the same groups.
    int stage, completed, groups, playedOut, leader;
};
std::vector<StageSeen> stageEnds;

void notestage(const Competition* r, int stage)
{
    const CompetitionBody& b = r->body;
    int out = 0;
    // Each comparison adds 1 or 0, so the sum equals groupCount just when no group has a fixture
    // left.
    for (int g = 0; g < b.groupCount; g++)
        out += b.groups[g].fixturesPlayed == b.groups[g].fixtureCount;
    stageEnds.push_back({stage, b.stagesCompleted, b.groupCount, out, b.groups[0].table[0].team});
}

} // namespace

// The tools print each stage's tables from the hook: it comes once a stage,
// in order, while the ended stage's groups are whole and played out.
TEST_F(Stage, TheStageHookComesOnceAStageWithItsGroupsPlayedOut)
{
    clubs();
    ASSERT_EQ(create(19, {6}, 4), 1);
    stageEnds.clear();
    tournstagehook = notestage;
    int prelimLeader = 0;
    // The hook fires inside the advance that ends a stage and this callback after that advance, so
    // both should find the same leader in group 0.
    playout(rec.get(), [&](int stage) {
        if (stage == 0)
            prelimLeader = group(0).table[0].team;
    });
    tournstagehook = nullptr;
    ASSERT_EQ(stageEnds.size(), 2u);
    EXPECT_EQ(stageEnds[0].stage, 0);
    // The count of completed stages has already been raised when the hook runs: stage 0 is
    // reported with 1 completed, stage 1 with 2.
    EXPECT_EQ(stageEnds[0].completed, 1);
    EXPECT_EQ(stageEnds[0].groups, 10);
    EXPECT_EQ(stageEnds[0].playedOut, 10);
    EXPECT_EQ(stageEnds[0].leader, prelimLeader);
    EXPECT_EQ(stageEnds[1].stage, 1);
    EXPECT_EQ(stageEnds[1].completed, 2);
    // The knock-out is one stage for the hook, however many rounds it has, so all 31 ties are
    // there at its end.
    EXPECT_EQ(stageEnds[1].groups, 31);
    EXPECT_EQ(stageEnds[1].playedOut, 31);
}

TEST_F(Stage, TheEightTeamCupAndTheFinalGroup)
{
    clubs();
    // The chosen team is set before the competition is created, and is the same team as the user's
    // in the setup.
    TOURN_setChosenTeam(9);
    ASSERT_EQ(create(17, {9}, 2), 1);
    // Thirteen fixtures fit six ties of two legs and a single final: 6 * 2 + 1. A competition that
    // never ends returns -1 and fails here too.
    ASSERT_EQ(playout(rec.get()), 13);
    // Groups 0 to 3 are the first round, 4 and 5 the second and 6 the final, so each check sets
    // one round's teams against the winners before it.
    EXPECT_EQ(sorted(teamsof(4, 6)), sorted(winners(0, 4)));
    EXPECT_EQ(sorted(teamsof(6, 7)), sorted(winners(4, 6)));
    EXPECT_EQ(group(6).fixtureCount, 1);
    EXPECT_EQ(group(4).roundCode, '7');
    const Fixture& final = body().fixtures[group(6).firstFixture];
    EXPECT_EQ(FIX_month(final), 4);
    EXPECT_EQ(FIX_day(final), 24);
}

TEST_F(Stage, TheTournamentsQuarterFinalsHoldTheGroupsTopTwo)
{
    clubs();
    // The two cup entrants are set before creation and match the user teams in the setup.
    TOURN_setCupEntrant(0, 2);
    TOURN_setCupEntrant(1, 5);
    ASSERT_EQ(create(18, {2, 5}, 6), 1);
    std::vector<int> topTwo;
    playout(rec.get(), [&](int stage) {
        // The top two must be copied at the end of stage 0, because the quarter-finals take over
        // groups 0 to 3.
        if (stage == 0)
            for (int g = 0; g < 4; g++) {
                topTwo.push_back(group(g).table[0].team);
                topTwo.push_back(group(g).table[1].team);
            }
    });
    // Four groups give two teams each. The check also fails if the callback missed stage 0 or saw
    // it twice.
    ASSERT_EQ(topTwo.size(), 8u);
    EXPECT_EQ(body().stageType, STAGE_BRACKET);
    EXPECT_EQ(sorted(teamsof(0, 4)), sorted(topTwo));
    EXPECT_NE(TOURN_getWinner(rec.get(), 0), 0);
}

TEST_F(Stage, TheLoserOfAOneLegFinalIsOut)
{
    clubs();
    bool sawWin = false, sawLoss = false;
    // The seed decides the result, so seeds are tried until team 8 has both won and lost. The loop
    // stops early once it has, and the last check fails if 30 seeds were not enough.
    for (uint32_t seed = 1; seed <= 30 && !(sawWin && sawLoss); seed++) {
        TOURN_setChosenTeam(8);
        ASSERT_EQ(create(20, {8}, seed), 1);
        EXPECT_EQ(body().userOut[0], 0u);
        playout(rec.get());
        const Fixture& f = body().fixtures[0];
        // Team 8 may be drawn at home or away, so its side is found first. A level score would
        // count as not lost.
        bool lost = (f.home == 8 ? f.homeGoals < f.awayGoals : f.awayGoals < f.homeGoals);
        EXPECT_EQ(body().userOut[0], lost ? 1u : 0u) << "seed " << seed;
        // The same flag is read in two ways: by index in the list of users, and by team number.
        EXPECT_EQ(TOURN_lookupUserTeamFlag(&body(), 8), lost ? 1u : 0u);
        (lost ? sawLoss : sawWin) = true;
    }
    EXPECT_TRUE(sawWin && sawLoss);
}

TEST_F(Stage, ThreePointsBehindWithOneMatchLeftCanStillReachFirst)
{
    // No competition is created here, so the test sets the owner itself and fills in the group by
    // hand.
    body().owner = rec.get();
    CompetitionGroup& g = group(0);
    g.teamCount = 20;
    g.legs = 2;
    g.winPoints = 3;
    // Twenty teams playing each other twice make 20 * 19 = 380 fixtures. With 370 played, 37
    // rounds of ten are done and each team has one match left.
    g.fixtureCount = 380;
    g.fixturesPlayed = 370;
    g.qualifyCount = 1;
    g.qualifyPositions[0] = 14;
    // Row i holds team i + 1 with 70 - 3 * i points: team 1 has 70, team 2 has 67, team 3 has 64.
    for (int i = 0; i < 20; i++)
        g.table[i] = TableRow{(uint16_t)(i + 1), 0, 37, 0, 0, 0, 0, (int16_t)(70 - 3 * i), 0, 0, 0, 0};
    // A win takes team 2 from 67 to 70, level with the leader. Drawing level is enough to count as
    // reachable.
    EXPECT_EQ(TOURN_canReachPlace(&body(), 0, 2, 0), 1) << "3 behind";
    // Team 3 can get no further than 64 + 3 = 67, short of 70.
    EXPECT_EQ(TOURN_canReachPlace(&body(), 0, 3, 0), 0) << "6 behind";
    // Matches left are worked out for each team from its own row: with 36 played, team 3 can reach
    // 64 + 6 = 70.
    g.table[2].played = 36;
    EXPECT_EQ(TOURN_canReachPlace(&body(), 0, 3, 0), 1) << "6 behind with two left";
    // The last argument chooses the list of places to try: 0 the qualifying places, 1 the watch
    // places. An empty list gives 0.
    EXPECT_EQ(TOURN_canReachPlace(&body(), 0, 3, 1), 0) << "no watch places";
    g.watchCount = 1;
    // Places are stored as the row index plus 14, so 14 is first and 21 is eighth.
    g.watchPositions[0] = 21;
    // Eighth is team 8 with 49 points. Team 9 can draw level from 46, while team 10 stops at 43 +
    // 3 = 46.
    EXPECT_EQ(TOURN_canReachPlace(&body(), 0, 9, 1), 1) << "eighth place, 3 behind";
    EXPECT_EQ(TOURN_canReachPlace(&body(), 0, 10, 1), 0);
    EXPECT_EQ(TOURN_canReachPlace(&body(), 0, 77, 0), 0) << "a team not in the group";
}

TEST_F(Stage, QualificationTestTwoEndsTheCompetition)
{
    clubs();
    // Stage 0: the custom teams 81-84 in one group, the top two through;
    // stage 1: their final.  The user team is the last of them.
    const std::vector<uint32_t> stream = {
        DEF_STAGES, 2, DEF_STAGETYPE, STAGE_GROUPS, DEF_GROUPS, 1, DEF_SCHEDMODE, 49, DEF_QUALTEST2,
        DEF_SELECT, 87, DEF_TEAMLIST, 19, DEF_TEAMS, 4, DEF_LEGS, 1, DEF_WIN, 3, DEF_DRAW, 1,
        DEF_QUALIFY, 14, TOURN_DESTANY, DEF_QUALIFY + 1, 15, TOURN_DESTANY, DEF_TIEBREAK, 27, DEF_ENDSTAGE,
        DEF_STAGETYPE, STAGE_BRACKET, DEF_GROUPS, 1, DEF_SCHEDMODE, 49, DEF_BRACKET, 58,
        DEF_SELECT, 87, DEF_TEAMS, 2, DEF_LEGS, 1, DEF_WIN, 3, DEF_DRAW, 1, DEF_ROUND, '9', DEF_QUALIFY, 14,
        TOURN_DESTANY, DEF_ENDSTAGE, DEF_END};
    bool sawOut = false, sawThrough = false;
    // Runs on until the user team has gone out in one run and gone through in another, as the two
    // lead to different endings.
    for (uint32_t seed = 1; seed <= 40 && !(sawOut && sawThrough); seed++) {
        for (uint16_t user : {81, 84}) {
            CompetitionSetup s = makesetup(7, {user}, seed);
            ASSERT_EQ(TOURN_createFromStream(rec.get(), &s, stream.data(), (uint32_t)stream.size()), 1);
            ASSERT_EQ(group(0).teamsEntered, 4);
            // Stops at the end of the first stage, which playout would run past. Four teams
            // meeting once play six fixtures, so 20 turns are ample.
            for (int guard = 0; guard < 20 && body().stagesCompleted == 0; guard++) {
                TOURN_advance(rec.get());
                Fixture* f = TOURN_getCurrentFixture(rec.get());
                // An unplayed user fixture is handed over here, as in playout, so that the stage
                // can go on to its end.
                if (f && FIX_user(*f) && !FIX_played(*f))
                    TOURN_setUserFixture(&body(), f, 0);
            }
            ASSERT_EQ(body().stagesCompleted, 1);
            // With one user team in the setup, its flag alone tells whether all users are out.
            if (body().userOut[0]) {
                sawOut = true;
                EXPECT_TRUE(rec->finished);
                // The wish to end early is cleared once it has been carried out.
                EXPECT_EQ(body().endWhenAllOut, 0u);
                // One more advance on the finished competition must change nothing, so the body
                // still shows the group stage.
                TOURN_advance(rec.get());
                EXPECT_EQ(body().stageType, STAGE_GROUPS) << "the final is never built";
            } else {
                sawThrough = true;
                EXPECT_FALSE(rec->finished);
                // The competition pauses between stages. Clearing the flag, as playout does, lets
                // the next advance build the final.
                rec->waiting = 0;
                TOURN_advance(rec.get());
                EXPECT_EQ(body().stageType, STAGE_BRACKET);
                EXPECT_TRUE(group(0).teams[0] == user || group(0).teams[1] == user);
            }
        }
    }
    EXPECT_TRUE(sawOut && sawThrough);
}

TEST_F(Stage, OpenPlacesTakeOnlyTheEntriesThatExist)
{
    body().owner = rec.get();
    // Open places are filled from the second stage on, so one stage must count as completed.
    body().stagesCompleted = 1;
    CompetitionGroup& g = group(0);
    // Three places leave room for both entries, so a full group cannot be the reason the second is
    // left out.
    g.teamCount = 3;
    body().qualifierCount = 1;
    body().qualifiers[0] = QualifierEntry{TOURN_ANYGROUP, 11, 0, 0};
    body().qualifiers[1] = QualifierEntry{TOURN_ANYGROUP, 12, 0, 0};   // past the count
    TOURN_placeOpenQualifiers(&body(), 0);
    EXPECT_EQ(g.teamsEntered, 1);
    EXPECT_EQ(g.teams[0], 11);
    // The entry past the count is not even marked as placed.
    EXPECT_EQ(body().qualifiers[1].placed, 0u);
    // Now both entries count and the group has room, so the stage number is the one thing that can
    // hold them back.
    body().stagesCompleted = 0;
    body().qualifierCount = 2;
    TOURN_placeOpenQualifiers(&body(), 0);
    EXPECT_EQ(g.teamsEntered, 1) << "not in the first stage";
}

TEST_F(Stage, CustomCupQualifiersAreSeededBestAgainstWorst)
{
    clubs();
    rec->kind = 21;
    body().owner = rec.get();
    body().stageType = STAGE_GROUPS;
    body().groupCount = 4;
    // The draw needs a random state, which creation would have filled. Fixed values make each run
    // the same.
    for (int i = 0; i < 6; i++)
        rec->rng[i] = (uint32_t)(3 + i);
    // Team numbers carry their place in the last digit: 0 for a winner, 1 for a runner-up, 2 for
    // third. The checks can then read it back with % 10.
    for (int gi = 0; gi < 4; gi++) {
        CompetitionGroup& g = group(gi);
        g.teamCount = 3;
        g.qualifyCount = 2;
        g.qualifyPositions[0] = 14;
        g.qualifyPositions[1] = 15;
        g.qualifyDestinations[0] = g.qualifyDestinations[1] = TOURN_DESTANY;
        for (int s = 0; s < 3; s++)
            g.table[s].team = (uint16_t)(10 * (gi + 1) + s);   // 10, 11, 12 / 20, 21, 22 ...
    }
    TOURN_finishStage(rec.get(), &body());
    ASSERT_EQ(body().qualifierCount, 8);
    std::set<int> teams;
    // Neighbouring entries form a tie. A pair such as 21 and 10 gives 1 + 0; two winners would
    // give 0 and two runners-up 2.
    for (int i = 0; i < 8; i += 2) {
        int a = body().qualifiers[i].team % 10, b = body().qualifiers[i + 1].team % 10;
        EXPECT_EQ(a + b, 1) << "a runner-up meets a group winner";
        EXPECT_EQ(a, 1) << "the larger place value first";
        teams.insert(body().qualifiers[i].team);
        teams.insert(body().qualifiers[i + 1].team);
    }
    // Eight different numbers mean that no team was drawn twice and none was lost.
    EXPECT_EQ(teams.size(), 8u);
}

TEST_F(Stage, CarryOverAndDestinedQualifiers)
{
    clubs();
    body().owner = rec.get();
    body().stageType = STAGE_GROUPS;
    // The second group has no qualifying places set and so adds no entry, which leaves a count of
    // 1.
    body().groupCount = 2;
    CompetitionGroup& a = group(0);
    a.teamCount = 2;
    a.table[0].team = 5;
    a.table[1].team = 6;
    // Place 15 is the second row, so team 6 is carried over, while place 14 sends team 5 on as a
    // qualifier.
    a.carryPosition = 15;
    a.qualifyCount = 1;
    a.qualifyPositions[0] = 14;
    a.qualifyDestinations[0] = TOURN_DESTGROUP + 1;
    TOURN_finishStage(rec.get(), &body());
    EXPECT_EQ(body().carriedTeam, 6);
    ASSERT_EQ(body().qualifierCount, 1);
    // A destination given as TOURN_DESTGROUP + 1 is stored as plain group 1, with the base taken
    // off.
    EXPECT_EQ(body().qualifiers[0].destination, 1);
    EXPECT_EQ(body().qualifiers[0].team, 5);
    EXPECT_EQ(body().qualifiers[0].place, 0);
}

TEST_F(Stage, RedrawsAreCountedAndReplayed)
{
    clubs();
    TOURN_setChosenTeam(3);
    ASSERT_EQ(create(17, {3}, 9), 1);
    EXPECT_EQ(rec->pendingRedraws, 0) << "creation resets the count";
    TOURN_redraw(rec.get());
    TOURN_redraw(rec.get());
    EXPECT_EQ(rec->pendingRedraws, 2);
    std::vector<int> drawn = teamsof(0, 4);
    // The random state is kept beside the teams, to check later that the replay used up as many
    // draws.
    uint32_t rng[6];
    memcpy(rng, rec->rng, sizeof rng);
    // A rebuild repeats the redraws the compact form stores.
    rec->compact->pendingRedraws = 2;
    auto again = std::make_unique<Competition>();
    CompetitionSetup s = rec->setup;
    s.fresh = 1;
    ASSERT_EQ(TOURN_create(again.get(), &s), 1);
    // Must follow creation, which sets the count of redraws back to 0.
    TOURN_replayRedraws(again.get());
    EXPECT_EQ(again->pendingRedraws, 2);
    std::vector<int> redrawn;
    for (int g = 0; g < 4; g++)
        redrawn.insert(redrawn.end(), again->body.groups[g].teams, again->body.groups[g].teams + 2);
    // Compared without sorting: the replay must give the same ties, with each team in the same
    // place.
    EXPECT_EQ(redrawn, drawn);
    // An equal random state means that later draws would also come out alike.
    EXPECT_EQ(memcmp(rng, again->rng, sizeof rng), 0);
}

TEST_F(Stage, TeamsMetAndKept)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    const CompetitionWorkArea* w = TOURN_workArea();
    // Creating the league has already noted its 20 teams as met, before a match is played.
    ASSERT_EQ(w->metCount, 20);
    EXPECT_EQ(TOURN_isTeamKept(rec.get(), 5), 0);
    TOURN_keepTeam(rec.get(), 5);
    TOURN_keepTeam(rec.get(), 70);   // never met: nothing
    EXPECT_EQ(TOURN_isTeamKept(rec.get(), 5), 1);
    EXPECT_EQ(TOURN_listKeptTeams(rec.get()), 1);
    // The listings share one table, so the row is read before the next listing fills it.
    EXPECT_EQ(FCDB_recordKey(FCDB_getTable(FCDB_TTEAMLIST), 0), 5u);
    EXPECT_EQ(TOURN_listMetTeams(rec.get()), 20);
    // The fixture gives every club 17 players, so 20 teams bring 340.
    EXPECT_EQ(TOURN_listMetPlayers(rec.get()), 20 * 17);
    EXPECT_EQ(TOURN_listGroupTeamsSorted(rec.get(), 0), 20);
    // In order of number the second row would be team 2.
    EXPECT_EQ(FCDB_recordKey(FCDB_getTable(FCDB_TTEAMLIST), 1), 10u) << "by name";
    // Teams 20 and 21 lie on either side of the border between the two divisions.
    EXPECT_EQ(TOURN_isTeamInAnyGroup(rec.get(), 20), 1);
    EXPECT_EQ(TOURN_isTeamInAnyGroup(rec.get(), 21), 0);
}

TEST_F(Stage, OnlyEnteredUserTeamsAreChecked)
{
    clubs();
    ASSERT_EQ(create(4, {1, 30}), 1);
    // Team 30 plays in the second division: not entered here, never out.
    TOURN_checkAllUserTeams(rec.get());
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(body().userOut[i], 0u);
    body().carriedTeam = 1;
    // With no match left, nobody can climb any more, and 3 points for team 2 put it above team 1.
    group(0).fixturesPlayed = group(0).fixtureCount;   // all played: 1 is not first
    TOURN_findRow(&group(0), 2)->points = 3;
    TOURN_checkUserTeamOut(&body(), 0, 1);
    EXPECT_EQ(TOURN_lookupUserTeamFlag(&body(), 1), 0u) << "the carried-over team is never out";
    // The same call with nothing else changed now marks team 1, so the carry-over alone had spared
    // it.
    body().carriedTeam = 0;
    TOURN_checkUserTeamOut(&body(), 0, 1);
    EXPECT_EQ(TOURN_lookupUserTeamFlag(&body(), 1), 1u);
}
