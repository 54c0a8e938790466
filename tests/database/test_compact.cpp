// Compact competitions and custom cups: a competition packed and rebuilt
// by replay comes back as it was; a match abandoned stays to be played;
// custom cups of every format play to a winner and over-limit settings are
// refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "database/matchres.h"
#include "database/matchside.h"
#include "database/tourncompact.h"
#include "database/tourncustom.h"
#include "database/tournmatch.h"
#include "match/stat.h"
#include "tournfixture.h"

using namespace tourntest;

namespace {

// Plays on to the next user fixture still to be played, the user fixtures
// passed on the way simulated (skip of them).
Fixture* nextuserfixture(Competition* r, int skip = 0)
{
    for (int guard = 0; guard < 3000 && !r->finished; guard++) {
        TOURN_advanceAndSort(r);
        if (r->waiting) {
            r->waiting = 0;
            continue;
        }
        Fixture* f = TOURN_getCurrentFixture(r);
        if (f && FIX_user(*f) && !FIX_played(*f)) {
            if (skip-- <= 0)
                return f;
            TOURN_setOutcomeCode(r, OUTCOME_SIMULATE);
            TOURN_setUserFixture(&r->body, f, 0);
        }
    }
    return nullptr;
}

// The tables, fixtures and position of two records agree.
void expectsame(const Competition& a, const Competition& b)
{
    const CompetitionBody &x = a.body, &y = b.body;
    ASSERT_EQ(x.groupCount, y.groupCount);
    ASSERT_EQ(x.stagesCompleted, y.stagesCompleted);
    for (int g = 0; g < x.groupCount; g++) {
        EXPECT_EQ(memcmp(x.groups[g].teams, y.groups[g].teams, sizeof x.groups[g].teams), 0) << "group " << g;
        EXPECT_EQ(memcmp(x.groups[g].table, y.groups[g].table, sizeof x.groups[g].table), 0) << "table " << g;
    }
    ASSERT_EQ(x.nextFreeFixture, y.nextFreeFixture);
    // The user mark aside: the tests let the computer play user fixtures
    // by clearing it, where a replay keeps it.
    for (int i = 0; i < x.nextFreeFixture; i++) {
        Fixture f = x.fixtures[i], g = y.fixtures[i];
        f.flags &= ~1;
        g.flags &= ~1;
        EXPECT_EQ(memcmp(&f, &g, sizeof f), 0) << "fixture " << i;
    }
    EXPECT_EQ(x.currentFixture, y.currentFixture);
    EXPECT_EQ(a.fixturesRecorded, b.fixturesRecorded);
    EXPECT_EQ(a.finished, b.finished);
}

struct Compact : TournTest {
    std::unique_ptr<Competition> copy = std::make_unique<Competition>();
    void SetUp() override
    {
        TournTest::SetUp();
        clubs();
        tournstate.injuryOption = 2;
        tournstate.suspensionOption = 1;
    }
};

} // namespace

TEST_F(Compact, PackThenRebuildWithoutAUserMatchGivesTheSameCompetition)
{
    for (int kind : {4, 19}) {
        SCOPED_TRACE(kind);
        resetengine();
        ASSERT_EQ(create(kind, {3, 7}, 5), 1);
        // A few user matches in, then stopped before the next.
        for (int day = 0; day < 4; day++)
            ASSERT_NE(nextuserfixture(rec.get(), day ? 1 : 0), nullptr);
        CompactCompetition form{};
        ASSERT_EQ(TOURN_packCompact(rec.get(), &form, nullptr, 0, 1), (int)sizeof form);
        EXPECT_EQ(form.kind, kind);
        EXPECT_GT(form.outcomesUsed, 0);
        memset(copy.get(), 0, sizeof *copy);
        ASSERT_EQ(TOURN_rebuild(copy.get(), &form, nullptr, 0, 1, 0), 1);
        expectsame(*rec, *copy);
        Fixture* f = TOURN_getCurrentFixture(copy.get());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(FIX_user(*f));
        EXPECT_FALSE(FIX_played(*f));
    }
}

