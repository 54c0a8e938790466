// Competition statistics: records, clamps, the rating character and the
// stream.
#include <gtest/gtest.h>

#include <cstring>

#include "database/fcdbstat.h"
#include "dbfixture.h"

namespace {

using namespace dbtest;

// Puts competition statistics through the database's table and stream and checks what survives. A
// PlayerStatsView is filled, stored with FCDB_putPlayerStats at the index FCDB_getPlayerStats
// gave, and read back from the packed record; an index of -1 stands for a player without a record.
// The stream tests write the records of the teams in the team list, in list order, and read the
// bytes back into the table. The table, the team list and fcdbstatstable are global state, so the
// tests lean on the DbTest fixture for a known start.
TEST_F(DbTest, APlayerWithoutARecordReadsZeroAndQuestionMark)
{
    PlayerStatsView v;
    // Filled with 0x55 so that a field the call leaves unwritten cannot pass for the expected
    // zero.
    memset(&v, 0x55, sizeof v);
    EXPECT_EQ(FCDB_getPlayerStats(&v, 321), -1);    // an empty table is not read
    EXPECT_EQ(v.id, 321);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.team, 0);
    EXPECT_EQ(v.rating, '?');
}

TEST_F(DbTest, StoringClampsAndAnEmptyViewRemovesTheRecord)
{
    PlayerStatsView v;
    int index = FCDB_getPlayerStats(&v, 40);
    v.count = 3000;
    v.yellow = 20;
    v.assists = 5000;
    v.cleanSheets = 99;
    v.injury = 9;
    v.team = 17;
    v.banned = 1;
    EXPECT_EQ(FCDB_putPlayerStats(&v, 40, index), 1);
    // The caller's own view is clamped as well as the record: 3000 becomes 2047 (11 bits) and 20
    // becomes 15 (4 bits).
    EXPECT_EQ(v.count, 2047);
    EXPECT_EQ(v.yellow, 15);
    PlayerStatsView back = statsof(40);
    EXPECT_EQ(back.count, 2047);
    EXPECT_EQ(back.yellow, 15);
    EXPECT_EQ(back.assists, 1023);
    EXPECT_EQ(back.cleanSheets, 31);
    EXPECT_EQ(back.injury, 3);
    EXPECT_EQ(back.banned, 1);
    // The test sets banned but not suspension; the ban itself reads back as a suspension of 7.
    EXPECT_EQ(back.suspension, 7);
    EXPECT_EQ(back.team, 17);
    EXPECT_EQ(back.discipline, 15);

    PlayerStatsView empty{};
    EXPECT_EQ(FCDB_putPlayerStats(&empty, 41, -1), 0);    // nothing to store
    EXPECT_EQ(FCDB_getStatsCount(), 1);
    // Index 0 is the place of player 40, the one record in the table. Storing an empty view there
    // deletes it and returns 1, while the put above with -1 had nothing to delete and returned 0.
    EXPECT_EQ(FCDB_putPlayerStats(&empty, 40, 0), 1);     // removes the record
    EXPECT_EQ(FCDB_getStatsCount(), 0);
    EXPECT_EQ(FCDB_setStatsTeam(40, 3), nullptr);
}

TEST_F(DbTest, RatingCharactersFromZeroToQuestionMarkSurvive)
{
    for (int c = '0'; c <= '?'; c++) {
        PlayerStatsView v{};
        v.rating = (uint8_t)c;
        // With a null view the lookup just gives the index: -1 on the first pass, which inserts,
        // then the place of the record to overwrite.
        ASSERT_EQ(FCDB_putPlayerStats(&v, 7, FCDB_getPlayerStats(nullptr, 7)), 1);
        EXPECT_EQ(statsof(7).rating, c);
    }
}

TEST_F(DbTest, AFullTableStoresNothing)
{
    FCDB_freeStats();
    // Room for two records, so the third put below is refused with 0 and the count stays at 2.
    FCDB_reserveStats(0, 2);
    PlayerStatsView v{};
    v.count = 1;
    EXPECT_EQ(FCDB_putPlayerStats(&v, 3, -1), 1);
    EXPECT_EQ(FCDB_putPlayerStats(&v, 1, -1), 1);
    EXPECT_EQ(FCDB_putPlayerStats(&v, 2, -1), 0);
    EXPECT_EQ(FCDB_getStatsCount(), 2);
    // Player 3 went in first but stands at index 1, because player 1 sorts before him.
    EXPECT_EQ(FCDB_getPlayerStats(&v, 3), 1);    // kept in order
}

