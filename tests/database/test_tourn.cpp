// The competition record: its generator, creation of every kind, refusals,
// queries, user-team records, player gains and outcome codes.
#include <gtest/gtest.h>

#include <set>

#include "tournfixture.h"

using namespace tourntest;

namespace {

// Loads the seeds into rng[0] upwards of a zeroed record, steps the generator, and returns only
// the last value drawn. Words without a seed stay 0, and steps must be at least 1 for a draw to
// happen.
uint32_t draw(std::initializer_list<uint32_t> seeds, int steps = 1)
{
    Competition r{};
    int i = 0;
    for (uint32_t s : seeds)
        r.rng[i++] = s;
    uint32_t v = 0;
    for (int k = 0; k < steps; k++)
        v = TOURN_random(&r);
    return v;
}

} // namespace

// Pins the carry to a flag, not the upper half of the sum. In the second case the low halves give
// 0x5678 + 0xDEF0 = 0x13568, so the word keeps 0x3568 and the result is one more, 0x3569. Adding
// the whole upper half, 0xACF1, would give 0xE259 instead.
TEST(TournGenerator, CarryIsOneWhenTheUnreducedSumReaches65536)
{
    // 0xFFFF + 1 carries exactly one into every higher word.
    EXPECT_EQ(draw({0, 0, 0, 0, 0xFFFF, 1}), 1u);
    // 32-bit seeds: the sum is far above 65536, the carry is still 1.
    EXPECT_EQ(draw({0, 0, 0, 0, 0x12345678, 0x9ABCDEF0}), 0x3569u);
}

TEST(TournGenerator, CounterWrapRipplesUpToTheResultWord)
{
    // Every word becomes 0xFFFF, then the counter wraps and the increment
    // runs through all of them: the result is w0 after the step, 0.
    EXPECT_EQ(draw({0, 0, 0, 0, 0, 0xFFFF}), 0u);
}

// All twelve values come from one record, so each draw depends on the state left by the one
// before. A change to the step or to the order of the words shows up here even if the carry tests
// still pass.
TEST(TournGenerator, GoldenSequence)
{
    Competition r{};
    const uint32_t seeds[6] = {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978, 0x8796A5B4, 0xC3D2E1F0};
    memcpy(r.rng, seeds, sizeof seeds);
    const uint32_t golden[12] = {0x53c4, 0xca1e, 0x5fc1, 0xe864, 0x472c, 0x50a2,
                                 0xaca8, 0xb873, 0x687e, 0x2a89, 0xc78e, 0x45be};
    for (uint32_t g : golden)
        EXPECT_EQ(TOURN_random(&r), g);
}

// Gives the fixture a short suite name; setup, rec and the helpers come from TournTest.
struct Tourn : TournTest {};

TEST_F(Tourn, SingleMatchesAreOneGroupOfTwo)
{
    clubs();
    struct Case {
        int kind, stageType, drawRule;
    } cases[] = {{0, 5, 36}, {1, 9, 33}, {2, 8, 33}, {3, 5, 36}, {23, 6, 36}};
    // The same record is used for every kind, so each create must replace what the previous one
    // left behind.
    for (const Case& c : cases) {
        ASSERT_EQ(create(c.kind, {4, 9}), 1) << c.kind;
        EXPECT_EQ(body().groupCount, 1) << c.kind;
        EXPECT_EQ(body().stageType, c.stageType) << c.kind;
        EXPECT_EQ(group(0).teamCount, 2) << c.kind;
        EXPECT_EQ(group(0).drawRule, c.drawRule) << c.kind;
        EXPECT_EQ(group(0).winPoints, 3);
        EXPECT_EQ(group(0).drawPoints, 1);
        EXPECT_EQ(group(0).lossPoints, 0);
        EXPECT_EQ(group(0).fixtureCount, 0) << "no fixture list for a single match";
        EXPECT_EQ(body().userTeams[0], 4) << "single matches keep the user order";
        EXPECT_EQ(TOURN_isScheduled(rec.get()), 0);
    }
}

