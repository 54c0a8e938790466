// Fixtures and the calendar: the league schedule tables, the round robin,
// kick-offs, the play order and the date arithmetic.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "tournfixture.h"

using namespace tourntest;

namespace {

// Months count from 0, so 7 is August, and weekdays count from Sunday as 0. The defaulted
// comparison lets a whole date be checked at once, weekday included.
struct Date {
    int year, month, day, weekday;
    bool operator==(const Date&) const = default;
};

// Days counted on our calendar from Saturday 14 August of year 0.
Date calendar(int offset)
{
    // Offset 0 is the start date itself. Offset 17 is Tuesday 31 August, since (6 + 17) % 7 = 2,
    // and offset 18 rolls over to 1 September.
    Date d{0, 7, 14, 6};
    for (int i = 0; i < offset; i++) {
        // The month length depends on the month alone, not on the year. The year goes up when
        // December ends, so January to July of a season belong to year 1.
        if (++d.day > TOURN_monthLength(d.month)) {
            d.day = 1;
            if (++d.month == 12) {
                d.month = 0;
                d.year++;
            }
        }
        d.weekday = (d.weekday + 1) % 7;
    }
    return d;
}

// Every date of the season by (year, month, day), with its weekday.
std::map<std::tuple<int, int, int>, int> weekdays()
{
    // The eighteen-team table opens on Friday 13 August, one day before calendar() begins, so that
    // date is entered by hand.
    std::map<std::tuple<int, int, int>, int> m;
    Date f{0, 7, 13, 5};
    m[{f.year, f.month, f.day}] = f.weekday;
    // 330 days reach into July of year 1, well past the last league date: 27 May is offset 287.
    for (int i = 0; i < 330; i++) {
        Date d = calendar(i);
        m[{d.year, d.month, d.day}] = d.weekday;
    }
    return m;
}

// What a league table must contain: every ordered pair gives teams * (teams - 1) rows, so 20 * 19
// = 380 and 18 * 17 = 306. The dates are the number of different playing days.
struct LeagueCase {
    uint32_t table;
    int teams, rows, dates;
    Date first, last;
};

} // namespace

TEST(TournSchedule, LeagueTablesPlayEveryOrderedPairOnceInDateOrder)
{
    auto wd = weekdays();
    const LeagueCase cases[] = {
        {SCHED_LEAGUE20, 20, 380, 86, {0, 7, 14, 6}, {1, 4, 14, 0}},
        {SCHED_LEAGUE18, 18, 306, 49, {0, 7, 13, 5}, {1, 4, 27, 6}},
    };
    for (const LeagueCase& c : cases) {
        int rows = 0;
        // The row count leaves out the closing marker row, so t[rows] may still be read and must
        // start with SCHEDULE_END.
        const ScheduleRow* t = TOURN_scheduleTable(c.table, &rows);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(rows, c.rows);
        EXPECT_EQ(t[rows][0], SCHEDULE_END);
        std::set<std::pair<int, int>> pairs;
        std::set<std::tuple<int, int, int>> dates;
        std::set<std::tuple<int, int, int, int>> busy;   // date and slot
        // Sort key of a row: year, month, day. The shift makes August month 0 of the season, as (7
        // + 5) % 12 = 0, and January month 5.
        auto order = [](const ScheduleRow& r) { return std::make_tuple(r[6], (r[3] + 5) % 12, r[4]); };
        for (int i = 0; i < rows; i++) {
            const ScheduleRow& r = t[i];
            // Bytes 0 and 1 are team slots within the group, counted from 0, and not team ids. A
            // slot beyond the group's teams would pick no team.
            ASSERT_LT(r[0], c.teams);
            ASSERT_LT(r[1], c.teams);
            ASSERT_NE(r[0], r[1]);
            // The pair is kept in its order, so a and b may meet twice, but only with the sides
            // changed.
            EXPECT_TRUE(pairs.insert({r[0], r[1]}).second) << "row " << i << " repeats a pairing";
            std::tuple<int, int, int> day{r[6], r[3], r[4]};
            dates.insert(day);
            // This must stop the test before the lookup below, because indexing a map with a
            // missing date would add it with weekday 0.
            ASSERT_TRUE(wd.count(day)) << "row " << i << " lies outside the season";
            EXPECT_EQ(wd[day], r[2]) << "row " << i << " has the wrong weekday";
            // Date and slot together may occur once: no team plays twice on one day, whichever
            // side of the fixture it is on.
            EXPECT_TRUE(busy.insert({r[6], r[3], r[4], r[0]}).second) << "row " << i;
            EXPECT_TRUE(busy.insert({r[6], r[3], r[4], r[1]}).second) << "row " << i;
            EXPECT_TRUE(r[5] == LIGHT_DAY || r[5] == LIGHT_FLOOD);
            if (i > 0) {
                // Equal dates are allowed, since many rows share a day; only a step backwards
                // fails.
                EXPECT_LE(order(t[i - 1]), order(r)) << "row " << i << " is out of date order";
            }
        }
        EXPECT_EQ((int)pairs.size(), c.teams * (c.teams - 1));
        EXPECT_EQ((int)dates.size(), c.dates);
        // The extra brackets keep the commas of the braced date from splitting the macro's
        // arguments.
        EXPECT_EQ((Date{t[0][6], t[0][3], t[0][4], t[0][2]}), c.first);
        const ScheduleRow& l = t[rows - 1];
        EXPECT_EQ((Date{l[6], l[3], l[4], l[2]}), c.last);
    }
}