TEST_F(Compact, BothRecordsPlayOnAlikeAfterARebuild)
{
    ASSERT_EQ(create(4, {3}, 9), 1);
    ASSERT_NE(nextuserfixture(rec.get(), 5), nullptr);
    CompactCompetition form{};
    ASSERT_EQ(TOURN_packCompact(rec.get(), &form, nullptr, 0, 1), (int)sizeof form);
    ASSERT_EQ(TOURN_rebuild(copy.get(), &form, nullptr, 0, 1, 0), 1);
    // The form was copied into the slot: the two records share it now, so
    // the original is rebuilt alike before both play on.
    ASSERT_EQ(TOURN_rebuild(rec.get(), &form, nullptr, 0, 1, 0), 1);
    playout(rec.get());
    CompactCompetition again{};
    ASSERT_EQ(TOURN_packCompact(rec.get(), &again, nullptr, 0, 1), (int)sizeof again);
    ASSERT_EQ(TOURN_rebuild(copy.get(), &again, nullptr, 0, 1, 0), 1);
    EXPECT_EQ(copy->finished, 1u);
    expectsame(*rec, *copy);
}

TEST_F(Compact, AnAbandonedMatchStaysUnplayedWithCodeZero)
{
    ASSERT_EQ(create(4, {3}, 2), 1);
    Fixture* f = nextuserfixture(rec.get(), 2);
    ASSERT_NE(f, nullptr);
    int index = (int)(f - rec->body.fixtures);
    int used = rec->outcomesUsed;
    // Saved before the match; preparing it writes its outcome as stored.
    ASSERT_EQ(TOURN_fillCompact(rec.get(), 0), 1);
    ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
    const uint8_t* raw = (const uint8_t*)rec->compact;
    EXPECT_EQ((raw[986 + used / 4] >> (2 * (used % 4))) & 3, OUTCOME_STORED);
    ASSERT_EQ(TOURN_rebuild(rec.get(), rec->compact, nullptr, 0, 0, 1), 1);
    EXPECT_EQ(rec->abandoned, 1);
    raw = (const uint8_t*)rec->compact;
    EXPECT_EQ((raw[986 + used / 4] >> (2 * (used % 4))) & 3, OUTCOME_TOPLAY);
    const Fixture& again = rec->body.fixtures[index];
    EXPECT_FALSE(FIX_played(again)) << "left to be played";
    EXPECT_EQ(rec->body.currentFixture, index);
}

TEST_F(Compact, AStoredResultIsReplayedAsTheScore)
{
    ASSERT_EQ(create(4, {3}, 4), 1);
    Fixture* f = nextuserfixture(rec.get(), 1);
    ASSERT_NE(f, nullptr);
    int index = (int)(f - rec->body.fixtures);
    ASSERT_EQ(TOURN_fillCompact(rec.get(), 0), 1);
    ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
    memset(&matchlog, 0, sizeof matchlog);
    matchlog.score[0] = 6;
    matchlog.score[1] = 5;
    ASSERT_EQ(TOURN_rebuild(rec.get(), rec->compact, nullptr, 0, 0, 0), 1);
    const Fixture& played = rec->body.fixtures[index];
    EXPECT_TRUE(FIX_played(played));
    EXPECT_EQ(played.homeGoals, 6);
    EXPECT_EQ(played.awayGoals, 5);
    EXPECT_EQ(rec->compact->storedCount, 1);
    EXPECT_EQ(rec->compact->stored[0][0], 6);
    EXPECT_EQ(rec->compact->stored[0][1], 5);
}