TEST_F(DbTest, StatsStreamOfOneTeamWithoutRecordsIsEightBytes)
{
    standard();
    FCDB_appendId(FCDB_getTable(FCDB_TTEAMLIST), 1);
    uint8_t out[64];
    memset(out, 0xEE, sizeof out);
    ASSERT_EQ(FCDB_writeStatsStream(out, sizeof out), 8u);
    // A 16-bit team count of 1, then the team's six-byte header: its id 1 in 16 bits and a 32-bit
    // squad mask, zero as no player has a record.
    const uint8_t want[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(out, want, 8), 0);
    // Too little room: nothing written, nothing noted as saved.
    memset(out, 0xEE, sizeof out);
    // A marker value: a refused write must leave savedCount alone, or unsaved records would count
    // as saved.
    fcdbstatstable.savedCount = 77;
    EXPECT_EQ(FCDB_writeStatsStream(out, 7), 0u);
    for (uint8_t b : out)
        ASSERT_EQ(b, 0xEE);
    EXPECT_EQ(fcdbstatstable.savedCount, 77u);
}

TEST_F(DbTest, StatsStreamRoundTrip)
{
    standard();
    FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    FCDB_appendId(list, 1);
    FCDB_appendId(list, 2);
    PlayerStatsView v{};
    v.count = 1500;
    v.yellow = 3;
    v.red = 1;
    v.suspension = 2;
    v.injury = 1;
    v.assists = 700;
    v.cleanSheets = 20;
    v.saves = 1000;
    v.rating = '5';
    v.team = 1;
    FCDB_putPlayerStats(&v, 103, -1);
    v.team = 2;
    v.count = 4;
    FCDB_putPlayerStats(&v, 217, -1);
    uint8_t stream[128];
    uint32_t n = FCDB_writeStatsStream(stream, sizeof stream);
    ASSERT_EQ(n, 28u);    // 2 + 6 + 7 + 6 + 7 = 28
    // Bit n of a team's mask stands for squad place n, so player 103, third in team 1, sets bit 2.
    // The seven-byte entries follow the mask.
    EXPECT_EQ(fcdb_rd16(stream + 4), 1u << 2);    // squad place 2 of team 1
    EXPECT_EQ(fcdb_rd16(stream + 15), 2u);         // team 2's header
    EXPECT_EQ(fcdb_rd16(stream + 19), 1u);         // squad place 16: high mask bit 0
    FCDB_clearStats();
    ASSERT_EQ(FCDB_readStatsStream(stream, n), n);
    EXPECT_EQ(FCDB_getStatsCount(), 2);
    PlayerStatsView a = statsof(103), b = statsof(217);
    EXPECT_EQ(a.count, 1500);
    EXPECT_EQ(a.red, 1);
    EXPECT_EQ(a.suspension, 2);
    EXPECT_EQ(a.assists, 700);
    EXPECT_EQ(a.cleanSheets, 20);
    EXPECT_EQ(a.saves, 1000);
    EXPECT_EQ(a.rating, '5');
    EXPECT_EQ(a.team, 1);
    EXPECT_EQ(b.count, 4);
    EXPECT_EQ(b.team, 2);

    // Cut short, or more entries than the table holds: nothing changes.
    EXPECT_EQ(FCDB_readStatsStream(stream, n - 5), 0u);
    // The 23 bytes end two bytes into the last entry, which starts at 21. The reader has to find
    // this out before it replaces the table, or the two records would be lost.
    EXPECT_EQ(FCDB_getStatsCount(), 2);
    // A team that is not the list's team at its place is skipped.
    fcdb_wr16(stream + 2, 2);
    // The first header now names team 2 where the list has team 1. Its entry is stepped over, yet
    // the return value still counts the whole stream.
    ASSERT_EQ(FCDB_readStatsStream(stream, n), n);
    EXPECT_EQ(FCDB_getStatsCount(), 1);
    // The read replaced the old records, so 103 is gone and 217 has moved up to index 0.
    EXPECT_EQ(FCDB_getPlayerStats(nullptr, 217), 0);
}

TEST_F(DbTest, TeamViewsSumTheirPlayersStatistics)
{
    standard();
    PlayerStatsView v{};
    v.count = 5;
    v.yellow = 1;
    v.red = 1;
    FCDB_putPlayerStats(&v, 101, -1);
    v.count = 2;
    FCDB_putPlayerStats(&v, 110, -1);
    TeamView t;
    FCDB_getTeam(&t, 1);
    EXPECT_EQ(t.statsTotal, 7);
    // Two players with one yellow and one red make 3 each: a yellow weighs 1 and a red 2.
    EXPECT_EQ(t.disciplineTotal, 6);
    // Sorting players by goals puts the scorer first.
    FcdbTable* l = FCDB_getTable(FCDB_TPLAYERLIST);
    FCDB_listTeamPlayers(1);
    FCDB_sortPlayerList(3);
    EXPECT_EQ(fcdb_rd16(l->records), 101);
    // Two goals put 110 next, ahead of the team-mates without a record.
    EXPECT_EQ(fcdb_rd16(l->records + 2), 110);
}

} // namespace