TEST(TournSchedule, TheTwentyTeamLeagueOpensAsPublished)
{
    int rows = 0;
    const ScheduleRow* t = TOURN_scheduleTable(SCHED_LEAGUE20, &rows);
    // Each row holds two team slots, weekday, month, day, light and year. Eight fixtures fall on
    // Saturday 14 August, one on Sunday and one on Monday, and the Monday one is the only floodlit
    // row here.
    const uint8_t first[10][7] = {{2, 6, 6, 7, 14, 1, 0},  {5, 4, 6, 7, 14, 1, 0},  {7, 1, 6, 7, 14, 1, 0},
                                  {11, 9, 6, 7, 14, 1, 0}, {12, 8, 6, 7, 14, 1, 0}, {15, 18, 6, 7, 14, 1, 0},
                                  {16, 10, 6, 7, 14, 1, 0}, {19, 17, 6, 7, 14, 1, 0}, {13, 3, 0, 7, 15, 1, 0},
                                  {0, 14, 1, 7, 16, 2, 0}};
    for (int i = 0; i < 10; i++)
        for (int k = 0; k < 7; k++)
            EXPECT_EQ(t[i][k], first[i][k]) << "row " << i << " byte " << k;
    int saturdays = 0;
    for (int i = 0; i < rows; i++) {
        saturdays += t[i][2] == 6;
        // Weekdays 4 and 5 must not occur, so this league never plays on a Thursday or a Friday.
        EXPECT_TRUE(t[i][2] == 6 || t[i][2] <= 3) << "row " << i << ": Saturday or Sunday to Wednesday";
    }
    EXPECT_EQ(saturdays, 289);
}

TEST(TournSchedule, CupTablesEndWithTheirMarker)
{
    struct Case {
        uint32_t table;
        int rows;
    } cases[] = {{SCHED_CUP32PRELIM, 1}, {SCHED_CUP32LAST32A, 2}, {SCHED_CUP32SEMI, 2}, {SCHED_CUP8SEMI, 2},
                 {SCHED_TOURGROUPS, 15}, {SCHED_SINGLEFINAL, 1},  {SCHED_NONE, 0},      {99, 0}};
    for (const Case& c : cases) {
        // Starting from -1 shows that the count is written in every case, even for the unknown
        // table 99, which must report 0.
        int rows = -1;
        TOURN_scheduleTable(c.table, &rows);
        EXPECT_EQ(rows, c.rows) << c.table;
    }
    int rows = 0;
    const ScheduleRow* g = TOURN_scheduleTable(SCHED_TOURGROUPS, &rows);
    std::set<std::pair<int, int>> met;
    // Lower slot first makes a meeting the same whichever team is at home. Fifteen rows giving
    // fifteen different pairs (6 * 5 / 2) leave no room for a repeat.
    for (int i = 0; i < rows; i++)
        met.insert({std::min(g[i][0], g[i][1]), std::max(g[i][0], g[i][1])});
    EXPECT_EQ(met.size(), 15u) << "every pair of six once";
}