// The rebuild after a match enters it in the user team's season record;
// after an abandoned one the record stays as it was.
TEST_F(Compact, TheRebuildAfterAMatchRecordsItForTheUserTeamUnlessAbandoned)
{
    struct Case {
        int abandoned;
        int goals, played;
    } cases[] = {{0, 3, 1}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abandoned);
        resetengine();
        ASSERT_EQ(create(4, {3}, 4), 1);
        const CompetitionSetup setup = makesetup(4, {3}, 4);
        TOURN_resetUserTeams(&setup);
        ASSERT_NE(nextuserfixture(rec.get(), 1), nullptr);
        ASSERT_EQ(TOURN_fillCompact(rec.get(), 0), 1);
        ASSERT_EQ(TOURN_prepareMatch(rec.get()), 1);
        memset(&matchlog, 0, sizeof matchlog);
        matchlog.score[0] = 2;
        matchlog.score[1] = 1;
        uint8_t extra[TOURN_SETTINGSBYTES] = {};
        ASSERT_EQ(TOURN_rebuild(rec.get(), rec->compact, extra, sizeof extra, 0, c.abandoned), 1);
        const int row = TOURN_findUserTeamRow(3);
        ASSERT_GE(row, 0);
        const UserTeamRecord& r = tournstate.userTeams[row];
        EXPECT_EQ(r.goalsFor + r.goalsAgainst, c.goals);
        const int won = (r.wonSheets >> 6) & 63, drawn = r.drawnLost & 63, lost = (r.drawnLost >> 6) & 63;
        EXPECT_EQ(won + drawn + lost, c.played);
    }
}

TEST_F(Compact, OutcomeCodesTwoBitsAUserFixture)
{
    CompactCompetition c{};
    TOURN_writeOutcomeCode(&c, 5, 3);
    const uint8_t* raw = (const uint8_t*)&c;
    EXPECT_EQ(raw[987], 3 << 2) << "fixture 5: byte 987 bits 2-3";
    TOURN_writeOutcomeCode(&c, 5, 1);
    EXPECT_EQ(raw[987], 1 << 2);
    TOURN_writeOutcomeCode(&c, 0, 2);
    EXPECT_EQ(raw[986], 2);
    TOURN_writeOutcomeCode(&c, TOURN_OUTCOMEMAX, 3);   // past the end: nothing
    TOURN_writeOutcomeCode(&c, -1, 3);
    EXPECT_EQ(raw[1081], 0);
    EXPECT_EQ(raw[985], 0);
}

TEST_F(Compact, TablesThatDoNotFitTheDataAreaPackNothing)
{
    // Room for 200 transfers.
    FCDB_free();
    FCDB_freeStats();
    FCDB_init(0, 0, 0, 200, 0, 0, 0, 7000);
    FCDB_reserveStats(0, 0);
    ASSERT_EQ(db.attach(), 1);
    ASSERT_EQ(create(4, {3}, 3), 1);
    ASSERT_NE(nextuserfixture(rec.get(), 12), nullptr);
    uint8_t extra[TOURN_SETTINGSBYTES] = {1, 2, 3};
    CompactCompetition out{};
    ASSERT_EQ(TOURN_packCompact(rec.get(), &out, extra, sizeof extra, 1), (int)sizeof out) << "it fits at first";
    // Every team sheet and transfer the tables hold beside the statistics
    // of the twenty teams: past the 4336 bytes.
    FcdbTable* sheets = FCDB_getTable(FCDB_TSHEETS);
    FcdbTable* transfers = FCDB_getTable(FCDB_TTRANSFERS);
    for (int id = 1; FCDB_freeSlots(sheets) > 0; id++)
        ASSERT_GE(FCDB_findOrInsert(sheets, (uint32_t)id), 0);
    for (int i = 0; FCDB_freeSlots(transfers) > 0; i++)
        ASSERT_GE(FCDB_insertRecord(transfers, (uint32_t)(101 + i)), 0);
    for (int team = 1; team <= 20; team++) {
        TOURN_keepTeam(rec.get(), (uint16_t)team);
        for (int p = 1; p <= 17; p++)
            dbtest::setstats(team * 100 + p, 1, 1, team);
    }
    const uint32_t offset = tournstate.sheetOffset;
    uint8_t data[64];
    memcpy(data, tournstate.data, sizeof data);
    memset(&out, 0, sizeof out);
    EXPECT_EQ(TOURN_packCompact(rec.get(), &out, extra, sizeof extra, 1), 0);
    EXPECT_EQ(tournstate.sheetOffset, offset) << "offsets left as they were";
    EXPECT_EQ(memcmp(tournstate.data, data, sizeof data), 0) << "the data area too";
    EXPECT_EQ(out.kind, 0) << "nothing copied";
}