// Creation still succeeds for these kinds, but yields a record with no groups and no schedule.
// Callers therefore cannot take a return of 1 to mean that there is something to play.
TEST_F(Tourn, KindsWithoutADefinitionStayEmpty)
{
    clubs();
    for (int kind : {5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24}) {
        ASSERT_EQ(create(kind, {3}), 1) << kind;
        EXPECT_EQ(body().groupCount, 0) << kind;
        EXPECT_EQ(body().scheduleCount, 0) << kind;
        // Or-ing the three fields checks them in one go: the result is 0 only if all of them are.
        // ASSERT stops at the first used slot rather than reporting every one.
        for (const Fixture& f : body().fixtures)
            ASSERT_EQ(f.home | f.away | f.flags, 0) << kind;
        TOURN_advance(rec.get());
        EXPECT_EQ(rec->fixturesRecorded, 0) << "the engine leaves kind " << kind << " alone";
    }
}

TEST_F(Tourn, LeaguesTakeTheirDivision)
{
    clubs();
    ASSERT_EQ(create(4, {5}), 1);
    EXPECT_EQ(group(0).teamCount, 20);
    // Everyone meets everyone twice: 20 * 19 = 380 here, and 18 * 17 = 306 for the smaller league
    // below.
    EXPECT_EQ(group(0).fixtureCount, 380);
    EXPECT_EQ(body().scheduleCount, 380);
    EXPECT_EQ(rec->enteredCount, 20);
    std::set<int> teams(group(0).teams, group(0).teams + 20);
    // Twenty distinct ids with lowest 1 and highest 20 leave no room for a gap or a duplicate.
    EXPECT_EQ(teams.size(), 20u);
    EXPECT_EQ(*teams.begin(), 1);
    EXPECT_EQ(*teams.rbegin(), 20);
    // Table rows are in name order before a ball is kicked.
    EXPECT_EQ(group(0).table[0].team, 1);
    // Team 10, not team 2, holds the second row, so ordering the table by id would fail here.
    EXPECT_EQ(group(0).table[1].team, 10);

    ASSERT_EQ(create(6, {25}), 1);
    EXPECT_EQ(group(0).teamCount, 18);
    EXPECT_EQ(group(0).fixtureCount, 306);
    EXPECT_EQ(group(0).teamListId, 2);
}

TEST_F(Tourn, CupsHoldTheirEntrants)
{
    clubs();
    // The chosen team and the cup entrants are set outside the setup record, so these calls have
    // to come before the create that uses them.
    TOURN_setChosenTeam(7);
    ASSERT_EQ(create(17, {7}), 1);
    EXPECT_EQ(body().groupCount, 4);
    // Eight teams in a knockout need 4 + 2 + 1 = 7 ties. Only the first four exist at creation,
    // while the limit covers the later rounds too.
    EXPECT_EQ(body().groupLimit, 7);
    // A multiset keeps duplicates, so a club drawn twice would make the comparison fail.
    std::multiset<int> eight;
    for (int g = 0; g < 4; g++) {
        EXPECT_EQ(group(g).legs, 2);
        EXPECT_EQ(group(g).fixtureCount, 2);
        eight.insert(group(g).teams, group(g).teams + 2);
    }
    EXPECT_EQ(eight, (std::multiset<int>{7, 75, 66, 76, 63, 60, 57, 67}));
    EXPECT_EQ(rec->pendingRedraws, 0);

    TOURN_setCupEntrant(0, 3);
    TOURN_setCupEntrant(1, 11);
    ASSERT_EQ(create(18, {3, 11}), 1);
    EXPECT_EQ(body().groupCount, 4);
    std::set<int> tour;
    for (int g = 0; g < 4; g++) {
        EXPECT_EQ(group(g).teamCount, 6);
        // Six teams meeting once each give 6 * 5 / 2 = 15 fixtures.
        EXPECT_EQ(group(g).fixtureCount, 15);
        tour.insert(group(g).teams, group(g).teams + 6);
    }
    EXPECT_EQ(tour.size(), 24u);
    EXPECT_TRUE(tour.count(3) && tour.count(11));

    ASSERT_EQ(create(19, {2}), 1);
    EXPECT_EQ(body().groupCount, 10);
    std::set<int> prelim;
    for (int g = 0; g < 10; g++) {
        EXPECT_EQ(group(g).teamsEntered, 2);
        EXPECT_EQ(group(g).fixtureCount, 1);
        prelim.insert(group(g).teams, group(g).teams + 2);
    }
    EXPECT_EQ(prelim.size(), 20u);
    EXPECT_EQ(*prelim.begin(), 1);
    EXPECT_EQ(*prelim.rbegin(), 20);
    EXPECT_EQ(TOURN_workArea()->metCount, 42) << "the prelim teams and the 22 fixed entrants";

    TOURN_setChosenTeam(12);
    ASSERT_EQ(create(20, {12}), 1);
    EXPECT_EQ(group(0).teams[0], 80);
    EXPECT_EQ(group(0).teams[1], 12);
    EXPECT_EQ(group(0).fixtureCount, 1);
    const Fixture& final = body().fixtures[0];
    EXPECT_TRUE(FIX_user(final));
    EXPECT_EQ(FIX_month(final), 6);
    EXPECT_EQ(FIX_day(final), 25);
}