TEST(TournSchedule, PairingTables)
{
    uint8_t a, b;
    // Entries run through the pairs of 32 slots, lower slot first: 0 to 30 are (0, 1) to (0, 31),
    // 31 is (1, 2), and 495 is the last, 32 * 31 / 2 - 1. Folding home and away into one number
    // checks both at once.
    TOURN_pairingEntry(0, 0, &a, &b);
    EXPECT_EQ(a * 100 + b, 0 * 100 + 1);
    TOURN_pairingEntry(0, 1, &a, &b);   // (0, 2): an even sum puts the higher at home
    EXPECT_EQ(a * 100 + b, 2 * 100 + 0);
    TOURN_pairingEntry(0, 495, &a, &b); // (30, 31)
    EXPECT_EQ(a * 100 + b, 30 * 100 + 31);
    // Table 1 goes by the lower slot instead of the sum: slot 0 stays at home in its row, while
    // slot 1 plays away.
    TOURN_pairingEntry(1, 31, &a, &b);  // (1, 2): lower index 1 is not a home row
    EXPECT_EQ(a * 100 + b, 2 * 100 + 1);
    TOURN_pairingEntry(1, 1, &a, &b);   // (0, 2)
    EXPECT_EQ(a * 100 + b, 0 * 100 + 2);
}

struct Calendar : ::testing::Test {
    std::unique_ptr<Competition> rec = std::make_unique<Competition>();
    void on(int month, int day, int weekday, int year)
    {
        // RunDate is ordered month, day, weekday, year, unlike the Date of these tests, so the
        // casts follow that order.
        rec->runDate = RunDate{(uint8_t)month, (uint8_t)day, (uint8_t)weekday, (uint8_t)year};
    }
    Date run() const { return {rec->runDate.year, rec->runDate.month, rec->runDate.day, rec->runDate.weekday}; }
    Date drawn() const { return {rec->drawDate.year, rec->drawDate.month, rec->drawDate.day, rec->drawDate.weekday}; }
};

TEST_F(Calendar, DaysRollOverMonthsAndSeasonYears)
{
    struct Case {
        Date from;
        int days;
        Date to;
    } cases[] = {
        {{0, 7, 28, 6}, 7, {0, 8, 4, 6}},   // 28 August + 7 = 4 September
        {{0, 11, 30, 4}, 3, {1, 0, 2, 0}},  // 30 December + 3 = 2 January of year 1
        {{1, 1, 28, 1}, 1, {1, 1, 29, 2}},  // 29 February exists
        {{1, 1, 29, 2}, 1, {1, 2, 1, 3}},
        {{0, 7, 31, 2}, 14, {0, 8, 14, 2}},
        {{0, 0, 10, 0}, 0, {0, 0, 10, 0}},
    };
    for (const Case& c : cases) {
        on(c.from.month, c.from.day, c.from.weekday, c.from.year);
        // With 1 as the last argument the given number of days is used. From 30 December, 3 days
        // pass the 31st and reach 2 January; the weekday goes from 4 to (4 + 3) % 7 = 0 and the
        // year goes up.
        TOURN_stepCalendar(rec.get(), c.days, 1);
        EXPECT_EQ(run(), c.to) << c.from.month << "/" << c.from.day << " + " << c.days;
        EXPECT_EQ(drawn(), c.to) << "the draw date follows";
    }
    on(7, 28, 6, 0);
    // Fourteen days from 28 August: three to the end of the month and eleven into September, on
    // the same weekday.
    TOURN_stepFortnight(rec.get());
    EXPECT_EQ(run(), (Date{0, 8, 11, 6}));
}

TEST_F(Calendar, GapPatternsByRoundsAWeek)
{
    // More rounds need denser weeks, but each pattern fills seven days before it repeats: 3 + 4, 3
    // + 2 + 2, 3 + 1 + 2 + 1 and 2 + 2 + 1 + 1 + 1. A bracket keeps whole weeks however many
    // rounds the record holds, and so does a league with 0 rounds.
    struct Case {
        int kind, rounds, stageType;
        std::vector<int> gaps;
    } cases[] = {
        {21, 38, STAGE_LEAGUE, {7, 7, 7}},         {21, 41, STAGE_LEAGUE, {3, 4, 3, 4}},
        {22, 92, STAGE_GROUPS, {3, 4, 3}},         {22, 93, STAGE_GROUPS, {3, 2, 2, 3}},
        {21, 150, STAGE_LEAGUE, {3, 1, 2, 1, 3}},  {21, 900, STAGE_LEAGUE, {2, 2, 1, 1, 1, 2}},
        {21, 900, STAGE_BRACKET, {7, 7}},          {21, 0, STAGE_LEAGUE, {7}},
    };
    for (const Case& c : cases) {
        rec->kind = (uint8_t)c.kind;
        rec->rounds = (uint16_t)c.rounds;
        rec->body.stageType = (uint8_t)c.stageType;
        // Every case starts again on day 1 of month 0. The longest total, 21 days, stays inside
        // that month, so plain day differences give the gaps.
        rec->drawDate = DrawDate{0, 1, 0, 1, 0};
        rec->dayOffset = 0;
        int total = 0;
        for (int gap : c.gaps) {
            int before = rec->drawDate.day;
            // With 0 as the last argument the 99 is ignored and the gap comes from the pattern.
            TOURN_stepCalendar(rec.get(), 99, 0);
            EXPECT_EQ(rec->drawDate.day - before, gap) << c.kind << " rounds " << c.rounds;
            total += gap;
        }
        EXPECT_EQ(rec->dayOffset, total);
    }
}

