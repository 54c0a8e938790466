// The team calendar screen.
#include "Frontend/screens/fesc26.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/seasonlist.h"
#include "cmn/ticks.h"
#include "database/season.h"
#include "database/tourn.h"
#include "system/arena.h"

// Shows one month of a user team's matches as a scrolling list, with the next unplayed match in
// the heading. The state sits in sc26view, which the functions below use through the short name V.
// Entry reserves the row block and the text store, and fill then rebuilds everything: it collects
// the fixtures, adds recorded matches, sorts by day and draws the visible page. A change of team,
// month or scroll position updates the state and calls fill again. Between such changes the tick
// handler refreshes the navigation links and alternates the competition labels. Purging gives the
// memory back.
Sc26View sc26view;

namespace {

// Six rows from controller slot 10 on, so the page takes slots 10 to 15.
constexpr int PAGE = 6, FIRSTROWSLOT = 10, BLINKTICKS = 200;
enum : int { STR_HOME = 206, STR_AWAY = 207, STR_NONE = 213, STR_MONTH0 = 152, STR_CUSTOMCUP = 490 };
constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT08 = FEOBJ_id("BT08"), MO00 = FEOBJ_id("MO00"),
                   VSBT = FEOBJ_id("VSBT"), GO00 = FEOBJ_id("GO00");

// Not const: fill puts the icon of the chosen month into the first entry, and TABLE refers to this
// same array.
FeIconEntry icons[] = {{MO00, FEOBJ_id("MO01"), 0x10, nullptr}, {BT08, FEOBJ_id("BT31"), 0xBB, nullptr}, {}};
const FeIconTable TABLE = {{MO00, 0, MO00, BT08}, icons};

Sc26View& V = sc26view;

// The month of the current competition's next fixture.
int currentmonth()
{
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    return f ? FIX_month(*f) : 0;
}

// Earlier in the season: by season year, then month, then day (the months
// of a season's second year are smaller numbers than its first's).
bool earlier(int year, int month, int day)
{
    // 255 marks that no fixture has been kept yet, so the first candidate is accepted.
    if (V.nextDay == 255)
        return true;
    // The year decides first: month 11 of year 0 comes before month 2 of year 1, although 2 is the
    // smaller number.
    if (year != V.nextYear)
        return year < V.nextYear;
    if (month != V.nextMonth)
        return month < V.nextMonth;
    return day < V.nextDay;
}

CalendarRow* append()
{
    // The block holds SC26_ROWS; later matches of the month are left out.
    return V.count < SC26_ROWS ? &V.rows[V.count++] : nullptr;
}

// Serves two purposes: it offers the fixture as the heading's next match and adds a row if it
// falls in the shown month.
void addfixture(Competition* c, const Fixture& f, int team)
{
    // Tested before the month filter, so the heading finds the next match of the whole fixture
    // list and not just of this month.
    if (!FIX_played(f) && earlier(FIX_year(f), FIX_month(f), FIX_day(f))) {
        V.nextYear = (uint8_t)FIX_year(f);
        V.nextMonth = (uint8_t)FIX_month(f);
        V.nextDay = (uint8_t)FIX_day(f);
        V.nextWeekday = (uint8_t)FIX_weekday(f);
        V.nextHome = f.home;
        V.nextAway = f.away;
    }
    if (FIX_month(f) != V.month)
        return;
    CalendarRow* r = append();
    if (!r)
        return;
    r->home = f.home == team ? 1 : 0;
    r->opponent = r->home ? f.away : f.home;
    SEASON_getTeamName(r->opponentName, r->opponent);
    r->round = (uint8_t)TOURN_getRoundName(c, FIX_group(f));
    r->day = (uint8_t)FIX_day(f);
    r->weekday = (uint8_t)FIX_weekday(f);
    // The home goals carry the unplayed mark, so they must be tested before either score is shown
    // or compared.
    r->homeGoals = FIX_played(f) ? f.homeGoals : SC26_UNPLAYED;
    r->awayGoals = FIX_played(f) ? f.awayGoals : 0;
}

// Passes the team's fixtures of each group to addfixture; a missing competition adds nothing.
void collect(Competition* c, int team)
{
    if (!c)
        return;
    const int groups = TOURN_getGroupCount(c, 0);
    for (int g = 0; g < groups; g++) {
        // The listing comes before the reads below, which take an index but no group and so depend
        // on the group listed last.
        const int n = TOURN_listTeamFixtures(c, 0, g, team);
        for (int i = 0; i < n; i++)
            if (const Fixture* f = TOURN_getTeamFixture(c, 0, i))
                addfixture(c, *f, team);
    }
}

// Lets recorded skip a match whose day already has a row, which keeps a fixture from appearing
// twice.
bool dayshown(int day)
{
    for (int i = 0; i < V.count; i++)
        if (V.rows[i].day == day)
            return true;
    return false;
}

// The team's matches kept in the competition state of that month.
void recorded(int team)
{
    const CompetitionStateBlock& st = tournstate;
    // Never reads past the entry array, even if the stored count is larger.
    const int n = st.fixtureEntryCount < TOURN_FIXTUREENTRIES ? st.fixtureEntryCount : TOURN_FIXTUREENTRIES;
    for (int i = 0; i < n; i++) {
        const TeamFixtureEntry& e = st.fixtureEntries[i];
        if (e.team != team || e.month != V.month || dayshown(e.day))
            continue;
        CalendarRow* r = append();
        if (!r)
            return;
        r->home = e.home;
        r->opponent = e.opponent;
        SEASON_getTeamName(r->opponentName, e.opponent);
        r->round = e.roundName;
        r->day = e.day;
        r->weekday = e.weekday;
        r->homeGoals = e.homeGoals;
        r->awayGoals = e.awayGoals;
    }
}

// A bubble sort is enough for at most 16 rows. The strict comparison leaves rows of the same day
// in the order they were added.
void sortbyday()
{
    for (int n = V.count; n > 1; n--)
        for (int i = 0; i + 1 < n; i++)
            if (V.rows[i].day > V.rows[i + 1].day) {
                const CalendarRow t = V.rows[i];
                V.rows[i] = V.rows[i + 1];
                V.rows[i + 1] = t;
            }
}

// Picks the text id of a row's competition. Codes 1 to 13 alternate with the blink flag: code 8
// gives 105 while blink is 0 and groups[1], which is 297, while it is 1. Code 0, codes above 13
// and the custom cup have a fixed text.
int label(const CalendarRow& r)
{
    if (FE_getGameMode() == GAMEMODE_CUSTOMCUP)
        return STR_CUSTOMCUP;
    static const int cup[6] = {301, 295, 296, 297, 298, 299}, groups[4] = {300, 297, 298, 299},
                     eight[3] = {297, 298, 299};
    const int code = r.round;
    if (code == 0)
        return 102;
    if (code <= 6)
        return V.blink ? cup[code - 1] : 103;
    if (code <= 10)
        return V.blink ? groups[code - 7] : 105;
    if (code <= 13)
        return V.blink ? eight[code - 11] : 104;
    return 106;
}

// Kept apart from drawrow so that the tick can change these texts without rebuilding the list.
void labels()
{
    for (int r = 1; r <= PAGE; r++)
        if (V.first + r - 1 < V.count)
            FEOBJ_textId(SEASONLIST_id("CP", r), (uint16_t)label(V.rows[V.first + r - 1]));
}

// The result's look from the shown team's side.
uint32_t resultlook(const CalendarRow& r)
{
    if (r.homeGoals == SC26_UNPLAYED || r.homeGoals == r.awayGoals)
        return FEOBJ_id("dp01");
    const bool won = r.home ? r.homeGoals > r.awayGoals : r.awayGoals > r.homeGoals;
    return won ? FEOBJ_id("WI01") : FEOBJ_id("LO01");
}

// r counts from 1, as the object names do, so row 1 belongs to slot 10.
void drawrow(int r, const CalendarRow& row)
{
    FE_setControllerEnabled(FIRSTROWSLOT + r - 1, 1);
    if (FeObject* o = FEOBJ_findObject(SEASONLIST_id("TE", r))) {
        // Points into the row block, so the block has to stay in place while the object shows the
        // name.
        o->literalText = row.opponentName;
        o->f.shape = SEASONLIST_isUser(row.opponent) ? FEOBJ_id("rd01") : FEOBJ_id("bk01");
        FEOBJ_setRedraw(o);
    }
    if (FeObject* o = FEOBJ_findObject(SEASONLIST_id("HA", r))) {
        o->f.shape = row.home ? FEOBJ_id("yw02") : FEOBJ_id("PI01");
        o->f.textId = row.home ? STR_HOME : STR_AWAY;
        FEOBJ_setRedraw(o);
    }
    SEASONLIST_setText(SEASONLIST_id("DA", r), SEASONLIST_text("%s %02d", FE_languageString(SEASONLIST_weekdayString(row.weekday)),
                                                          row.day));
    const char* score = row.homeGoals == SC26_UNPLAYED ? SEASONLIST_text("-")
                                                       : SEASONLIST_text("%d-%d", row.homeGoals, row.awayGoals);
    // The look is copied from an existing object, shape file and shape together; if that object is
    // missing, the score keeps the look it had.
    const FeObject* look = FEOBJ_findObject(resultlook(row));
    if (FeObject* o = FEOBJ_findObject(SEASONLIST_id("RT", r))) {
        o->literalText = score;
        if (look) {
            o->f.shapeFile = look->f.shapeFile;
            o->f.shape = look->f.shape;
        }
        FEOBJ_setRedraw(o);
    }
    char line[96];
    snprintf(line, sizeof line, "calendar day %d opponent %d %s result %s look %s", row.day, row.opponent,
             row.home ? "home" : "away", score, FE_idToName(resultlook(row)));
    FE_traceFigures(line);
}

// Shows the same "none" text in the date and both team fields when no unplayed fixture was found.
void heading()
{
    if (V.nextDay == 255) {
        for (const uint32_t id : {FEOBJ_id("DA07"), FEOBJ_id("TE07"), FEOBJ_id("TE08")})
            SEASONLIST_setText(id, FE_languageString(STR_NONE));
        return;
    }
    SEASONLIST_setText(FEOBJ_id("DA07"), SEASONLIST_dateText(V.nextWeekday, V.nextDay, V.nextMonth, V.nextYear));
    // One local buffer serves both names, so each is passed on through SEASONLIST_text instead of
    // by its own address.
    char name[32];
    SEASON_getTeamName(name, V.nextHome);
    SEASONLIST_setText(FEOBJ_id("TE07"), SEASONLIST_text("%s", name));
    SEASON_getTeamName(name, V.nextAway);
    SEASONLIST_setText(FEOBJ_id("TE08"), SEASONLIST_text("%s", name));
}

// Rebuilds the rows and the heading from the current team and month. Safe order for changes:
// collect, recorded, sortbyday, then drawing, since each step relies on the one before.
void fill()
{
    // A step of 0 reads the current user team without moving on.
    const int team = SEASON_stepUserTeam(0);
    SEASON_textReset();
    // Months count from 0 and the objects from 1, so month 0 uses MO01.
    icons[0].icon = SEASONLIST_id("MO", V.month + 1);
    FEOBJ_textId(MO00, (uint16_t)(STR_MONTH0 + V.month));
    char name[32];
    SEASON_getTeamName(name, team);
    SEASONLIST_setText(BT01, SEASONLIST_text("%s", name));
    // Without the row block the month and team name are still shown, but no list is built.
    if (!V.rows)
        return;
    memset(V.rows, 0, sizeof(CalendarRow) * SC26_ROWS);
    V.count = 0;
    // Sets the "none found" mark that earlier and heading test for.
    V.nextYear = V.nextMonth = V.nextDay = V.nextWeekday = 255;
    V.nextHome = V.nextAway = 0;
    // Slot 0 is collected in season mode only, slot 1 in any mode that reaches this screen.
    if (FE_getGameMode() == GAMEMODE_SEASON)
        collect(FE_getCompetitionSlot(0), team);
    collect(FE_getCompetitionSlot(1), team);
    if (FE_getGameMode() == GAMEMODE_SEASON)
        recorded(team);
    sortbyday();
    if (V.first > V.count)
        V.first = 0;
    for (int r = 1; r <= PAGE; r++) {
        if (V.first + r - 1 < V.count)
            drawrow(r, V.rows[V.first + r - 1]);
        else
            FE_setControllerEnabled(FIRSTROWSLOT + r - 1, 0);
    }
    labels();
    heading();
}

// The direction is an index into the array below, whose order must match UP, DOWN, LEFT, RIGHT. A
// missing object is ignored.
void setlink(uint32_t id, int direction, uint32_t to)
{
    if (FeObject* o = FEOBJ_findObject(id)) {
        uint32_t* links[4] = {&o->f.up, &o->f.down, &o->f.left, &o->f.right};
        *links[direction] = to;
    }
}

enum { UP, DOWN, LEFT, RIGHT };

// The list is reachable only when it scrolls; one user team leaves BT08
// between the month and the list.
void navigation()
{
    const bool several = SEASON_getUserTeamCount() > 1, scrolls = V.count > PAGE;
    if (FeObject* list = FEOBJ_findObject(VSBT))
        list->f.type = scrolls ? FEOBJ_SELECTABLE : FEOBJ_DISABLED;
    setlink(BT08, RIGHT, several ? GO00 : MO00);
    setlink(MO00, DOWN, scrolls ? VSBT : BT08);
    setlink(BT08, UP, scrolls ? VSBT : MO00);
    if (!several)
        setlink(BT08, DOWN, MO00);
    // With 8 matches and 6 rows the down arrow shows while first is 0 or 1 and goes at 2; the up
    // arrow shows from 1 on.
    SEASONLIST_show(FEOBJ_id("AA01"), V.first > 0);
    SEASONLIST_show(FEOBJ_id("AD00"), V.count > PAGE && V.first < V.count - PAGE);
}

// One user team: the switcher keeps the team's name but cannot be
// reached; its arrows and frame go.
void takeoutswitcher()
{
    FEOBJ_bypass(BT01);
    for (const char* hidden : {"AR00", "AR01", "wh50", "wh51", "wh62"})
        SEASONLIST_show(FE_makeId(hidden), 0);
    if (FeObject* plate = FEOBJ_findObject(FEOBJ_id("ML01"))) {
        plate->f.shape = FEOBJ_id("MS00");
        FEOBJ_setRedraw(plate);
    }
    // These links replace the ways that led through the switcher.
    setlink(VSBT, DOWN, BT08);
    setlink(MO00, LEFT, BT08);
    setlink(MO00, UP, BT08);
}

// The text store and the screen's objects have to be ready before fill writes to them, and the
// switcher is taken out after that.
void enter(ScreenState* screen, int message, uint32_t parameter)
{
    V.month = (uint16_t)currentmonth();
    V.rows = (CalendarRow*)ARENA_reservememadrz("FixDetail", (int32_t)(sizeof(CalendarRow) * SC26_ROWS), 0);
    V.count = 0;
    SEASON_textReserve();
    FE_setHighlight(screen, BT08);
    FE_screenInit(screen, message, parameter, &TABLE);
    V.first = 0;
    V.blink = 0;
    V.lastBlink = getticks();
    fill();
    // When the current competition is not the one in slot 0, BT08 leads to SC10 instead of its
    // usual target.
    if (FE_getCompetition() != FE_getCompetitionSlot(0))
        if (FeObject* b = FEOBJ_findObject(BT08))
            b->f.gotoId = FE_makeId("SC10");
    if (SEASON_getUserTeamCount() < 2)
        takeoutswitcher();
    navigation();
}

// Clears the pointer along with the block, so a later fill sees that there are no rows.
void purge()
{
    if (V.rows)
        ARENA_purgememadr(V.rows);
    V.rows = nullptr;
    V.count = 0;
    SEASON_textFree();
}

void tick()
{
    navigation();
    // Only the labels are redrawn when the flag flips; the rows and the scroll position stay.
    if (ticksince(V.lastBlink) > BLINKTICKS) {
        V.blink ^= 1;
        V.lastBlink = getticks();
        labels();
    }
}

// Goes back to the top of the list for either kind of step, as the new team or month may have
// fewer matches.
void sideways(uint32_t object, int delta)
{
    V.first = 0;
    if (object == BT01) {
        SEASON_stepUserTeam(delta);
        FE_playArrow(FEOBJ_id(delta < 0 ? "AR00" : "AR01"));
    } else if (object == MO00) {
        // Adding 12 keeps the sum from going negative: month 0 stepped left gives 11, and month 11
        // stepped right gives 0.
        V.month = (uint16_t)((V.month + 12 + delta) % 12);
        FE_playArrow(FEOBJ_id(delta < 0 ? "AR03" : "AR04"));
    }
    fill();
}

} // namespace

int FESC26(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        tick();
        break;
    case FEMSG_PRE_ENTER:
        enter(screen, message, parameter);
        return 0;
    case FEMSG_POST_ENTER:
        SEASONLIST_hideBadges();
        break;
    case FEMSG_PURGE:
        purge();
        break;
    case FEMSG_SELECTION_UP:
        if (parameter == VSBT && V.first > 0) {
            V.first--;
            fill();
        }
        break;
    case FEMSG_SELECTION_DOWN:
        // The last full page is the limit: with 8 matches first stops at 2.
        if (parameter == VSBT && V.first + PAGE < V.count) {
            V.first++;
            fill();
        }
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        sideways(parameter, message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_MENU_SELECTION:
        for (int m = 0; m < 12; m++)
            if (parameter == SEASONLIST_id("MO", m + 1)) {
                V.month = (uint16_t)m;
                V.first = 0;
                fill();
            }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