TEST_F(Tourn, ScheduledKindsNeedOneToThirtyTwoUserTeams)
{
    clubs();
    ASSERT_EQ(create(4, {}), 0);
    EXPECT_EQ(rec->kind, 0);
    EXPECT_EQ(body().groupCount, 0) << "a refused record is left cleared";
    // The user list is empty and only the count is raised to 33, one over the limit, so the
    // refusal must come from the count itself.
    CompetitionSetup s = makesetup(19, {});
    s.userCount = 33;
    EXPECT_EQ(TOURN_create(rec.get(), &s), 0);
    EXPECT_EQ(create(0, {}), 1) << "a friendly needs none";
}

TEST_F(Tourn, UserTeamsAreShuffledForScheduledKinds)
{
    clubs();
    std::vector<uint16_t> users = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(create(4, users, 3), 1);
    std::vector<uint16_t> after(body().userTeams, body().userTeams + 8);
    EXPECT_NE(after, users);
    // Sorting the shuffled list must bring back the input, which proves that no team was lost or
    // doubled. The check before it only shows that the order changed.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, users);
}

TEST_F(Tourn, UserBitMarksEveryFixtureOfAUserTeam)
{
    clubs();
    ASSERT_EQ(create(4, {6}), 1);
    int marked = 0;
    for (const Fixture& f : body().fixtures) {
        bool mine = f.home == 6 || f.away == 6;
        EXPECT_EQ(FIX_user(f), mine);
        marked += mine;
    }
    // Team 6 has 19 opponents and meets each twice, hence 38.
    EXPECT_EQ(marked, 38);
}

TEST_F(Tourn, NewCompetitionClearsTheSlotWorkAreaARebuildKeepsIt)
{
    clubs();
    TOURN_workArea()->compact.advanceCount = 9;
    CompetitionSetup s = makesetup(4, {1});
    // Despite its name, fresh = 1 is the rebuild case: the count of 9 in the work area survives.
    // With fresh = 0 the area is cleared.
    s.fresh = 1;
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    EXPECT_EQ(TOURN_workArea()->compact.advanceCount, 9);
    EXPECT_EQ(rec->compact, &TOURN_workArea()->compact);
    s.fresh = 0;
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    EXPECT_EQ(TOURN_workArea()->compact.advanceCount, 0);
    TOURN_setActiveSlot1();
    ASSERT_EQ(TOURN_create(rec.get(), &s), 1);
    // The record points into the work area of the slot active at creation and holds no copy, so
    // switching slots before create changes where its compact data lives.
    EXPECT_EQ(rec->compact, &tournworkareas[1].compact);
}