TEST_F(Calendar, CustomCupStartsAndStageRestarts)
{
    // The setting holds the month. Both starts are the first Sunday of that month, and the month
    // also decides the year: October falls in year 0, February in year 1.
    rec->setup.customSettings[6] = 9;   // October, year 0
    TOURN_setCustomCupStart(rec.get());
    EXPECT_EQ(run(), (Date{0, 9, 3, 0}));
    EXPECT_EQ(drawn(), (Date{0, 9, 3, 0}));
    rec->setup.customSettings[6] = 1;   // February, year 1
    TOURN_setCustomCupStart(rec.get());
    EXPECT_EQ(run(), (Date{1, 1, 6, 0}));
    // The draw date is 10 March of year 1, a Wednesday. Moving on by its weekday number, 3, gives
    // the 13th and weekday 6.
    rec->drawDate = DrawDate{2, 10, 3, 1, 2};
    TOURN_restartStageCalendar(rec.get());
    EXPECT_EQ(run(), (Date{1, 2, 13, 6})) << "on by as many days as the weekday number";
}

struct RoundRobin : TournTest {
    // A group of n teams (ids 101..) in a record of kind 21.
    CompetitionGroup& setup(int n, int legs)
    {
        // Each call wipes the whole record, so whatever a test wants to check from an earlier
        // setup must be checked before the next call.
        memset(rec.get(), 0, sizeof *rec);
        rec->body.owner = rec.get();
        rec->kind = 21;
        rec->body.groupCount = 1;
        // Fixed, nonzero words for the random generator make every run draw the same fixtures.
        for (int i = 0; i < 6; i++)
            rec->rng[i] = (uint32_t)(i * 977 + 13);
        rec->runDate = RunDate{7, 1, 0, 0};   // Sunday 1 August
        CompetitionGroup& g = group(0);
        g.teamCount = (uint8_t)n;
        g.legs = (uint8_t)legs;
        for (int i = 0; i < n; i++)
            g.teams[i] = (uint16_t)(101 + i);
        return g;
    }
};

TEST_F(RoundRobin, TwoTeamsMakeOneRoundALeg)
{
    CompetitionGroup& g = setup(2, 2);
    // Two teams need one round a leg, and the second leg turns the first one round. Starting on 1
    // August, both days fall in the same month, so the difference of 7 can be taken directly.
    ASSERT_EQ(TOURN_makeRoundRobin(rec.get(), 0), 1);
    ASSERT_EQ(g.fixtureCount, 2);
    EXPECT_EQ(rec->rounds, 2);
    const Fixture* f = body().fixtures;
    EXPECT_EQ(f[0].home, 102) << "slot 1 at home in the first leg";
    EXPECT_EQ(f[0].away, 101);
    EXPECT_EQ(f[1].home, 101);
    EXPECT_EQ(FIX_serial(f[0]), 0);
    EXPECT_EQ(FIX_serial(f[1]), 1);
    EXPECT_EQ(f[0].link, 0u);
    EXPECT_EQ(f[1].link, 1u);
    EXPECT_EQ(FIX_day(f[1]) - FIX_day(f[0]), 7);
}

