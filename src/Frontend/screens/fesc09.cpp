// The league table screen.
#include "Frontend/screens/fesc09.h"

#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fecm.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/seasonlist.h"
#include "database/season.h"
#include "database/tourn.h"

// Shows one competition's table ten rows at a time, with groups run together under headings.
// Entering sets shown, rows and top in sc09view, in that order, since each is worked out from the
// ones before, and then fills the page. Scrolling moves top by one and refills the whole page.
// Selecting the scroll button keeps the position, and button B goes back to the kept one. The
// purge frees the texts reserved at entry.
Sc09View sc09view;

namespace {

constexpr int PAGE = 10, FIRSTROWSLOT = 6, EXTRASLOT = 4, GROUPROWS = 7, GROUPSKIND = 18;
constexpr int STR_GROUP = 129;
constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02"), BT03 = FEOBJ_id("BT03"),
                   BT04 = FEOBJ_id("BT04");

// Not const, because decorate rewrites the first entry each time the screen is entered; TABLE
// points at it.
FeIconEntry icons[] = {{BT01, FEOBJ_id("BT29"), 0xFB, nullptr}, {}};
const FeIconTable TABLE = {{BT01, BT01, BT01, BT01}, icons};

Sc09View& V = sc09view;

int kind()
{
    return V.shown ? TOURN_getKind(V.shown) : 0;
}

void decorate()
{
    FeIconEntry& e = icons[0];
    // Set afresh because the last visit's changes are still in the table.
    e.icon = FEOBJ_id("BT29");
    e.flags = 0xFB;
    FE_setControllerEnabled(EXTRASLOT, 0);
    if (FE_getFlag()) {
        e.icon = FEOBJ_id("BT71");
        e.flags |= 0x60;
        return;
    }
    const bool chooser = FE_gameSetup.entryMarkers[0] == 2;
    if (chooser) {
        e.icon = FEOBJ_id("BT25");
        // Starting from 0xFB, a chooser gets 0xDB and the other case below 0xBB.
        e.flags = (e.flags & ~0x20u) | 0x40u;
    } else {
        e.flags = (e.flags & ~0x40u) | 0x20u;
    }
    SEASONLIST_entryLook(chooser, FEOBJ_id("WH98"), FEOBJ_id("WH99"), FEOBJ_id("AR00"), FEOBJ_id("AR01"));
}

// The cup while the tournament plays its groups, else the league; a
// custom cup's own.
Competition* competition()
{
    if (FE_getGameMode() == GAMEMODE_CUSTOMCUP)
        return FE_getCompetitionSlot(1);
    const Competition* current = FE_getCompetition();
    if (current && TOURN_getKind(current) == GROUPSKIND)
        return FE_getCompetitionSlot(current->body.stagesCompleted == 0 ? 1 : 0);
    return FE_getCompetitionSlot(0);
}

int rowcount()
{
    if (!V.shown)
        return 0;
    // Group 0 stands for every group's size; 4 groups of 6 make 4 * 6 + 4 = 28 rows.
    const int teams = TOURN_getGroupSize(V.shown, 0, 0);
    if (kind() != GROUPSKIND)
        return teams;
    const int groups = TOURN_getGroupCount(V.shown, 0);
    return groups * teams + groups;
}

int firstrow()
{
    if (V.rows <= PAGE)
        return 0;
    const int team = SEASON_stepUserTeam(0);
    int top = 0;
    if (kind() == GROUPSKIND) {
        // The page starts at the heading of the user's group: group 2 starts at row 14.
        const int groups = TOURN_getGroupCount(V.shown, 0);
        for (int g = 0; g < groups; g++)
            for (int i = 0; i < TOURN_getGroupSize(V.shown, 0, g); i++)
                if (TOURN_getGroupTeam(V.shown, 0, g, i) == team)
                    top = GROUPROWS * g;
    } else if (const CompetitionGroup* g = TOURN_getGroup(V.shown, 0, 0)) {
        // Starting five short leaves some rows above the user's team: a position of 12 gives 7.
        top = TOURN_getTablePosition(g, team) - 5;
    }
    // Keeps the page full: with 28 rows the top goes no further than 18, so group 3's 21 becomes
    // 18.
    return top < 0 ? 0 : top > V.rows - PAGE ? V.rows - PAGE : top;
}

void number(uint32_t id, int value)
{
    SEASONLIST_setText(id, SEASONLIST_text("%d", value));
}

void columns(int r, int position, const TableRow& t)
{
    // Two prefixes serve eight columns, ten numbers to a column: row 3 uses pr 3, 13, 23, 33 and
    // 43 and dp 3, 13 and 23.
    number(SEASONLIST_id("pr", r), position);
    number(SEASONLIST_id("pr", r + 10), t.played);
    number(SEASONLIST_id("dp", r), t.won);
    number(SEASONLIST_id("pr", r + 20), t.drawn);
    number(SEASONLIST_id("dp", r + 10), t.lost);
    number(SEASONLIST_id("pr", r + 30), t.goalsFor);
    number(SEASONLIST_id("dp", r + 20), t.goalsAgainst);
    number(SEASONLIST_id("pr", r + 40), t.points);
    char line[160];
    snprintf(line, sizeof line, "table row %d position %d team %d played %d points %d won %d drawn %d lost %d for %d against %d",
             r + V.top, position, t.team, t.played, t.points, t.won, t.drawn, t.lost, t.goalsFor, t.goalsAgainst);
    FE_traceFigures(line);
}

void heading(int r, int group)
{
    FE_setControllerEnabled(FIRSTROWSLOT + r, 0);
    if (FeObject* o = FEOBJ_findObject(SEASONLIST_id("bk", r))) {
        // teamrow and emptyrow give the slot back when scrolling brings another row here.
        o->f.controllerSlot = 0;
        o->f.shape = FEOBJ_id("bk01");
        o->literalText = SEASONLIST_text("%s %d", FE_languageString(STR_GROUP), group + 1);
        FEOBJ_setRedraw(o);
    }
}

// Page row r from table row (group, position from 1); 0 when the group
// has no such row.
int teamrow(int r, int group, int position)
{
    // Positions count from 1 and table rows from 0; a position past the group's size is never
    // looked up.
    const TableRow* t = position <= TOURN_getGroupSize(V.shown, 0, group)
                            ? TOURN_getTableRow(V.shown, 0, group, position - 1)
                            : nullptr;
    if (!t)
        return 0;
    FE_setControllerEnabled(FIRSTROWSLOT + r, 1);
    if (FeObject* o = FEOBJ_findObject(SEASONLIST_id("bk", r)))
        o->f.controllerSlot = (uint8_t)(FIRSTROWSLOT + r);
    SEASONLIST_teamName(SEASONLIST_id("bk", r), t->team);
    columns(r, position, *t);
    return 1;
}

// A page row without a table row: hidden with its slot.
void emptyrow(int r)
{
    FE_setControllerEnabled(FIRSTROWSLOT + r, 0);
    if (FeObject* o = FEOBJ_findObject(SEASONLIST_id("bk", r)))
        o->f.controllerSlot = (uint8_t)(FIRSTROWSLOT + r);
}

void fillpage()
{
    // Each refill writes the whole page again, so it starts from reset texts.
    SEASON_textReset();
    SEASONLIST_show(FEOBJ_id("AU00"), V.top > 0);
    SEASONLIST_show(FEOBJ_id("AD00"), V.top < V.rows - PAGE);
    const bool groups = kind() == GROUPSKIND;
    int r = 0;
    for (; r < PAGE && V.shown && V.top + r < V.rows; r++) {
        const int i = V.top + r;
        // Row 14 is the heading of group 2, and row 16 is that group's position 2.
        if (groups && i % GROUPROWS == 0)
            heading(r, i / GROUPROWS);
        else if (!(groups ? teamrow(r, i / GROUPROWS, i % GROUPROWS) : teamrow(r, 0, i + 1)))
            emptyrow(r);
    }
    // Covers the rows left over when the table has fewer than ten, or when there is none.
    for (; r < PAGE; r++)
        emptyrow(r);
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    SEASON_textReserve();
    // Comes before FE_screenInit, which is given the table that decorate changes.
    decorate();
    FE_setHighlight(screen, BT01);
    FE_screenInit(screen, message, parameter, &TABLE);
    V.shown = competition();
    V.rows = (int16_t)rowcount();
    V.top = (int16_t)firstrow();
    // With every row in view there is nothing to scroll, so BT02 is passed over.
    if (V.rows <= PAGE)
        FEOBJ_bypass(BT02);
    fillpage();
    V.kept = V.top;
}

// Callers check the range first, as top is not limited here.
void scroll(int delta, const char* arrow)
{
    V.top = (int16_t)(V.top + delta);
    fillpage();
    if (FeObject* o = FEOBJ_findObject(FE_makeId(arrow)))
        FECM_startAnim(o, 0, 4, 13653, FECM_PINGPONG);
}

} // namespace

int FESC09(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_PRE_ENTER:
        enter(screen, message, parameter);
        return 0;
    case FEMSG_POST_ENTER:
        SEASONLIST_hideBadges();
        break;
    case FEMSG_PURGE:
        SEASON_textFree();
        break;
    case FEMSG_SELECTION_UP:
        if (parameter == BT02 && V.top > 0)
            scroll(-1, "AU00");
        break;
    case FEMSG_SELECTION_DOWN:
        if (parameter == BT02 && V.top < V.rows - PAGE)
            scroll(1, "AD00");
        break;
    case FEMSG_BUTTON_SELECTED:
        if (parameter == BT02)
            V.kept = V.top;
        if (parameter == BT03 || parameter == BT04) {
            // The return skips the default handling below, so the button is not selected as well.
            SEASONLIST_leave(parameter == BT03);
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        }
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (parameter == BT02) {
            // Undoes the scrolling since entry or since BT02 was last selected.
            V.top = V.kept;
            fillpage();
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