TEST_F(Tourn, TablePositions)
{
    CompetitionGroup g{};
    // An absent team gets teamCount + 1, which is 1 for an empty group and 4 for a group of three.
    // A caller cannot tell the first of these from a real first place by the number alone.
    EXPECT_EQ(TOURN_getTablePosition(&g, 5), 1) << "an empty group";
    g.teamCount = 3;
    g.table[0].team = 4;
    g.table[1].team = 5;
    g.table[2].team = 6;
    EXPECT_EQ(TOURN_getTablePosition(&g, 6), 3);
    EXPECT_EQ(TOURN_getTablePosition(&g, 7), 4) << "absent from a group of three";
    // Position 15 gives row 1 and 17 falls just past row 2, so these positions count from 14,
    // unlike the 1-based result of TOURN_getTablePosition.
    EXPECT_EQ(TOURN_getTeamAtPosition(&g, 15), 5);
    EXPECT_EQ(TOURN_getTeamAtPosition(&g, 17), 0) << "past the group";
    EXPECT_EQ(TOURN_findRow(&g, 7), nullptr);
}

TEST_F(Tourn, ListsStopAtTwentyEntries)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    EXPECT_EQ(TOURN_listTeamFixtures(rec.get(), 0, 0, 8), 20) << "38 fixtures, 20 kept";
    // Index 19 is the last of the twenty kept entries; 20 must give null and not read beyond the
    // list.
    EXPECT_NE(TOURN_getTeamFixture(rec.get(), 0, 19), nullptr);
    EXPECT_EQ(TOURN_getTeamFixture(rec.get(), 0, 20), nullptr);
    // 14 August: eight Saturday games.
    EXPECT_EQ(TOURN_listRoundFixtures(rec.get(), 0, 0, 14, 7, 0), 8);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(FIX_day(*TOURN_getRoundFixture(rec.get(), 0, i)), 14);
    EXPECT_EQ(TOURN_listRoundFixtures(rec.get(), 0, 7, 14, 7, 0), 0) << "a group without fixtures";
    EXPECT_EQ(TOURN_listRoundFixtures(rec.get(), 0, 99, 14, 7, 0), 0);
}

TEST_F(Tourn, RoundNames)
{
    // The tie numbers sit on round boundaries. In kind 19 with one stage completed, the rounds
    // hold 16, 8, 4, 2 and 1 ties and so end at 15, 23, 27, 29 and 30; tie 31 is past the final
    // and gives 0.
    struct Case {
        int kind, completed, tie, name;
    } cases[] = {{4, 0, 0, 0},   {6, 0, 0, 11},  {20, 0, 0, 14}, {18, 0, 2, 7},  {18, 1, 3, 8},
                 {18, 1, 5, 9},  {18, 1, 6, 10}, {18, 1, 7, 0},  {19, 0, 5, 1},  {19, 1, 15, 2},
                 {19, 1, 23, 3}, {19, 1, 27, 4}, {19, 1, 29, 5}, {19, 1, 30, 6}, {19, 1, 31, 0},
                 {17, 0, 3, 11}, {17, 0, 5, 12}, {17, 0, 6, 13}, {17, 0, 9, 0}};
    for (const Case& c : cases) {
        rec->kind = (uint8_t)c.kind;
        rec->body.stagesCompleted = (uint8_t)c.completed;
        rec->waiting = 0;
        EXPECT_EQ(TOURN_getRoundName(rec.get(), c.tie), c.name) << c.kind << " tie " << c.tie;
    }
    rec->kind = 19;
    // stagesCompleted is still 0 here, left by the last case in the table.
    rec->waiting = 1;
    EXPECT_EQ(TOURN_getRoundName(rec.get(), 20), 1) << "still the draw while the record waits";
}