TEST_F(RoundRobin, TwentyTeamsInTwoLegsMake38WeeklyRounds)
{
    CompetitionGroup& g = setup(20, 2);
    rec->runDate = RunDate{7, 14, 6, 0};   // Saturday 14 August
    ASSERT_EQ(TOURN_makeRoundRobin(rec.get(), 0), 1);
    ASSERT_EQ(g.fixtureCount, 380);
    EXPECT_EQ(rec->rounds, 38);
    std::set<std::pair<int, int>> pairs;
    std::map<int, std::set<int>> byDay;    // day offset -> teams
    // Turns a fixture's packed date back into a day offset by searching the calendar. The -1 for a
    // date not found is caught before the day is used.
    auto offset = [](const Fixture& f) {
        for (int k = 0; k < 400; k++) {
            Date d = calendar(k);
            if (d.year == FIX_year(f) && d.month == FIX_month(f) && d.day == FIX_day(f))
                return k;
        }
        return -1;
    };
    for (int i = 0; i < 380; i++) {
        const Fixture& f = body().fixtures[i];
        EXPECT_TRUE(pairs.insert({f.home, f.away}).second);
        int day = offset(f);
        ASSERT_GE(day, 0);
        EXPECT_EQ(day % 7, 0) << "fixture " << i;
        EXPECT_EQ(FIX_weekday(f), 6);
        EXPECT_TRUE(byDay[day].insert(f.home).second) << "a team twice in a round";
        EXPECT_TRUE(byDay[day].insert(f.away).second) << "a team twice in a round";
        EXPECT_EQ(FIX_hour(f), 19) << "Saturdays are floodlit";
        EXPECT_EQ(FIX_light(f), LIGHT_FLOOD);
    }
    EXPECT_EQ(pairs.size(), 380u);
    EXPECT_EQ(byDay.size(), 38u);
    // Thirty-eight different days, each a multiple of 7 and none after 259, mean that every week
    // from the start is used without a gap.
    EXPECT_EQ(byDay.rbegin()->first, 37 * 7);
}

TEST_F(RoundRobin, RefusesWhatDoesNotFitAndSkipsLoneTeams)
{
    // Thirty-two teams over two legs would need 32 * 31 = 992 fixtures, far more than the array
    // holds. The refusal must leave the fixture count at 0.
    CompetitionGroup& g = setup(32, 2);
    EXPECT_EQ(TOURN_makeRoundRobin(rec.get(), 0), 0);
    EXPECT_EQ(g.fixtureCount, 0);
    setup(20, 2).firstFixture = 1;
    EXPECT_EQ(TOURN_makeRoundRobin(rec.get(), 0), 0) << "380 from fixture 1 would run past the end";
    // A group of one or none returns 1, a success with no fixtures, so a caller can tell it from
    // the refusals above.
    CompetitionGroup& one = setup(1, 1);
    EXPECT_EQ(TOURN_makeRoundRobin(rec.get(), 0), 1);
    EXPECT_EQ(one.fixtureCount, 0);
    CompetitionGroup& none = setup(0, 1);
    EXPECT_EQ(TOURN_makeRoundRobin(rec.get(), 0), 1);
    EXPECT_EQ(none.fixtureCount, 0);
}

TEST_F(RoundRobin, SingleLegPlaysEachPairOnce)
{
    CompetitionGroup& g = setup(7, 1);
    ASSERT_EQ(TOURN_makeRoundRobin(rec.get(), 0), 1);
    ASSERT_EQ(g.fixtureCount, 21);
    EXPECT_EQ(rec->rounds, 7) << "seven rounds of three, one team resting in each";
    std::set<std::pair<int, int>> met;
    for (int i = 0; i < 21; i++) {
        const Fixture& f = body().fixtures[i];
        // Lower id first, so a pair that met twice with the sides changed would shrink the set
        // below 21.
        met.insert({std::min(f.home, f.away), std::max(f.home, f.away)});
    }
    EXPECT_EQ(met.size(), 21u);
}

TEST_F(RoundRobin, AOneRowTableGivesOneFixture)
{
    CompetitionGroup& g = setup(2, 1);
    rec->kind = 19;
    // One row gives one fixture, with the group's teams put in place of the row's slots. The date,
    // 25 August, is eleven days after the Saturday the season starts on, hence weekday 3.
    g.scheduleTable = SCHED_CUP32PRELIM;
    ASSERT_EQ(TOURN_makeScheduledFixtures(&body(), 0), 1);
    ASSERT_EQ(g.fixtureCount, 1);
    const Fixture& f = body().fixtures[0];
    EXPECT_EQ(FIX_serial(f), 0);
    EXPECT_EQ(f.home, 101);
    EXPECT_EQ(f.away, 102);
    EXPECT_EQ(FIX_day(f), 25);
    EXPECT_EQ(FIX_month(f), 7);
    EXPECT_EQ(FIX_weekday(f), 3);
    EXPECT_EQ(FIX_hour(f), 19);
    // Only the hour is settled here; the minute may fall on either half hour.
    EXPECT_TRUE(FIX_minute(f) == 0 || FIX_minute(f) == 30);
    EXPECT_EQ(FIX_light(f), LIGHT_FLOOD);
    EXPECT_FALSE(FIX_played(f));
}