// ---- Custom cups ----

struct CustomCup : Compact {
    int make(const uint8_t s[8], int teams, uint32_t seed = 1)
    {
        CompetitionSetup setup = makesetup(22, {1, 2}, seed);
        memcpy(setup.customSettings, s, 8);
        for (int i = 0; i < teams && i < 32; i++)
            setup.customTeams[i] = (uint16_t)(i + 1);
        memset(rec.get(), 0, sizeof *rec);
        return TOURN_create(rec.get(), &setup);
    }
};

TEST_F(CustomCup, EveryFormatFinishesWithAWinner)
{
    struct Case {
        uint8_t s[8];
    };
    const Case cases[] = {
        {{0, 4, 1, 0, 1, 1, 0, 1}},   // league of four, once
        {{0, 12, 1, 0, 1, 1, 3, 2}},  // league of twelve, home and away
        {{0, 20, 1, 0, 1, 1, 8, 2}},  // 380 fixtures, the most
        {{0, 28, 1, 0, 1, 1, 8, 1}},  // 378 fixtures
        {{1, 8, 2, 2, 1, 1, 2, 1}},   // two groups of four, two through, knock-out
        {{1, 16, 4, 2, 2, 1, 9, 2}},
        {{1, 32, 8, 2, 2, 1, 7, 1}},  // eight groups of four, sixteen through
        {{2, 4, 0, 0, 1, 1, 0, 1}},   // knock-out of four
        {{2, 8, 0, 0, 2, 2, 4, 1}},
        {{2, 16, 0, 0, 1, 1, 11, 1}},
        {{2, 32, 0, 0, 2, 1, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.s[0] << " teams " << (int)c.s[1] << " groups " << (int)c.s[2]);
        ASSERT_EQ(TOURN_checkCustomCup(c.s), 1);
        resetengine();
        ASSERT_EQ(make(c.s, c.s[1]), 1);
        ASSERT_GT(playout(rec.get()), 0);
        EXPECT_TRUE(rec->finished);
        EXPECT_EQ(rec->body.stagesCompleted, rec->body.stageCount);
        int winner = TOURN_getWinner(rec.get(), 0);
        EXPECT_GE(winner, 1);
        EXPECT_LE(winner, c.s[1]);
    }
}

TEST_F(CustomCup, OverLimitSettingsAreRefused)
{
    const uint8_t bad[][8] = {
        {3, 8, 0, 0, 1, 1, 0, 1},     // no such format
        {2, 1, 0, 0, 1, 1, 0, 1},     // one team
        {2, 33, 0, 0, 1, 1, 0, 1},    // over 32 teams
        {2, 12, 0, 0, 1, 1, 0, 1},    // a bracket not a power of two
        {2, 8, 0, 0, 3, 1, 0, 1},     // three-legged ties
        {2, 8, 0, 0, 1, 0, 0, 1},     // a final of no legs
        {2, 8, 0, 0, 1, 1, 12, 1},    // month 12
        {0, 8, 1, 0, 1, 1, 0, 3},     // league of three legs
        {1, 8, 0, 2, 1, 1, 0, 1},     // groups of none
        {1, 8, 8, 1, 1, 1, 0, 1},     // groups of one team
        {1, 12, 4, 3, 1, 1, 0, 1},    // twelve through: not a bracket
        {0, 32, 1, 0, 1, 1, 0, 2},    // 992 league fixtures
        {0, 29, 1, 0, 1, 1, 0, 1},    // 406 league fixtures
    };
    for (const auto& s : bad) {
        SCOPED_TRACE(testing::Message() << (int)s[0] << "," << (int)s[1] << "," << (int)s[2] << "," << (int)s[3]
                                        << "," << (int)s[4] << "," << (int)s[5] << "," << (int)s[6] << ","
                                        << (int)s[7]);
        EXPECT_EQ(TOURN_checkCustomCup(s), 0);
        uint32_t words[4096];
        EXPECT_EQ(TOURN_customCupStream(s, words, 4096), 0u);
        resetengine();
        EXPECT_EQ(make(s, s[1]), 0) << "no cup made";
    }
}

TEST_F(CustomCup, ARebuiltCustomCupMatchesTheOriginal)
{
    const uint8_t s[8] = {1, 8, 2, 2, 1, 1, 2, 1};
    ASSERT_EQ(make(s, 8, 3), 1);
    ASSERT_NE(nextuserfixture(rec.get(), 3), nullptr);
    CompactCompetition form{};
    ASSERT_EQ(TOURN_packCompact(rec.get(), &form, nullptr, 0, 1), (int)sizeof form);
    memset(copy.get(), 0, sizeof *copy);
    ASSERT_EQ(TOURN_rebuild(copy.get(), &form, nullptr, 0, 1, 0), 1);
    expectsame(*rec, *copy);
}

// The user team's season record from the finished match: goals, the win
// and the clean sheet, the tallies and the booking log's cards.
TEST_F(Compact, TheUserTeamsRecordFromTheMatchTalliesAndBookings)
{
    TeamView home{}, away{};
    home.id = 3;
    away.id = 7;
    matchteamsetup[0].view = &home;
    matchteamsetup[1].view = &away;
    tournstate.userCount = 1;
    tournstate.userIds[0] = 3;
    tournstate.userTeams[0].team = 3;
    memset(&matchlog, 0, sizeof matchlog);
    matchlog.score[0] = 2;
    matchlog.score[1] = 0;
    TeamMatchStats& t = matchlog.teams[0].stats;
    t.corners = 3;
    t.fouls = 4;
    t.offsides = 1;
    const uint8_t cards[4] = {0, BOOK_RED, BOOK_TEAM1, BOOK_TEAM1 | BOOK_RED};
    for (uint8_t flags : cards) {
        BookingEntry& b = matchlog.bookings[matchlog.bookingCount++];
        b.flags = flags;
        b.slot = 4;
        (flags & BOOK_TEAM1 ? matchlog.teams[1] : matchlog.teams[0]).stats.bookings++;
    }
    TOURN_recordUserMatch(rec.get());
    const UserTeamRecord& r = tournstate.userTeams[0];
    EXPECT_EQ(r.goalsFor, 2);
    EXPECT_EQ(r.goalsAgainst, 0);
    EXPECT_EQ((r.wonSheets >> 6) & 63, 1) << "won";
    EXPECT_EQ(r.wonSheets & 63, 1) << "a clean sheet";
    EXPECT_EQ(r.drawnLost, 0);
    EXPECT_EQ(r.yellow, 1);
    EXPECT_EQ(r.red, 1);
    EXPECT_EQ(r.fouls, 3 + 2 + 4 + 1) << "corners, bookings, fouls, offsides";
    EXPECT_EQ(tournstate.userTallies[0], r.fouls);
    // A second match, lost: the counters add up.
    matchlog.score[0] = 1;
    matchlog.score[1] = 3;
    TOURN_recordUserMatch(rec.get());
    EXPECT_EQ(r.goalsFor, 3);
    EXPECT_EQ(r.goalsAgainst, 3);
    EXPECT_EQ((r.drawnLost >> 6) & 63, 1) << "lost";
    EXPECT_EQ(r.wonSheets & 63, 1);
    EXPECT_EQ(r.yellow, 2);
    matchteamsetup[0].view = matchteamsetup[1].view = nullptr;
}