TEST_F(Tourn, UserTeamRecords)
{
    CompetitionSetup s = makesetup(4, {8, 3});
    TOURN_resetUserTeams(&s);
    // Rows follow the order of the setup's user list: team 8 takes row 0 and team 3 row 1.
    EXPECT_EQ(TOURN_findUserTeamRow(3), 1);
    EXPECT_EQ(TOURN_findUserTeamRow(5), -1);
    UserTeamRecord& r = tournstate.userTeams[1];
    // Two counts share each word, the first in the low six bits and the second from bit 6 up. Here
    // wins are 7 above a tally of 4, and losses 5 above 2 draws, so played is 7 + 2 + 5 = 14.
    r.wonSheets = (uint16_t)(4 | 7 << 6);
    r.drawnLost = (uint16_t)(2 | 5 << 6);
    r.goalsFor = 30;
    r.yellow = 6;
    EXPECT_EQ(TOURN_getWon(3), 7);
    EXPECT_EQ(TOURN_getDrawn(3), 2);
    EXPECT_EQ(TOURN_getLost(3), 5);
    EXPECT_EQ(TOURN_getPlayed(3), 14);
    EXPECT_EQ(TOURN_getTeamTally2(3), 4);
    EXPECT_EQ(TOURN_getGoalsFor(3), 30);
    EXPECT_EQ(TOURN_getTeamTally14(3), 6);
    EXPECT_EQ(TOURN_setWonKind17(3), 1);
    EXPECT_EQ(TOURN_wonKind17(3), 1);
    EXPECT_EQ(TOURN_wonKnockout32(3), 0);
    EXPECT_EQ(TOURN_getWon(3), 7) << "honour bits leave the counts alone";
    EXPECT_EQ(TOURN_setFinalPosition(3, 2), 1);
    EXPECT_EQ(TOURN_getFinalPosition(3), 2);

    // A team without a row: every query 0, every setter without effect.
    EXPECT_EQ(TOURN_getWon(5), 0);
    EXPECT_EQ(TOURN_getPlayed(5), 0);
    EXPECT_EQ(TOURN_setFinalPosition(5, 1), 0);
    EXPECT_EQ(TOURN_setWonKind19(5), 0);
    // Because unused rows carry team 0, a plain search for 0 would match one of them; the query
    // has to answer 0 all the same.
    EXPECT_EQ(TOURN_getFinalPosition(0), 0) << "team 0 marks an unused row";
}

TEST_F(Tourn, PlayerGains)
{
    // Left uninitialised on purpose of the check: for an unknown player the call must itself fill
    // in the id and zero every gain.
    PlayerGains g;
    TOURN_getPlayerGains(&g, 321);
    EXPECT_EQ(g.player, 321);
    for (uint8_t b : g.gains)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(TOURN_sumPlayerGains(321), 0);
    PlayerGains p{321, {0x21, 0x03, 0xF0, 0, 0x11}, 0};
    EXPECT_EQ(TOURN_setPlayerGains(&p), 1);
    // Each byte holds two gains of four bits, and the sum adds both halves: 0x21 gives 2 + 1, 0xF0
    // gives 15 + 0, and the total is 23.
    EXPECT_EQ(TOURN_sumPlayerGains(321), 1 + 2 + 3 + 15 + 2);
    p.gains[0] = 0;
    EXPECT_EQ(TOURN_setPlayerGains(&p), 1);
    EXPECT_EQ(tournstate.gainsCount, 1) << "replaced, not appended";
    // Starts at 1 because player 321 already holds a row; the ids from 1001 up never match his, so
    // each call appends.
    for (int i = 1; i < TOURN_GAINSMAX; i++) {
        PlayerGains q{(uint16_t)(1000 + i), {1}, 0};
        ASSERT_EQ(TOURN_setPlayerGains(&q), 1);
    }
    EXPECT_EQ(tournstate.gainsCount, TOURN_GAINSMAX);
    PlayerGains extra{5000, {1}, 0};
    EXPECT_EQ(TOURN_setPlayerGains(&extra), 0) << "the 109th is refused";
    EXPECT_EQ(tournstate.gainsCount, TOURN_GAINSMAX);
    p.gains[1] = 0x44;
    // The search for an existing row has to come before the test for a full table, or this update
    // would be refused.
    EXPECT_EQ(TOURN_setPlayerGains(&p), 1) << "a full table still replaces";
    TOURN_clearPlayerGains();
    EXPECT_EQ(TOURN_sumPlayerGains(321), 0);
}