TEST(TournKickOff, ByKindAndWeekday)
{
    struct Case {
        int kind, weekday, coin, hour, minute, light;
    } cases[] = {
        {4, 6, 0, 15, 0, LIGHT_DAY},   {4, 0, 1, 16, 0, LIGHT_DAY},   {4, 1, 0, 19, 0, LIGHT_FLOOD},
        {4, 3, 1, 20, 0, LIGHT_FLOOD}, {6, 0, 0, 18, 0, LIGHT_FLOOD}, {6, 0, 1, 19, 0, LIGHT_FLOOD},
        {6, 6, 1, 15, 30, LIGHT_DAY},  {6, 6, 0, 16, 0, LIGHT_DAY},   {6, 5, 1, 19, 30, LIGHT_FLOOD},
        {6, 2, 0, 20, 0, LIGHT_FLOOD},
    };
    for (const Case& c : cases) {
        Fixture f{};
        // The weekday sits in the top three bits of the time byte and the hour below it, so
        // Saturday is 6 << 5 = 192. Setting the kick-off must replace the hour and keep the
        // weekday, which the last check of the loop confirms.
        f.time = (uint8_t)(c.weekday << 5);
        TOURN_setKickOff(c.kind, &f, c.coin);
        EXPECT_EQ(FIX_hour(f), c.hour) << c.kind << " " << c.weekday << " " << c.coin;
        EXPECT_EQ(FIX_minute(f), c.minute) << c.kind << " " << c.weekday << " " << c.coin;
        EXPECT_EQ(FIX_light(f), c.light) << c.kind << " " << c.weekday << " " << c.coin;
        EXPECT_EQ(FIX_weekday(f), c.weekday);
    }
}

TEST(TournPlayOrder, DateThenTimeThenTheHigherTieThenSerial)
{
    // Packs a fixture by hand: the serial in the low 12 bits with the month above it, the year in
    // the low two bits of the date byte with the day above it, and the minute from bit 2 of the
    // flags. Day 30 of year 0 is stored as 120.
    auto fixture = [](int year, int month, int day, int hour, int minute, int group, int serial) {
        Fixture f{};
        f.serialMonth = (uint16_t)(serial | month << 12);
        f.date = (uint8_t)(year | day << 2);
        f.time = (uint8_t)hour;
        f.flags = (uint8_t)(minute << 2);
        f.group = (uint8_t)group;
        return f;
    };
    Fixture a = fixture(0, 11, 30, 20, 0, 0, 0);
    Fixture b = fixture(1, 0, 1, 12, 0, 0, 0);
    EXPECT_TRUE(TOURN_playsBefore(&a, &b)) << "December of year 0 before January of year 1";
    Fixture c = fixture(0, 3, 5, 15, 0, 2, 9);
    Fixture d = fixture(0, 3, 5, 15, 30, 9, 0);
    EXPECT_TRUE(TOURN_playsBefore(&c, &d));
    Fixture e = fixture(0, 3, 5, 15, 0, 7, 9);
    EXPECT_TRUE(TOURN_playsBefore(&e, &c)) << "on equal times the higher tie first";
    Fixture f = fixture(0, 3, 5, 15, 0, 2, 3);
    EXPECT_TRUE(TOURN_playsBefore(&f, &c)) << "then the serial";
    // A fixture must not come before itself, or a sort using this order would not be well defined.
    EXPECT_FALSE(TOURN_playsBefore(&c, &c));
}

TEST_F(RoundRobin, LeagueScheduleFollowsThePlayOrder)
{
    clubs();
    ASSERT_EQ(create(4, {1}), 1);
    ASSERT_EQ(body().scheduleCount, 380);
    // The order is strict, so neighbours may not even be equal: the serial settles whatever date,
    // time and tie leave level.
    for (int i = 1; i < 380; i++)
        EXPECT_TRUE(TOURN_playsBefore(TOURN_getScheduledFixture(rec.get(), 0, i - 1),
                                      TOURN_getScheduledFixture(rec.get(), 0, i)))
            << i;
    for (int i = 1; i < 380; i++)
        EXPECT_TRUE(TOURN_playsBefore(&body().fixtures[i - 1], &body().fixtures[i])) << "group fixtures sorted";
    // Index 380 is one past the last scheduled fixture and gives null, not a stray entry.
    EXPECT_EQ(TOURN_getScheduledFixture(rec.get(), 0, 380), nullptr);
}
