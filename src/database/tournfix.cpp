// Fixtures from schedule tables and round robins, kick-offs, play order and
// the competition calendar.
#include "database/tournfix.h"

#include <algorithm>
#include <cstring>

namespace {

// Cup tables.  Weekdays 0 Sunday .. 6 Saturday, months 0 January.
const ScheduleRow CUP32PRELIM[] = {{0, 1, 3, 7, 25, LIGHT_FLOOD, 0}, {SCHEDULE_END}};
// The columns are home slot, away slot, weekday, month, day, light and year of the season. The
// second row here has slot 1 at home on Wednesday 22 September of year 0, which makes it the
// return leg.
const ScheduleRow CUP32LAST32A[] = {{0, 1, 3, 8, 1, LIGHT_FLOOD, 0}, {1, 0, 3, 8, 22, LIGHT_FLOOD, 0}, {SCHEDULE_END}};
const ScheduleRow CUP32LAST32B[] = {{0, 1, 4, 8, 2, LIGHT_FLOOD, 0}, {1, 0, 4, 8, 23, LIGHT_FLOOD, 0}, {SCHEDULE_END}};
const ScheduleRow CUP32LAST16[] = {{0, 1, 3, 9, 6, LIGHT_FLOOD, 0}, {1, 0, 3, 9, 20, LIGHT_FLOOD, 0}, {SCHEDULE_END}};
const ScheduleRow CUP32QUARTER[] = {{0, 1, 3, 10, 3, LIGHT_FLOOD, 0}, {1, 0, 3, 10, 17, LIGHT_FLOOD, 0}, {SCHEDULE_END}};
// January falls in the season's second calendar year, so the last column turns to 1 from here on.
const ScheduleRow CUP32SEMI[] = {{0, 1, 4, 0, 5, LIGHT_FLOOD, 1}, {1, 0, 4, 0, 19, LIGHT_FLOOD, 1}, {SCHEDULE_END}};
const ScheduleRow CUP32FINAL[] = {{0, 1, 3, 1, 9, LIGHT_FLOOD, 1}, {SCHEDULE_END}};
const ScheduleRow CUP8QUARTER[] = {{0, 1, 3, 2, 1, LIGHT_FLOOD, 1}, {1, 0, 3, 2, 29, LIGHT_FLOOD, 1}, {SCHEDULE_END}};
const ScheduleRow CUP8SEMI[] = {{1, 0, 3, 3, 5, LIGHT_FLOOD, 1}, {0, 1, 3, 3, 19, LIGHT_FLOOD, 1}, {SCHEDULE_END}};
const ScheduleRow CUP8FINAL[] = {{0, 1, 3, 4, 24, LIGHT_FLOOD, 1}, {SCHEDULE_END}};
const ScheduleRow TOURGROUPS[] = {
    {0, 1, 6, 5, 19, LIGHT_DAY, 1},   {2, 3, 0, 5, 20, LIGHT_DAY, 1},   {4, 5, 1, 5, 21, LIGHT_FLOOD, 1},
    {5, 0, 3, 5, 23, LIGHT_FLOOD, 1}, {1, 2, 4, 5, 24, LIGHT_FLOOD, 1}, {3, 4, 5, 5, 25, LIGHT_FLOOD, 1},
    {3, 0, 0, 5, 27, LIGHT_DAY, 1},   {1, 5, 1, 5, 28, LIGHT_FLOOD, 1}, {2, 4, 2, 5, 29, LIGHT_FLOOD, 1},
    {0, 2, 4, 6, 1, LIGHT_FLOOD, 1},  {4, 1, 5, 6, 2, LIGHT_FLOOD, 1},  {5, 3, 6, 6, 3, LIGHT_DAY, 1},
    {0, 4, 1, 6, 5, LIGHT_FLOOD, 1},  {1, 3, 2, 6, 6, LIGHT_FLOOD, 1},  {5, 2, 3, 6, 7, LIGHT_FLOOD, 1},
    {SCHEDULE_END}};
const ScheduleRow TOURQUARTER[] = {{0, 1, 0, 6, 11, LIGHT_DAY, 1}, {SCHEDULE_END}};
const ScheduleRow TOURSEMI[] = {{1, 0, 3, 6, 14, LIGHT_DAY, 1}, {SCHEDULE_END}};
const ScheduleRow TOURFINAL[] = {{0, 1, 0, 6, 18, LIGHT_DAY, 1}, {SCHEDULE_END}};
const ScheduleRow SINGLEFINAL[] = {{0, 1, 0, 6, 25, LIGHT_DAY, 1}, {SCHEDULE_END}};

// The place in this list is the table number that streams give with DEF_TABLE, so the order has to
// match the SCHED_ constants. Number 0 means no table.
const ScheduleRow* const TABLES[SCHED_TABLES] = {
    nullptr,      TOURN_league20, TOURN_league18, CUP32PRELIM, CUP32LAST32A, CUP32LAST32B,
    CUP32LAST16,  CUP32QUARTER,   CUP32SEMI,      CUP32FINAL,  CUP8QUARTER,  CUP8SEMI,
    CUP8FINAL,    TOURGROUPS,     TOURQUARTER,    TOURSEMI,    TOURFINAL,    SINGLEFINAL,
};

// February has 29 days in every year; no leap-year rule is applied.
const int MONTHDAYS[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Round gap patterns: days between rounds, repeated.
const uint8_t PATTERNS[5][5] = {{7}, {3, 4}, {3, 2, 2}, {3, 1, 2, 1}, {2, 2, 1, 1, 1}};
// The rows of PATTERNS are padded with zeros, and this tells how many gaps count. Each pattern
// adds up to 7 days, so pattern p fits p rounds into a week.
const int PATTERNLENGTH[5] = {1, 2, 3, 4, 5};

// Custom cup start days by month, for season year 0 and year 1.
const uint8_t STARTDAY[2][12] = {{3, 7, 7, 4, 2, 6, 4, 1, 5, 3, 7, 5}, {2, 6, 5, 2, 7, 4, 2, 6, 3, 1, 5, 3}};

// Lower indices of the two-leg table's rows where the lower index is at home.
bool lowerathome2(int lower)
{
    static const uint8_t rows[] = {0, 2, 4, 6, 9, 11, 13, 16, 18, 20, 22, 24, 26, 28, 30};
    for (uint8_t r : rows)
        if (r == lower)
            return true;
    return false;
}

struct Pairs {
    uint8_t lo[496], hi[496];
    Pairs()
    {
        // Lists every pair of 32 teams once, 32 * 31 / 2 = 496 in all, ordered by the lower index:
        // entry 0 is (0, 1), entry 30 is (0, 31) and entry 31 is (1, 2).
        int k = 0;
        for (int a = 0; a < 32; a++)
            for (int b = a + 1; b < 32; b++, k++) {
                lo[k] = (uint8_t)a;
                hi[k] = (uint8_t)b;
            }
    }
};
const Pairs& pairs()
{
    static const Pairs p;
    return p;
}

void setdate(Fixture& f, int month, int day, int year, int weekday)
{
    // Month and serial share one word, year and day one byte, and weekday and hour another. The
    // setters mask out only their own bits so that the neighbours survive.
    f.serialMonth = (uint16_t)((f.serialMonth & 0x0FFF) | ((month & 15) << 12));
    f.date = (uint8_t)((year & 3) | ((day & 31) << 2));
    f.time = (uint8_t)((f.time & 31) | ((weekday & 7) << 5));
}

void settime(Fixture& f, int hour, int minute)
{
    f.time = (uint8_t)((f.time & 0xE0) | (hour & 31));
    // The minute sits above the two low flag bits, which are kept.
    f.flags = (uint8_t)((f.flags & 3) | ((minute & 63) << 2));
}

void setlight(Fixture& f, int light)
{
    // Light takes the top two bits of the group byte, so the group number has to be stored before
    // the light is set.
    f.group = (uint8_t)((f.group & 63) | ((light & 3) << 6));
}

void setserial(Fixture& f, int serial)
{
    f.serialMonth = (uint16_t)((f.serialMonth & 0xF000) | (serial & 0xFFF));
}

// Links every fixture of the group to itself and clears its user bit, after
// clearing the links of the whole body.
void relink(CompetitionBody* b, const CompetitionGroup& g)
{
    for (Fixture& f : b->fixtures)
        f.link = TOURN_NOLINK;
    for (int i = 0; i < g.fixtureCount; i++) {
        int k = g.firstFixture + i;
        if (k >= TOURN_FIXTURES)
            break;
        b->fixtures[k].link = (uint32_t)k;
        b->fixtures[k].flags &= (uint8_t)~FIXTURE_USER;
    }
}

void step(uint8_t& month, uint8_t& day, uint8_t& weekday, uint8_t& year, int days)
{
    if (days < 0)
        days = 0;
    // An int holds the sum, since a byte could overflow. 25 December plus 14 days gives 39, which
    // becomes 8 January with the year raised by one.
    int d = day + days;
    int m = month % 12;
    while (d > MONTHDAYS[m]) {
        d -= MONTHDAYS[m];
        if (++m == 12) {
            m = 0;
            year++;
        }
    }
    month = (uint8_t)m;
    day = (uint8_t)d;
    weekday = (uint8_t)((weekday + days) % 7);
}

} // namespace

const ScheduleRow* TOURN_scheduleTable(uint32_t number, int* rows)
{
    *rows = 0;
    if (number >= SCHED_TABLES || !TABLES[number])
        return nullptr;
    const ScheduleRow* t = TABLES[number];
    // The end row is not counted, so the caller can loop over the rows without testing for it.
    while (t[*rows][0] != SCHEDULE_END)
        (*rows)++;
    return t;
}

int TOURN_monthLength(int month)
{
    // The second remainder brings negative months into range: -1 gives 11, December.
    return MONTHDAYS[((month % 12) + 12) % 12];
}

void TOURN_pairingEntry(int twoLeg, int entry, uint8_t* a, uint8_t* b)
{
    const Pairs& p = pairs();
    entry = ((entry % 496) + 496) % 496;
    int lo = p.lo[entry], hi = p.hi[entry];
    // With one leg, the lower index comes first when the two indices add up to an odd number: (0,
    // 1) stays 0, 1 but (0, 2) becomes 2, 0. With two legs only the lower index decides.
    bool lowerhome = twoLeg ? lowerathome2(lo) : ((lo + hi) & 1) != 0;
    *a = (uint8_t)(lowerhome ? lo : hi);
    *b = (uint8_t)(lowerhome ? hi : lo);
}

void TOURN_setKickOff(int kind, Fixture* fixture, int coin)
{
    // The weekday is read back from the fixture, so its date must be set before this call.
    int wd = FIX_weekday(*fixture);
    int hour, minute = 0;
    if (kind == 6) {
        if (wd == 0)
            hour = 18 + coin;
        else if (wd == 6) {
            hour = coin ? 15 : 16;
            minute = coin ? 30 : 0;
        } else {
            hour = coin ? 19 : 20;
            minute = coin ? 30 : 0;
        }
    } else {
        hour = (wd == 0 || wd == 6 ? 15 : 19) + coin;
    }
    settime(*fixture, hour, minute);
    // The light follows from the hour: kick-offs from 18:00 on are floodlit.
    setlight(*fixture, hour > 17 ? LIGHT_FLOOD : LIGHT_DAY);
}

int TOURN_makeScheduledFixtures(CompetitionBody* body, int group)
{
    Competition* r = body->owner;
    CompetitionGroup& g = body->groups[group];
    // The count is cleared first, so a group with no table, or one refused for lack of room, ends
    // with no fixtures.
    g.fixtureCount = 0;
    int rows = 0;
    const ScheduleRow* t = TOURN_scheduleTable(g.scheduleTable, &rows);
    if (!t)
        return 1;
    if (g.firstFixture + rows > TOURN_FIXTURES)
        return 0;
    for (int i = 0; i < rows; i++) {
        const ScheduleRow& row = t[i];
        // One random number is drawn for each row, so the number and order of these calls decide
        // what later draws from the record yield.
        int coin = (int)(TOURN_random(r) & 1);
        Fixture& f = body->fixtures[g.firstFixture + i];
        f.homeGoals = f.awayGoals = 0;
        f.flags &= (uint8_t)~FIXTURE_PLAYED;
        // A slot number beyond the group's team array gives team 0 instead of reading past it.
        f.home = row[0] < TOURN_GROUPTEAMS ? g.teams[row[0]] : 0;
        f.away = row[1] < TOURN_GROUPTEAMS ? g.teams[row[1]] : 0;
        setdate(f, row[3], row[4], row[6], row[2]);
        f.group = (uint8_t)(group & 63);
        setlight(f, row[5]);
        // The serial is the row's place in the table and settles the order of fixtures that
        // otherwise share the same key.
        setserial(f, i);
        if (r->kind >= 16 && r->kind <= 20) {
            // Kinds 16 to 20 take the hour from the row's light: 19:00 or 19:30 under floodlights,
            // 12:30 or 13:30 by day.
            if (row[5] == LIGHT_FLOOD)
                settime(f, 19, 30 * coin);
            else
                settime(f, 12 + coin, 30);
        } else {
            TOURN_setKickOff(r->kind, &f, coin);
        }
    }
    g.fixtureCount = (uint16_t)(g.fixtureCount + rows);
    // The sort reads fixtureCount, so that is set first. Links are fixture positions, so they are
    // made only after the sort has moved the fixtures.
    TOURN_sortGroupFixtures(body, group);
    relink(body, g);
    return 1;
}

int TOURN_makeRoundRobin(Competition* record, int group)
{
    CompetitionBody* b = &record->body;
    CompetitionGroup& g = b->groups[group];
    int n = g.teamCount > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : g.teamCount;
    if (n < 2)
        return 1;
    int legs = g.legs < 1 ? 1 : g.legs > 2 ? 2 : g.legs;
    int total = n * (n - 1) / 2;
    // Both legs are counted before anything is written, so a refused group keeps its old fixtures.
    if (g.firstFixture + total * legs > TOURN_FIXTURES)
        return 0;

    // Rounds by the circle method: n - 1 rounds of n / 2 pairs for an even
    // n, n rounds with one team resting for an odd n.  Each pair takes its
    // home side from the pairing table, and a round lists its pairs in the
    // table's order (entries 1..495, then 0).
    struct Work {
        uint16_t roundSize[32];
        uint8_t pairA[496], pairB[496];
        uint16_t entry[16];
        uint8_t ring[32];
    } w;
    memset(&w, 0, sizeof w);
    // Five teams get six slots; whoever meets index 5 rests in that round.
    int m = n + (n & 1);                    // with a resting slot for an odd n
    for (int i = 0; i < m; i++)
        w.ring[i] = (uint8_t)i;
    int taken = 0, roundCount = 0;
    for (int round = 0; round < m - 1; round++) {
        int size = 0;
        for (int i = 0; i < m / 2; i++) {
            // Pairs are taken from the two ends inwards. Four teams start as 0 1 2 3, giving 0-3
            // and 1-2; after one turn the ring is 0 3 1 2, giving 0-2 and 3-1.
            int x = w.ring[i], y = w.ring[m - 1 - i];
            if (x >= n || y >= n)
                continue;
            int lo = x < y ? x : y, hi = x < y ? y : x;
            // Entry of (lo, hi) in the lexicographic table, counted from 1
            // so that entry 0 sorts last.
            int e = 31 * lo - lo * (lo - 1) / 2 + hi - lo - 1;
            int k = size++;
            // Insertion sort on the entry number, with entry 0, the pair (0, 1), ranked as 496.
            while (k > 0 && (w.entry[k - 1] == 0 ? 496 : w.entry[k - 1]) > (e == 0 ? 496 : e)) {
                w.entry[k] = w.entry[k - 1];
                k--;
            }
            w.entry[k] = (uint16_t)e;
        }
        for (int k = 0; k < size; k++) {
            // The pairs of all rounds go into one list, one round after another; roundSize is what
            // later tells where each round ends.
            TOURN_pairingEntry(legs >= 2, w.entry[k], &w.pairA[taken], &w.pairB[taken]);
            taken++;
        }
        w.roundSize[roundCount++] = (uint16_t)size;
        // Slot 0 stays, the others turn one place.
        uint8_t last = w.ring[m - 1];
        for (int i = m - 1; i > 1; i--)
            w.ring[i] = w.ring[i - 1];
        w.ring[1] = last;
    }

    // The draw date starts from the run date, with the gap pattern at its first step.
    record->drawDate = DrawDate{record->runDate.month, record->runDate.day, record->runDate.weekday,
                                record->runDate.year, 0};
    record->dayOffset = 0;
    // This must be set before the calendar is stepped, because TOURN_stepCalendar works out the
    // rounds per week from it.
    record->rounds = (uint16_t)(legs * roundCount);
    int serial = 0;
    for (int leg = 0; leg < legs; leg++) {
        int round = 0, count = 0;
        // Pairs from number 'split' on kick off late. In a round of 10 with split 4, the first
        // three are early and the other seven late; 0 or 1 makes them all late.
        int split = (int)(TOURN_random(record) % w.roundSize[0]);
        for (int p = 0; p < total; p++) {
            if (count >= w.roundSize[round] && round + 1 < roundCount) {
                round++;
                count = 0;
                TOURN_stepCalendar(record, 0, 0);
                // The first round's size serves for every round, as all rounds have the same
                // number of pairs.
                split = (int)(TOURN_random(record) % w.roundSize[0]);
            }
            int a = w.pairA[p], c = w.pairB[p];
            count++;
            bool late = count >= split;
            Fixture& f = b->fixtures[g.firstFixture + serial];
            // The second entry of the pair hosts in the first leg and the first entry in the
            // second, so each team is at home once.
            f.home = g.teams[leg % 2 == 0 ? c : a];
            f.away = g.teams[leg % 2 == 0 ? a : c];
            f.homeGoals = f.awayGoals = 0;
            f.flags &= (uint8_t)~FIXTURE_PLAYED;
            const DrawDate& d = record->drawDate;
            setdate(f, d.month, d.day, d.year, d.weekday);
            f.group = (uint8_t)(group & 63);
            if (d.weekday != 0 || g.roundCode == '9') {
                setlight(f, LIGHT_FLOOD);
                settime(f, 19, late ? 30 : 0);
            } else if (late && split >= 8) {
                // split is smaller than the round size, so this evening slot on a Sunday needs
                // rounds of at least nine pairs.
                setlight(f, LIGHT_FLOOD);
                settime(f, 19, 0);
            } else {
                setlight(f, LIGHT_DAY);
                settime(f, late ? 13 : 12, 30);
            }
            setserial(f, serial++);
        }
        // Also runs after the last leg, which leaves the draw date one gap beyond the last round,
        // ready for whatever is scheduled next.
        TOURN_stepCalendar(record, 0, 0);
    }
    // The count is added to, not set, so the group has to come in with 0.
    g.fixtureCount = (uint16_t)(g.fixtureCount + serial);
    relink(b, g);
    return 1;
}

uint32_t TOURN_fixtureKey(const Fixture* f)
{
    // The fields are packed from year down to minute, so comparing two keys compares kick-off
    // times. The group is stored inverted: at the same minute the higher group number comes first.
    return (uint32_t)FIX_year(*f) << 26 | (uint32_t)FIX_month(*f) << 22 | (uint32_t)FIX_day(*f) << 17 |
           (uint32_t)FIX_hour(*f) << 12 | (uint32_t)FIX_minute(*f) << 6 | (uint32_t)(63 - FIX_group(*f));
}

int TOURN_fixtureSerial(const Fixture* f)
{
    return FIX_serial(*f);
}

bool TOURN_playsBefore(const Fixture* a, const Fixture* b)
{
    uint32_t ka = TOURN_fixtureKey(a), kb = TOURN_fixtureKey(b);
    return ka < kb || (ka == kb && FIX_serial(*a) < FIX_serial(*b));
}

void TOURN_sortGroupFixtures(CompetitionBody* body, int group)
{
    const CompetitionGroup& g = body->groups[group];
    int first = g.firstFixture > TOURN_FIXTURES ? TOURN_FIXTURES : g.firstFixture;
    // Both ends are held to the fixture array, so a bad first index or count cannot take the sort
    // past it.
    int last = first + g.fixtureCount > TOURN_FIXTURES ? TOURN_FIXTURES : first + g.fixtureCount;
    std::stable_sort(body->fixtures + first, body->fixtures + last,
                     [](const Fixture& a, const Fixture& b) { return TOURN_playsBefore(&a, &b); });
}

void TOURN_buildSchedule(CompetitionBody* body, int mode)
{
    int n = 0;
    int groups = body->groupCount > TOURN_GROUPS ? TOURN_GROUPS : body->groupCount;
    for (int gi = 0; gi < groups; gi++) {
        const CompetitionGroup& g = body->groups[gi];
        // In mode 2, groups that have not been drawn yet are left out of the schedule.
        if (mode == 2 && !g.drawn)
            continue;
        for (int i = 0; i < g.fixtureCount && n < TOURN_FIXTURES; i++) {
            int k = g.firstFixture + i;
            if (k < TOURN_FIXTURES)
                body->schedule[n++] = (uint16_t)k;
        }
    }
    body->scheduleCount = (uint16_t)n;
    // Each fixture's place in the order (key, serial, place in the list)
    // is worked out once, not in every comparison: this runs after every
    // advance.  Sorting these distinct words gives the stable order.
    uint16_t listed[TOURN_FIXTURES];
    uint64_t order[TOURN_FIXTURES];
    for (int i = 0; i < n; i++) {
        const Fixture& f = body->fixtures[body->schedule[i]];
        listed[i] = body->schedule[i];
        // The key takes 28 bits, the serial 12 and the list position 16, so 56 bits in all fit the
        // word. The position makes every word different and finds the fixture again after the
        // sort.
        order[i] = ((uint64_t)TOURN_fixtureKey(&f) << 12 | (uint64_t)FIX_serial(f)) << 16 | (uint64_t)i;
    }
    std::sort(order, order + n);
    for (int i = 0; i < n; i++)
        body->schedule[i] = listed[order[i] & 0xFFFF];
}

void TOURN_stepCalendar(Competition* record, int days, int mode)
{
    // Mode 1 moves the run date by the given days and copies it to the draw date, leaving the
    // pattern step alone. Other modes ignore 'days' and move only the draw date, by the next gap
    // of the pattern.
    if (mode == 1) {
        RunDate& r = record->runDate;
        step(r.month, r.day, r.weekday, r.year, days);
        record->drawDate.month = r.month;
        record->drawDate.day = r.day;
        record->drawDate.weekday = r.weekday;
        record->drawDate.year = r.year;
        return;
    }
    int weeks = record->kind == 22 ? 46 : 40;
    // Rounds per week, rounded up: 38 rounds over 40 weeks give 1, a gap of 7 days; 50 rounds give
    // 2, gaps of 3 and 4 days in turn.
    int p = (record->rounds + weeks - 1) / weeks;
    if (record->body.stageType == STAGE_BRACKET)
        p = 1;
    p = p < 1 ? 1 : p > 5 ? 5 : p;
    DrawDate& d = record->drawDate;
    // Starts the pattern again when its gaps are used up, or when the step was left over from a
    // longer pattern.
    if (d.step >= PATTERNLENGTH[p - 1])
        d.step = 0;
    int gap = PATTERNS[p - 1][d.step];
    d.step++;
    record->dayOffset = (uint16_t)(record->dayOffset + gap);
    step(d.month, d.day, d.weekday, d.year, gap);
}

void TOURN_setCustomCupStart(Competition* record)
{
    // The remainder keeps the table index in range, which matters because this runs before the
    // settings are checked.
    int month = record->setup.customSettings[6] % 12;
    // January to July belong to the season's second year and the later months to its first. Month
    // 8 gives year 0 and day 5, so the cup starts on Sunday 5 September.
    int year = month <= 6 ? 1 : 0;
    uint8_t day = STARTDAY[year][month];
    record->drawDate = DrawDate{(uint8_t)month, day, 0, (uint8_t)year, 0};
    record->runDate = RunDate{(uint8_t)month, day, 0, (uint8_t)year};
}

void TOURN_restartStageCalendar(Competition* record)
{
    const DrawDate& d = record->drawDate;
    // The run date catches up with the draw date, which scheduling the last stage had moved ahead
    // on its own.
    record->runDate = RunDate{d.month, d.day, d.weekday, d.year};
    TOURN_stepCalendar(record, record->runDate.weekday, 1);
}

void TOURN_stepFortnight(Competition* record)
{
    // Mode 1 keeps both dates together, and 14 days leave the weekday unchanged.
    TOURN_stepCalendar(record, 14, 1);
}