TEST_F(Tourn, OutcomeCodesPackTwoBitsEach)
{
    CompactCompetition c{};
    TOURN_writeOutcomeCode(&c, 5, 2);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&c);
    // Four codes fit in a byte and code 0 starts at byte 986, so code 5 lies in byte 986 + 5 / 4 =
    // 987, shifted by 2 * (5 % 4) = 2 bits.
    EXPECT_EQ(raw[987], 2 << 2) << "code 5 sits in byte 987, bits 2-3";
    TOURN_writeOutcomeCode(&c, 4, 1);
    // Writing code 4 must change only its own two bits, since code 5 shares the byte.
    EXPECT_EQ(raw[987], (2 << 2) | 1);
    EXPECT_EQ(TOURN_getOutcomeCode(&c, 5), 2);
    TOURN_writeOutcomeCode(&c, 384, 3);
    EXPECT_EQ(TOURN_getOutcomeCode(&c, 384), 0) << "past the 384 codes";
    // The 384 codes fill bytes 986 to 1081. Byte 1082 is where code 384 would land, so a zero
    // there shows the write was dropped.
    EXPECT_EQ(raw[1082], 0);

    Competition r{};
    r.compact = &c;
    // One slot is left: the first call fills code 383 and raises the count to 384, and the second
    // must change nothing.
    r.outcomesUsed = 383;
    TOURN_setOutcomeCode(&r, 1);
    TOURN_setOutcomeCode(&r, 1);
    EXPECT_EQ(r.outcomesUsed, 384);
    EXPECT_EQ(TOURN_getOutcomeCode(&c, 383), 1);
}

TEST_F(Tourn, ARefusedDefinitionLeavesTheRecordEmpty)
{
    clubs();
    CompetitionSetup s = makesetup(7, {1});
    // The word 77 stands where the next keyword is expected, which makes the stream invalid after
    // a good start.
    const std::vector<uint32_t> bad = {DEF_STAGES, 1, DEF_GROUPS, 1, 77, DEF_ENDSTAGE, DEF_END};
    EXPECT_EQ(TOURN_createFromStream(rec.get(), &s, bad.data(), (uint32_t)bad.size()), 0);
    EXPECT_EQ(rec->kind, 0);
    // The definition lives in a local vector, so a refused record must not keep a pointer into it.
    EXPECT_EQ(body().stream, nullptr);
    // There is no DEF_ENDSTAGE or DEF_END, so only the length passed in tells the reader where to
    // stop.
    const std::vector<uint32_t> unended = {DEF_STAGES, 1, DEF_GROUPS, 1};
    EXPECT_EQ(TOURN_createFromStream(rec.get(), &s, unended.data(), (uint32_t)unended.size()), 0);

    // Two groups on the 380-row table need 760 fixtures: refused when built.
    const std::vector<uint32_t> big = {DEF_STAGES, 1, DEF_STAGETYPE, STAGE_GROUPS, DEF_SCHEDMODE, 48, DEF_GROUPS, 2,
                                       DEF_SELECT, 87, DEF_TEAMS, 20, DEF_TABLE, SCHED_LEAGUE20,
                                       DEF_SELECT, 88, DEF_TEAMS, 20, DEF_TABLE, SCHED_LEAGUE20,
                                       DEF_ENDSTAGE, DEF_END};
    EXPECT_EQ(TOURN_createFromStream(rec.get(), &s, big.data(), (uint32_t)big.size()), 0);
    EXPECT_EQ(body().groupCount, 0);
    // One of them fits.
    std::vector<uint32_t> one = big;
    // Element 7 is the value after DEF_GROUPS. Lowering it from 2 to 1 brings the need down to 380
    // fixtures, although the second DEF_SELECT block remains in the stream.
    one[7] = 1;
    EXPECT_EQ(TOURN_createFromStream(rec.get(), &s, one.data(), (uint32_t)one.size()), 1);
    EXPECT_EQ(group(0).fixtureCount, 380);
}
