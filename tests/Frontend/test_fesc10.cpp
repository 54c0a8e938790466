// The season lists with their real handlers on the sample data and a
// season started on the hub: the fixtures and results (SC10), the league
// and group tables (SC09), the team calendar (SC26) and the season review
// (SC65).
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "Frontend/fefixture.h"
#include "Frontend/fenav.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feuser.h"
#include "Frontend/screens/fesc09.h"
#include "Frontend/screens/fesc26.h"
#include "Frontend/screens/fesc65.h"
#include "Frontend/screens/seasonlist.h"
#include "cmn/ticks.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tourn.h"
#include "samplescreens.h"

using namespace fetest;

namespace {

// Test fixture for the season lists. A test starts a season, changes engine data such as fixtures,
// tables or statistics, and then enters a screen, because the screens take their data over at
// entry. It then sends messages and compares the screen objects and the screen's view struct with
// the engine data.
struct SeasonLists : SeasonScreens {
    void SetUp() override
    {
        SeasonScreens::SetUp();
        nameusers({"ABC", "DEF", "GHI", "JKL"});
    }
    void TearDown() override
    {
        // SC65 leaves this flag set when it is entered, so it is cleared here to keep it from
        // reaching the next test.
        FE_setFlagOff();
        SeasonScreens::TearDown();
    }
    // A season of 'users' user teams (list 0's teams 1, 6, 11, 16) started
    // on its hub; the league is the current competition.
    static void startseason(int users = 1)
    {
        // The mode and the chosen teams must be set before SC58 is entered, since entering the hub
        // is what creates the season. User u gets mark u + 1 at index u * 5, so two users put 1 at
        // index 0 and 2 at index 5.
        FE_setGameMode(GAMEMODE_SEASON);
        for (int u = 0; u < users; u++)
            feseason.chosenMarks[u * 5] = (uint8_t)(u + 1);
        FE_enterScreen("SC58");
        // A failed ASSERT in a helper leaves only the helper. The test goes on, then without a
        // selected competition.
        ASSERT_TRUE(SEASON_isCreated());
        FE_selectCompetition(0);
    }
    static Competition* league() { return FE_getCompetitionSlot(0); }
    static int user() { return SEASON_stepUserTeam(0); }
    using SeasonScreens::object;
    // Builds a four-character name from the first two letters of the prefix and a two-digit
    // number, so ("CN", 3) finds "CN03". The using line above keeps the inherited overload
    // visible, which this one would otherwise hide.
    static FeObject* object(const char* prefix, int n)
    {
        char name[8];
        snprintf(name, sizeof name, "%.2s%02d", prefix, n);
        return FEOBJ_findObject(FE_makeId(name));
    }
    // A missing object counts as not shown, so a false result does not prove that the object
    // exists and is hidden.
    static bool shown(const char* name) { return object(name) && !(object(name)->flags & FEOBJ_HIDDEN); }
    // A missing object and an object without literal text both give the empty string.
    static std::string literal(const FeObject* o) { return o && o->literalText ? o->literalText : ""; }
    // Unlike literal(), this reads the object without a null check, so the object must exist.
    static std::string shape(const FeObject* o) { return FE_idToName(o->f.shape); }
    static std::string name(int team)
    {
        char n[32];
        SEASON_getTeamName(n, team);
        return n;
    }
    // The league's table row of the user team moved to 'index'.
    static void placeuser(int index)
    {
        // Whole rows are swapped and nothing is sorted again, so the points travel with the teams
        // and the table need not be in points order afterwards. If the loop meets the user team a
        // second time at 'index', it swaps that row with itself, which changes nothing. 'index'
        // counts from 0 and must be below teamCount.
        CompetitionGroup* g = TOURN_getGroup(league(), 0, 0);
        for (int i = 0; i < g->teamCount; i++)
            if (g->table[i].team == user())
                std::swap(g->table[i], g->table[index]);
    }
};

// ---- SC10 ----

TEST_F(SeasonLists, FixturesOfTheNextMatchDayByTheirCount)
{
    startseason();
    const Fixture* f = TOURN_getCurrentFixture(league());
    ASSERT_NE(f, nullptr);
    // The league's day made exactly ten fixtures: no arrows, BT01 leads
    // nowhere up or down, so the list cannot be reached.
    int listed = TOURN_listRoundFixtures(league(), 0, 0, FIX_day(*f), FIX_month(*f), FIX_year(*f));
    // Brings the day up to ten matches by moving unplayed fixtures from other dates onto it.
    // Fixtures already on the day are skipped because 'listed' has counted them. With 8 listed at
    // the start, two are moved.
    for (int i = 0; i < league()->body.nextFreeFixture && listed < 10; i++) {
        Fixture& x = league()->body.fixtures[i];
        if (!FIX_played(x) && (x.date != f->date || FIX_month(x) != FIX_month(*f))) {
            x.date = f->date;
            // Only the top four bits come from the current fixture and the low twelve stay the
            // fixture's own: 0x3012 combined with 0x8045 gives 0x8012.
            x.serialMonth = (uint16_t)((x.serialMonth & 0xFFF) | (f->serialMonth & 0xF000));
            listed++;
        }
    }
    FE_enterScreen("SC10");
    ASSERT_EQ(fefixtureview.count, 10);
    EXPECT_EQ(object("PG01")->f.textId, 102);
    // The date is put together from weekday, day, month and year. Months count from 0 with text
    // 152 as January, and years count from 1999, so a stored year of 1 reads 2000.
    EXPECT_EQ(literal(object("PG02")), text(SEASONLIST_weekdayString(FIX_weekday(*f))) + " " +
                                           std::to_string(FIX_day(*f)) + " " + text(152 + FIX_month(*f)) + " " +
                                           std::to_string(1999 + FIX_year(*f)));
    EXPECT_FALSE(shown("AU00"));
    EXPECT_FALSE(shown("AD00"));
    EXPECT_FALSE(shown("BBG1")) << "the hub's badges under the rows are hidden";
    EXPECT_FALSE(shown("BBG2"));
    EXPECT_EQ(object("BT01")->f.up, 0u);
    EXPECT_EQ(object("BT01")->f.down, 0u);
    // Row r uses controller 6 + r, with its home team in CN00 to CN09 and its away team in CN10 to
    // CN19.
    for (int r = 0; r < 10; r++) {
        EXPECT_TRUE(FE_isControllerEnabled(6 + r)) << r;
        EXPECT_EQ(literal(object("CN", r)), name(fefixtureview.rows[r].home)) << r;
        EXPECT_EQ(literal(object("CN", r + 10)), name(fefixtureview.rows[r].away)) << r;
        // The shape is checked on the user team's own side of the row. In a row without the user
        // team it is the away name that is checked.
        const bool mine = fefixtureview.rows[r].home == user() || fefixtureview.rows[r].away == user();
        EXPECT_EQ(shape(object("CN", fefixtureview.rows[r].home == user() ? r : r + 10)), mine ? "rd01" : "bk01");
        // A played fixture (the engine plays those before the user's at
        // once) shows its score; the user's its empty score box; the others
        // the versus marker.
        const FeFixtureRow& row = fefixtureview.rows[r];
        const bool box = mine || row.played;
        EXPECT_EQ(!(object("VS", r)->flags & FEOBJ_HIDDEN), !box) << r;
        EXPECT_EQ(!(object("YP", r)->flags & FEOBJ_HIDDEN), box) << r;
        if (box) {
            EXPECT_EQ(literal(object("YP", r)), row.played ? std::to_string(row.homeGoals) + " - " +
                                                                 std::to_string(row.awayGoals)
                                                           : "")
                << r;
        }
    }

    // Sixteen rows (the first round of the 32-team cup): the list is
    // entered from below at its last row and scrolls six rows.
    for (int i = 10; i < 16; i++)
        fefixtureview.rows[i] = fefixtureview.rows[i - 10];
    // The row after the last one carries FE_FIXTUREEND in its user field, so the end mark and the
    // count have to be changed together.
    fefixtureview.rows[16] = FeFixtureRow{};
    fefixtureview.rows[16].user = FE_FIXTUREEND;
    fefixtureview.count = 16;
    send(FEMSG_PAD_DOWN, "BT01");
    EXPECT_EQ(fefixtureview.cursor, 0);
    FE_setHighlight(FE_getScreen(), id("CN00"));
    // The limit of 40 ends the loop even if the list never stops taking the message.
    int moved = 0;
    while (send(FEMSG_PAD_DOWN, "CN00") == FEMSG_RETURN_CANCEL_FURTHER_PROCESSING && moved < 40)
        moved++;
    // Nine steps take the cursor from row 0 to row 9, then six more scroll the offset from 0 to 6.
    // The last fixture, index 15, is then offset 6 plus cursor 9.
    EXPECT_EQ(moved, 9 + 6);
    EXPECT_EQ(fefixtureview.offset, 6);
    EXPECT_TRUE(shown("AU00"));
    EXPECT_FALSE(shown("AD00"));
    EXPECT_TRUE(FE_isControllerEnabled(5));
    int32_t x, y;
    FE_getControllerOffset(5, &x, &y);
    // The marker moves 28 units for each row, so it stands at 252 on the tenth row.
    EXPECT_EQ(y, 9 * 28);
    EXPECT_EQ(literal(object("CN", 9)), name(fefixtureview.rows[15].home));
    for (int i = 0; i < 10; i++)
        send(FEMSG_PAD_UP, "CN00");
    // Of the ten steps up, nine bring the cursor from 9 to 0 and the tenth scrolls the offset from
    // 6 to 5.
    EXPECT_EQ(fefixtureview.cursor, 0);
    EXPECT_EQ(fefixtureview.offset, 5);
    send(FEMSG_PAD_UP, "BT01");
    EXPECT_EQ(fefixtureview.cursor, 9);

    // A date without fixtures: the heading and the date only.
    FE_enterScreen("SC58");
    FE_selectCompetition(0);
    // TOURN_FIXTURES is one past the last fixture index and stands for no current fixture. The
    // real index is put back straight after the screen is entered, when the list has already been
    // built.
    const uint16_t kept = league()->body.currentFixture;
    league()->body.currentFixture = TOURN_FIXTURES;
    FE_enterScreen("SC10");
    league()->body.currentFixture = kept;
    EXPECT_EQ(fefixtureview.count, 0);
    EXPECT_EQ(object("PG01")->f.textId, 102);
    EXPECT_NE(literal(object("PG02")), "");
    for (int r = 0; r < 10; r++)
        EXPECT_FALSE(FE_isControllerEnabled(6 + r)) << r;
}

TEST_F(SeasonLists, APlayedFixtureShowsItsScoreAndWeekdayZeroIsSunday)
{
    startseason();
    Fixture* f = TOURN_getCurrentFixture(league());
    ASSERT_NE(f, nullptr);
    f->flags |= FIXTURE_PLAYED;
    f->homeGoals = 3;
    f->awayGoals = 1;
    // Keeps the low five bits and clears the weekday above them. Like the score and the played
    // flag, this must happen before the screen is entered.
    f->time &= 0x1F;    // weekday 0
    FE_enterScreen("SC10");
    // The fixture's position in the list is not known beforehand, so its row is found by the pair
    // of teams. If it is not listed, row stays -1 and the assertion stops the test.
    int row = -1;
    for (int r = 0; r < fefixtureview.count; r++)
        if (fefixtureview.rows[r].home == f->home && fefixtureview.rows[r].away == f->away)
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(literal(object("YP", row)), "3 - 1");
    EXPECT_TRUE(object("VS", row)->flags & FEOBJ_HIDDEN);
    // rfind with position 0 can match only at the start of the string, so this tests that the date
    // begins with text 151 and a space.
    EXPECT_EQ(literal(object("PG02")).rfind(text(151) + " ", 0), 0u) << literal(object("PG02"));
    // Weekdays 1 to 7 follow 144 + weekday, as in 1 to 145 and 7 to 151. Weekday 0 is the
    // exception and shares 151 with 7.
    const struct {
        int weekday, string;
    } days[] = {{0, 151}, {1, 145}, {6, 150}, {7, 151}};
    for (const auto& d : days)
        EXPECT_EQ(SEASONLIST_weekdayString(d.weekday), d.string) << d.weekday;
    // Back and Save go to the season's hub.
    EXPECT_EQ(send(FEMSG_BUTTON_SELECTED, "BT03"), FEMSG_RETURN_DONT_SELECT_BUTTON);
    EXPECT_EQ(screen(), "SC58");
}

// Save and Back on the fixtures and on the table lead to the competition's
// hub (a season's next match, a custom cup's own hub); Save writes the
// competition to the save file first, Back writes nothing.
TEST_F(SeasonLists, SaveAndBackLeadToTheCompetitionsHubAndOnlySaveWrites)
{
    // The counter is static so that the hook's lambda can reach it without a capture.
    static int written;
    loadsavebeforerename = [] { written++; };
    const struct {
        const char* screen;
        const char* save;
        const char* back;
    } lists[] = {{"SC10", "BT02", "BT03"}, {"SC09", "BT03", "BT04"}};
    for (const bool cup : {false, true}) {
        if (cup) {
            // The season of the first pass has to be freed before the custom cup is set up.
            // Entering SC07 then creates the cup's competition.
            SEASON_free();
            setupcustomcup();
            FE_enterScreen("SC07");
            ASSERT_TRUE(SEASON_isCreated());
        } else {
            startseason();
        }
        const char* hub = cup ? "SC07" : "SC58";
        for (const auto& l : lists)
            for (const bool save : {true, false}) {
                // Each press leaves the list for the hub, so the list is entered again for every
                // button. The counter is reset after entry so that it covers the press alone.
                FE_enterScreen(l.screen);
                written = 0;
                EXPECT_EQ(send(FEMSG_BUTTON_SELECTED, save ? l.save : l.back), FEMSG_RETURN_DONT_SELECT_BUTTON);
                EXPECT_EQ(screen(), hub) << l.screen << (save ? " save" : " back") << (cup ? " in a cup" : "");
                EXPECT_EQ(written, save ? 1 : 0) << l.screen << (cup ? " in a cup" : "");
            }
    }
    // The hook is global and would go on counting in later tests if it stayed set.
    loadsavebeforerename = nullptr;
}

// ---- SC09 ----

TEST_F(SeasonLists, TheTableOpensAroundTheUserTeamInTheEnginesOrder)
{
    startseason();
    // Ten of the twenty rows are visible, so top stays between 0 and 10. Place 10 opens at top 5,
    // with four teams visible above the user's. Places 1 and 3 are too near the start for that and
    // give 0, while 18 and 20 stop at 10.
    const struct {
        int place, top;
    } cases[] = {{3, 0}, {18, 10}, {10, 5}, {20, 10}, {1, 0}};
    for (const auto& c : cases) {
        placeuser(c.place - 1);
        FE_enterScreen("SC09");
        ASSERT_EQ(sc09view.rows, 20);
        EXPECT_EQ(sc09view.top, c.top) << c.place;
        EXPECT_EQ(shown("AU00"), c.top > 0) << c.place;
        EXPECT_EQ(shown("AD00"), c.top < 10) << c.place;
        for (int r = 0; r < 10; r++) {
            const TableRow* t = TOURN_getTableRow(league(), 0, 0, c.top + r);
            EXPECT_EQ(literal(object("bk", r)), name(t->team)) << c.place << " row " << r;
            EXPECT_EQ(shape(object("bk", r)), t->team == user() ? "rd01" : "bk01");
            // Places are in pr00 to pr09 and points in pr40 to pr49. The place is the table index
            // plus one.
            EXPECT_EQ(literal(object("pr", r)), std::to_string(c.top + r + 1));
            EXPECT_EQ(literal(object("pr", r + 40)), std::to_string(t->points));
        }
        FE_enterScreen("SC58");
        FE_selectCompetition(0);
    }
    // Scrolling on the selected table; B goes back to where it was kept.
    placeuser(17);
    FE_enterScreen("SC09");
    ASSERT_EQ(sc09view.top, 10);
    send(FEMSG_SELECTION_DOWN, "BT02");
    EXPECT_EQ(sc09view.top, 10) << "the last page";
    send(FEMSG_SELECTION_UP, "BT02");
    send(FEMSG_SELECTION_UP, "BT02");
    EXPECT_EQ(sc09view.top, 8);
    EXPECT_EQ(literal(object("pr", 0)), "9");
    send(FEMSG_BUTTONB_PUSHED, "BT02");
    EXPECT_EQ(sc09view.top, 10) << "kept at entry";
    // One step up goes from 10 to 9, and pressing BT02 there keeps 9. Two more steps reach 7, and
    // B returns to 9 instead of the 10 kept at entry.
    send(FEMSG_SELECTION_UP, "BT02");
    send(FEMSG_BUTTON_SELECTED, "BT02");
    send(FEMSG_SELECTION_UP, "BT02");
    send(FEMSG_SELECTION_UP, "BT02");
    send(FEMSG_BUTTONB_PUSHED, "BT02");
    EXPECT_EQ(sc09view.top, 9) << "kept when BT02 was pressed";
    EXPECT_EQ(literal(object("pr", 0)), "10");
}

TEST_F(SeasonLists, TenRowsDoNotScrollAndGroupTablesHaveHeadings)
{
    startseason();
    CompetitionGroup* g = TOURN_getGroup(league(), 0, 0);
    const uint8_t teams = g->teamCount;
    // The group is cut to ten teams only while the screen is entered. The view keeps the ten rows
    // after the real count is back.
    g->teamCount = 10;
    FE_enterScreen("SC09");
    g->teamCount = teams;
    EXPECT_EQ(sc09view.top, 0);
    EXPECT_FALSE(shown("AU00"));
    EXPECT_FALSE(shown("AD00"));
    EXPECT_EQ(object("BT02")->f.type, FEOBJ_DISABLED);
    EXPECT_NE(object("BT01")->f.up, id("BT02"));
    FE_enterScreen("SC58");

    // The tournament (kind 18) of a league won by the user team, playing
    // its groups: the page opens on the user team's group 3.
    FE_selectCompetition(0);
    placeuser(0);
    tournstate.tournamentCreated = 0;
    SEASON_startTournament();
    Competition* cup = FE_getCompetitionSlot(1);
    ASSERT_EQ(TOURN_getKind(cup), 18);
    ASSERT_GE(TOURN_getGroupCount(cup, 0), 3);
    CompetitionBody& b = cup->body;
    // The user team changes places with the first team of the third group. Both the team list and
    // the table hold the team, so both are swapped; otherwise they would disagree about who plays
    // in which group.
    for (int k = 0; k < b.groups[0].teamCount; k++)
        if (b.groups[0].teams[k] == user()) {
            std::swap(b.groups[0].teams[k], b.groups[2].teams[0]);
            std::swap(b.groups[0].table[k].team, b.groups[2].table[0].team);
        }
    FE_selectCompetition(1);
    ASSERT_EQ(cup->body.stagesCompleted, 0);
    FE_enterScreen("SC09");
    EXPECT_EQ(sc09view.shown, cup);
    const int groups = TOURN_getGroupCount(cup, 0), size = TOURN_getGroupSize(cup, 0, 0);
    // Each group takes one heading row and one row for each team. The two groups before the third
    // have six teams each, so its heading is at row 2 * (6 + 1) = 14.
    EXPECT_EQ(sc09view.rows, groups * size + groups);
    EXPECT_EQ(sc09view.top, 14);
    EXPECT_EQ(literal(object("bk00")), text(129) + " 3");
    // The heading row has no controller and cannot be selected. Controller 7, the group's first
    // team, is the first enabled one, and places start again from 1 below the heading.
    EXPECT_EQ(object("bk00")->f.controllerSlot, 0);
    EXPECT_FALSE(FE_isControllerEnabled(6));
    EXPECT_TRUE(FE_isControllerEnabled(7));
    EXPECT_EQ(literal(object("bk01")), name(b.groups[2].table[0].team));
    EXPECT_EQ(literal(object("pr01")), "1");
}

// ---- SC26 ----

TEST_F(SeasonLists, TheCalendarSwitchesMonthsAndColoursResultsFromTheTeamsSide)
{
    startseason();
    FE_enterScreen("SC26");
    // MO01 to MO12 pick a month directly, numbered one above the view's month, which starts at 0.
    // MO00 steps through the months, wraps at both ends and shows text 152 + month.
    send(FEMSG_MENU_SELECTION, "MO01");
    EXPECT_EQ(sc26view.month, 0);
    send(FEMSG_SELECTION_LEFT, "MO00");
    EXPECT_EQ(sc26view.month, 11) << "January left is December";
    EXPECT_EQ(object("MO00")->f.textId, 163);
    send(FEMSG_SELECTION_RIGHT, "MO00");
    EXPECT_EQ(sc26view.month, 0);
    EXPECT_EQ(object("MO00")->f.textId, 152);
    FE_enterScreen("SC58");

    struct Case {
        bool home;
        uint8_t homeGoals, awayGoals;
        const char* look;   // the result's shape
    };
    // Scores are given as home-away but judged from the user's side: 0-3 away is a win (gr01), 3-0
    // away a loss (rd01) and 1-1 a draw (bk01).
    const Case cases[] = {{false, 0, 3, "gr01"}, {false, 3, 0, "rd01"}, {true, 1, 1, "bk01"}, {true, 2, 0, "gr01"}};
    for (const Case& c : cases) {
        FE_selectCompetition(0);
        Competition* l = league();
        Fixture* f = nullptr;
        // Takes the team's first unplayed fixture on the wanted side. It is marked as played below
        // and stays so, which gives each case a fixture of its own.
        for (int i = 0; i < l->body.nextFreeFixture && i < TOURN_FIXTURES && !f; i++) {
            Fixture& x = l->body.fixtures[i];
            if ((c.home ? x.home : x.away) == user() && !FIX_played(x))
                f = &x;
        }
        ASSERT_NE(f, nullptr);
        f->flags |= FIXTURE_PLAYED;
        f->homeGoals = c.homeGoals;
        f->awayGoals = c.awayGoals;
        FE_enterScreen("SC26");
        char button[16];
        snprintf(button, sizeof button, "MO%02d", FIX_month(*f) + 1);
        send(FEMSG_MENU_SELECTION, button);
        int row = -1;
        for (int i = 0; i < sc26view.count; i++)
            if (sc26view.rows[i].day == FIX_day(*f) && sc26view.rows[i].opponent == (c.home ? f->away : f->home))
                row = i;
        ASSERT_GE(row, 0);
        // Only six rows have objects, RT01 to RT06, so a later row could not be checked without
        // scrolling.
        ASSERT_LT(row, 6);
        const std::string score = std::to_string(c.homeGoals) + "-" + std::to_string(c.awayGoals);
        EXPECT_EQ(literal(object("RT", row + 1)), score);
        EXPECT_EQ(shape(object("RT", row + 1)), c.look) << score << (c.home ? " at home" : " away");
        EXPECT_EQ(shape(object("HA", row + 1)), c.home ? "yw02" : "PI01");
        EXPECT_EQ(object("HA", row + 1)->f.textId, c.home ? 206 : 207);
        EXPECT_EQ(literal(object("TE", row + 1)), name(c.home ? f->away : f->home));
        FE_enterScreen("SC58");
    }
}

TEST_F(SeasonLists, TheCalendarsEmptyMonthsLongMonthsAndNoNextFixture)
{
    startseason();
    FE_enterScreen("SC26");
    // The heading must name a real next fixture here, or the check that an empty month keeps it
    // would prove nothing.
    const std::string heading = literal(object("DA07"));
    ASSERT_NE(heading, text(213));
    // A month without fixtures: no rows, the heading kept.
    int empty = -1;
    for (int m = 0; m < 12 && empty < 0; m++) {
        char button[8];
        snprintf(button, sizeof button, "MO%02d", m + 1);
        send(FEMSG_MENU_SELECTION, button);
        if (sc26view.count == 0)
            empty = m;
    }
    ASSERT_GE(empty, 0);
    for (int r = 0; r < 6; r++)
        EXPECT_FALSE(FE_isControllerEnabled(10 + r)) << r;
    EXPECT_EQ(literal(object("DA07")), heading);
    FE_enterScreen("SC58");

    // Twenty matches recorded in that month: the block keeps sixteen, the
    // list scrolls to the last six.
    for (int i = 0; i < 20; i++) {
        TeamFixtureEntry& e = tournstate.fixtureEntries[i];
        e = TeamFixtureEntry{};
        // Days run down from 20 to 1. The sixteen entries kept are the first ones recorded, days
        // 20 to 5, so after sorting the first row is day 5.
        e.day = (uint8_t)(20 - i);
        e.month = (uint8_t)empty;
        e.team = (uint16_t)user();
        e.opponent = 2;
        // 255 means that there is no score yet, and the result then shows as "-".
        e.homeGoals = 255;
    }
    tournstate.fixtureEntryCount = 20;
    FE_enterScreen("SC26");
    char button[16];
    snprintf(button, sizeof button, "MO%02d", empty + 1);
    send(FEMSG_MENU_SELECTION, button);
    EXPECT_EQ(sc26view.count, SC26_ROWS);
    EXPECT_EQ(sc26view.rows[0].day, 5) << "sorted by day";
    // The arrows and the type of VSBT are read only after a screen tick, here and again after the
    // scrolling.
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(object("VSBT")->f.type, FEOBJ_SELECTABLE);
    EXPECT_TRUE(shown("AD00"));
    EXPECT_FALSE(shown("AA01"));
    // Twenty steps are more than the list can scroll. It stops at 16 - 6 = 10, with the last six
    // rows visible.
    for (int i = 0; i < 20; i++)
        send(FEMSG_SELECTION_DOWN, "VSBT");
    EXPECT_EQ(sc26view.first, SC26_ROWS - 6);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_FALSE(shown("AD00"));
    EXPECT_TRUE(shown("AA01"));
    EXPECT_EQ(literal(object("RT01")), "-");
    EXPECT_EQ(shape(object("RT01")), "bk01");
    FE_enterScreen("SC58");

    // Every fixture of the team played: no next fixture, 213 in the heading.
    tournstate.fixtureEntryCount = 0;
    // Covers the competitions in both slots, since a single unplayed match in either would still
    // be a next fixture. An empty slot is skipped by the test of c in the loop.
    for (int slot = 0; slot < 2; slot++) {
        Competition* c = FE_getCompetitionSlot(slot);
        for (int i = 0; c && i < TOURN_FIXTURES; i++)
            if (c->body.fixtures[i].home == user() || c->body.fixtures[i].away == user())
                c->body.fixtures[i].flags |= FIXTURE_PLAYED;
    }
    FE_enterScreen("SC26");
    for (const char* o : {"DA07", "TE07", "TE08"})
        EXPECT_EQ(literal(object(o)), text(213)) << o;
}

// ---- SC65 ----

TEST_F(SeasonLists, TheReviewsPlacesAndHonours)
{
    startseason();
    const int team = user();
    // One line is for the league place and one for each cup won, so four cups give five lines.
    // Places 1 and 2 use a fixed text id, later places a written ordinal with no text id, and
    // place 0 shows neither.
    struct Case {
        const char* name;
        int place;
        bool cups;              // all four cups won
        int lines;
        uint16_t position;      // tm00's text id
        const char* positionText;
    };
    const Case cases[] = {
        {"champions of everything", 1, true, 5, 414, ""},
        {"runners-up", 2, false, 1, 415, ""},
        {"third", 3, false, 1, FEOBJ_NOTEXT, "3rd"},
        {"fourteenth", 14, false, 1, FEOBJ_NOTEXT, "14th"},
        {"no place", 0, false, 1, FEOBJ_NOTEXT, ""},
    };
    for (const Case& c : cases) {
        // Clears the top four bits before each case. Without this the cups won in the first case
        // would still count in the later ones, which expect a single line.
        tournstate.userTeams[TOURN_findUserTeamRow(team)].wonSheets &= 0x0FFF;
        TOURN_setFinalPosition(team, c.place);
        if (c.cups) {
            TOURN_setWonKind19(team);
            TOURN_setWonKind17(team);
            TOURN_setWonKind18(team);
            TOURN_setWonKind20(team);
        }
        FE_enterScreen("SC65");
        EXPECT_EQ(object("tm00")->f.textId, c.position) << c.name;
        EXPECT_EQ(literal(object("tm00")), c.positionText) << c.name;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(FE_isControllerEnabled(2 + i), i < c.lines) << c.name << " line " << i;
        EXPECT_EQ(object("pg01")->f.textId, c.cups ? 102 : 213) << c.name;
        if (c.cups) {
            EXPECT_EQ(object("df01")->f.textId, 106);
        }
        EXPECT_TRUE(FE_isControllerEnabled(1)) << "the fouls in a season";
        EXPECT_TRUE(FE_getFlag()) << "the tables' icon leads back here";
        FE_enterScreen("SC58");
    }
    const struct {
        // The percentage is cut off, not rounded: 2 of 3 gives 66, and 7 of 38 (18.4) gives 18.
        // With no matches played the result is 0.
        int won, played, percent;
    } percents[] = {{0, 0, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {7, 38, 18}};
    for (const auto& p : percents)
        EXPECT_EQ(SC65_winPercent(p.won, p.played), p.percent) << p.won << " of " << p.played;
}

TEST_F(SeasonLists, TheReviewTurnsEveryThousandTicksAndNamesItsLeadingPlayers)
{
    startseason(2);
    ASSERT_EQ(SEASON_getUserTeamCount(), 2);
    FE_enterScreen("SC65");
    // Nobody has a count: 213 for both.
    EXPECT_EQ(literal(object("tm03")), text(213));
    EXPECT_EQ(literal(object("tm05")), text(213));
    EXPECT_EQ(literal(object("tm04")), name(seasonusers.ids[0]));
    // advanceticks() moves only the clock, and the screen reacts at the next tick(). Exactly 1000
    // ticks are not enough; the switch comes with the 1001st.
    for (int i = 0; i < 1000; i++)
        advanceticks();
    tick();
    EXPECT_EQ(sc65view.shown, 0) << "not more than 1000 ticks yet";
    advanceticks();
    tick();
    EXPECT_EQ(sc65view.shown, 1);
    EXPECT_EQ(literal(object("tm04")), name(seasonusers.ids[1]));
    for (int i = 0; i < 1001; i++)
        advanceticks();
    tick();
    EXPECT_EQ(sc65view.shown, 0);
    FE_enterScreen("SC58");

    // Two scorers level: the earlier squad player stays; the later one
    // leads on goals and assists together.
    TeamView t;
    ASSERT_TRUE(FCDB_getTeam(&t, seasonusers.ids[0]));
    const int first = t.squad[2], second = t.squad[5];
    // Both have two goals, so tm03 keeps the earlier squad player. Goals and assists together are
    // 2 against 6, so tm05 names the later one.
    for (const auto& [player, goals, assists] : {std::tuple{first, 2, 0}, std::tuple{second, 2, 4}}) {
        PlayerStatsView s;
        // The record is read first so that its other fields are kept, and the index it returns is
        // needed to write it back.
        const int index = FCDB_getPlayerStats(&s, player);
        s.count = (uint16_t)goals;
        s.assists = (uint16_t)assists;
        ASSERT_TRUE(FCDB_putPlayerStats(&s, player, index));
    }
    FE_enterScreen("SC65");
    auto shortname = [](int player) {
        // A blank initial gives the surname alone; otherwise the initial and a dot come before it.
        PlayerView p;
        FCDB_getPlayer(&p, player);
        return p.initial == ' ' ? std::string(p.surname) : std::string(1, p.initial) + "." + p.surname;
    };
    EXPECT_EQ(literal(object("tm03")), shortname(first));
    EXPECT_EQ(literal(object("tm05")), shortname(second));

    // One user team: the same team filled again in place.
    FE_enterScreen("SC58");
    // The new list is built from the current users before SEASON_setUsers replaces them.
    SeasonUsers one{1, {seasonusers.ids[0]}, {0}};
    SEASON_setUsers(&one);
    FE_enterScreen("SC65");
    // With one team, shown is 0 before and after the turn, so only a changed lastSwitch proves
    // that the screen was filled again.
    const uint32_t before = sc65view.lastSwitch;
    for (int i = 0; i < 1001; i++)
        advanceticks();
    tick();
    EXPECT_EQ(sc65view.shown, 0);
    EXPECT_NE(sc65view.lastSwitch, before);
    EXPECT_EQ(literal(object("tm04")), name(seasonusers.ids[0]));
}

// Outside a season (the credits lead here) there is no user team: the
// screen shows the empty team and refills it every 1000 ticks, not every
// frame (a frame every 3 ticks).
TEST_F(SeasonLists, OutsideASeasonTheReviewRefillsEveryThousandTicks)
{
    ASSERT_EQ(SEASON_getUserTeamCount(), 0);
    FE_enterScreen("SC65");
    ASSERT_EQ(screen(), "SC65");
    int refills = 0;
    uint32_t last = sc65view.lastSwitch;
    // 700 frames of 3 ticks make 2100 ticks. A refill needs more than 1000, so it comes after 334
    // frames (1002 ticks) and again at 2004. A third would need 3006.
    for (int frame = 0; frame < 700; frame++) {
        for (int t = 0; t < 3; t++)
            advanceticks();
        tick();
        if (sc65view.lastSwitch != last)
            refills++, last = sc65view.lastSwitch;
        EXPECT_EQ(sc65view.shown, 0);
    }
    EXPECT_EQ(refills, 2) << "2100 ticks";
}

} // namespace
