// Team management before a match: the squad rows with their flags and
// order, the "none" answers outside the rows, and the team lists with the
// custom teams last.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Frontend/festate.h"
#include "database/loadsave.h"
#include "database/tmng.h"
#include "dbfixture.h"

using namespace dbtest;

namespace {

// Team management keeps its state in globals, so it is closed on both sides of each test; a test
// starts closed and has to call TMNG_open itself.
struct Tmng : DbTest {
    void SetUp() override
    {
        DbTest::SetUp();
        FE_inMatch = 0;
        TMNG_close();
    }
    void TearDown() override
    {
        // Closed while the database still stands, the reverse of the order in SetUp.
        TMNG_close();
        DbTest::TearDown();
    }
    // Clubs 1 ("Zebra"), 2 ("Aardvark") and 3 ("Moles") in the league
    // group 1.
    void league()
    {
        // Deliberately not in alphabetical order, so a list sorted by name (2, 3, 1) differs from
        // one sorted by id.
        const char* names[3] = {"Zebra", "Aardvark", "Moles"};
        for (int id = 1; id <= 3; id++) {
            // Starting at id * 100 keeps the squads apart: players 113 and 114 belong to club 1.
            auto squad = fullsquad(id * 100);
            FcdbBuildTeam t = maketeam(id, idsof(squad));
            t.name = names[id - 1];
            db.addteam(t, squad);
        }
        db.groups = {{1, 0, 0, 0, {1, 2, 3}, "The League"}};
        ASSERT_EQ(db.build(), 1) << FCDB_attachError();
    }
    std::vector<int> listids(int list)
    {
        std::vector<int> v;
        for (int i = 0; i < TMNG_getTeamCount(list); i++)
            v.push_back(TMNG_getTeamIdAt(list, i));
        return v;
    }
};

} // namespace

TEST_F(Tmng, RowKeyOrdersSuspendedAfterInjuredAfterGone)
{
    // The key is a sum: 1 for gone, 5 for injured, 100 for suspended, and nothing for being on the
    // pitch or in the squad. All three give 106, so a suspended row sorts behind any that is not
    // suspended.
    EXPECT_EQ(TMNG_rowKey(TMNGROW_PITCH), 0);
    EXPECT_EQ(TMNG_rowKey(TMNGROW_SQUAD | TMNGROW_GONE), 1);
    EXPECT_EQ(TMNG_rowKey(TMNGROW_SQUAD | TMNGROW_INJURED), 5);
    EXPECT_EQ(TMNG_rowKey(TMNGROW_SQUAD | TMNGROW_INJURED | TMNGROW_GONE), 6);
    EXPECT_EQ(TMNG_rowKey(TMNGROW_SQUAD | TMNGROW_SUSPENDED), 100);
    EXPECT_EQ(TMNG_rowKey(TMNGROW_SUSPENDED | TMNGROW_INJURED | TMNGROW_GONE), 106);
    EXPECT_EQ(TMNG_rowKey(TMNGROW_BANNED), 0) << "a ban alone does not move a row";
}

TEST_F(Tmng, SquadRowsWithFlagsLast)
{
    league();
    // Two substitutes of club 1 unavailable, one each way.
    setstats(113, 0, 3);   // injured
    setstats(114, 2, 0);   // suspended
    TMNG_open(1);
    ASSERT_NE(TMNG_state(), nullptr);
    EXPECT_EQ(TMNG_state()->chosenRow, -1);
    int n = TMNG_buildPlayerList(0, TMNG_ROWS, TMNGGROUP_PITCH | TMNGGROUP_SQUAD | TMNGGROUP_LEFTOUT);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(TMNG_getPlayerCount(0), n);
    int pitch = 0;
    // Counts the leading rows that have bit 0x80 set and bit 0x100 clear; the test against n ends
    // it if no other row follows.
    while (pitch < n && (TMNG_getPlayerFlags(0, pitch) & 0x180) == 0x80)
        pitch++;
    EXPECT_EQ(pitch, 11) << "the eleven first";
    // Within each group the keys never fall.
    int lastkey = -1;
    for (int row = 0; row < n; row++) {
        int flags = TMNG_getPlayerFlags(0, row);
        // The keys start over where the eleven end, because flags order rows only within their own
        // group.
        if (row == pitch)
            lastkey = -1;
        EXPECT_GE(TMNG_rowKey((uint16_t)flags), lastkey) << "row " << row;
        lastkey = TMNG_rowKey((uint16_t)flags);
    }
    // The injured player before the suspended one, both at the end.
    int injured = TMNG_findPlayerRow(0, 113), suspended = TMNG_findPlayerRow(0, 114);
    ASSERT_GE(injured, 0);
    ASSERT_GE(suspended, 0);
    // Key 100 puts the suspended player last, and key 5 puts the injured one just before him.
    EXPECT_EQ(suspended, n - 1);
    EXPECT_EQ(injured, n - 2);
    EXPECT_TRUE(TMNG_getPlayerFlags(0, injured) & TMNGROW_INJURED);
    EXPECT_TRUE(TMNG_getPlayerFlags(0, suspended) & TMNGROW_SUSPENDED);
    // Of the low nine bits only the squad bit may remain once the suspension is taken away.
    EXPECT_EQ(TMNG_getPlayerFlags(0, suspended) & 0x1FF & ~TMNGROW_SUSPENDED, TMNGROW_SQUAD);
}

TEST_F(Tmng, OutsideTheRowsTheAnswersAreNone)
{
    league();
    EXPECT_EQ(TMNG_getPlayerId(0, 0), TMNG_NOPLAYER) << "closed";
    TMNG_open(2);
    int n = TMNG_buildPlayerList(0, 12, TMNGGROUP_PITCH | TMNGGROUP_SQUAD);
    EXPECT_EQ(n, 12) << "at most the rows asked for";
    struct Case {
        int side, row;
    };
    // With twelve rows, 0-11 are valid and 12 is the first past the end. Sides 2 and -1 do not
    // exist, and side 1 has had no list built.
    for (Case c : {Case{0, 25}, Case{0, 12}, Case{0, -1}, Case{2, 0}, Case{-1, 0}, Case{1, 0}}) {
        EXPECT_EQ(TMNG_getPlayerId(c.side, c.row), 65535) << c.side << "," << c.row;
        EXPECT_EQ(TMNG_getPlayerName(c.side, c.row), nullptr);
        EXPECT_EQ(TMNG_getPlayerAttributes(c.side, c.row), nullptr);
        EXPECT_EQ(TMNG_getPlayerFlags(c.side, c.row), 0);
        EXPECT_EQ(TMNG_getPlayerRole(c.side, c.row), 17);
    }
    EXPECT_EQ(TMNG_getPlayerCount(2), 0);
    EXPECT_EQ(TMNG_getTeamId(0), 2);
    EXPECT_EQ(TMNG_getTeamId(5), TMNG_NOPLAYER);
    EXPECT_EQ(TMNG_findPlayerRow(0, 9999), -1);
    // Asking for 200 rows is cut to the limit, and the whole squad of 17 still fits.
    EXPECT_EQ(TMNG_buildPlayerList(0, 200, TMNGGROUP_SQUAD | TMNGGROUP_PITCH), 17) << "at most 25 rows";
}

TEST_F(Tmng, LeagueListSortedByName)
{
    league();
    TMNG_open(-1);
    TMNG_buildLeagueList(0);
    // Aardvark, Moles, Zebra.
    EXPECT_EQ(listids(0), (std::vector<int>{2, 3, 1}));
    EXPECT_STREQ(TMNG_getTeamListTitle(0), "The League");
    EXPECT_EQ(TMNG_indexOfTeam(0, 1), 2);
    EXPECT_EQ(TMNG_indexOfTeam(0, 77), -1);
    EXPECT_EQ(TMNG_getTeamAt(0, 3), nullptr);
    // Outside a team list the id is 0, unlike the 65535 for a player outside the rows.
    EXPECT_EQ(TMNG_getTeamIdAt(0, -1), 0);
}

TEST_F(Tmng, AllTeamsListHasTheCustomTeamsInUseLastById)
{
    league();
    FcdbTable* edited = FCDB_getTable(FCDB_TEDITTEAMS);
    // Inserted with the higher id first, so 82 before 84 in the list does not come from the order
    // of insertion.
    for (int id : {84, 82})
        ASSERT_GE(FCDB_findOrInsert(edited, (uint32_t)id), 0);
    TMNG_open(-1);   // scans the custom teams
    EXPECT_EQ(LOADSAVE_getCustomTeamCount(), 2);
    TMNG_buildAllTeamsList(1, 7);
    EXPECT_EQ(listids(1), (std::vector<int>{2, 3, 1, 82, 84}));
    // The list holds five teams, and the limit marks where the custom ones begin: indexes 3 and 4.
    EXPECT_EQ(TMNG_getTeamLimit(1), 3) << "the database teams before them";
    EXPECT_STREQ(TMNG_getTeamListTitle(1), "The League");
    // Without custom teams the list is the league's.
    FCDB_clearTable(edited);
    // Scanned again by hand because the team management is not reopened after the table is
    // cleared.
    LOADSAVE_scanCustomTeams();
    TMNG_buildAllTeamsList(1, 7);
    EXPECT_EQ(listids(1), (std::vector<int>{2, 3, 1}));
    TMNG_freeTeamList(1);
    EXPECT_EQ(TMNG_getTeamCount(1), 0);
}
