// The transfer screen (SC12).
#include "Frontend/screens/fesc12.h"
#include "Frontend/screens/fesc43.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fefocus.h"
#include "Frontend/felineup.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprompt.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/fetrace.h"
#include "Frontend/fesetup.h"
#include "Frontend/festate.h"
#include "Frontend/screens/fesc11.h"
#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "system/arena.h"

namespace {

// The market: each row offers one of three players of the second
// division and the foreign leagues, at a price, between two dates; every
// fifth row offers goalkeepers.
constexpr std::array<MarketRow, SC12_MARKETROWS + 1> market()
{
    // Value-initialising the array leaves its extra last row zeroed, so a candidate player of 0
    // marks the end of the table.
    std::array<MarketRow, SC12_MARKETROWS + 1> rows{};
    for (int r = 0; r < SC12_MARKETROWS; r++) {
        MarketRow& m = rows[r];
        for (int k = 0; k < 3; k++) {
            // Teams run from 21 to 80: each row moves on by one and its three candidates stand 34
            // teams apart, wrapping at 60. Row 0 takes teams 21, 55 and 29 at place 1, which gives
            // players 421, 1101 and 581.
            const int team = 21 + (r + 34 * k) % 60;
            // Rows that are no multiple of five draw from places 2 to 11; row 1 takes places 3, 6
            // and 9.
            const int place = r % 5 == 0 ? 1 : 2 + (r + 3 * k) % 10;
            m.candidates[k].player = (uint16_t)(team * 20 + place);
            // Prices are multiples of 5 from 0 to 40. Row 1 works out 7, 10 % 9 and 13 % 9, so its
            // candidates cost 35, 5 and 20.
            m.candidates[k].price = (uint16_t)((r * 7 + k * 3) % 9 * 5);
        }
        if (r < 12) {
            // The whole season.
            m.first[0] = 1, m.first[1] = 0, m.first[2] = 0;
            m.last[0] = 31, m.last[1] = 11, m.last[2] = 1;
        } else {
            // A quarter of a year, from the first of a month.
            const int month = (r * 5) % 12, year = (r / 3) % 2;
            m.first[0] = 1, m.first[1] = (uint8_t)month, m.first[2] = (uint8_t)year;
            // Months count from 0, so the end can pass 11 and must carry into the year. With r =
            // 14 the offer opens in month 10 of year 0, end is 12, and it closes on day 28 of
            // month 0 of year 1.
            const int end = month + 2;
            m.last[0] = 28, m.last[1] = (uint8_t)(end % 12), m.last[2] = (uint8_t)(year + end / 12);
        }
    }
    return rows;
}
constexpr std::array<MarketRow, SC12_MARKETROWS + 1> MARKET = market();

enum : int {
    STR_KEEP = 302, STR_SAVE = 444, STR_ONEADAY = 437, STR_BUDGET = 455, STR_KEEPERSWAP = 488,
    STR_LISTFULL = 436, STR_REFUSED = 313,
};
constexpr int LISTEDTEAMS = 84;
// SC12_makeTransfer allows a user team one transfer per match day and a transfer is two moves, so
// this holds what one visit can record.
constexpr int MOVES = 2 * SC12_USERS;

// One player of the shown team, copied out of the team list because buildsquad frees that list
// before the screen is drawn.
struct SquadEntry {
    char name[22];
    uint16_t player;
    uint16_t role;              // position code: 0 goalkeeper
    uint16_t shirt;
    uint16_t rating;
};

// A recorded move. Undoing it hands 'from' back to FCDB_setStatsTeam.
struct Move {
    uint16_t player, from, to;
};

// The screen's working state, allocated through FE_screenBlock. The entry... fields hold what
// preexit writes back when the player answers "no".
struct TransferLocals {
    // 0 at team level, 1 with the cursor in the squad list, 2 while choosing an offer for the
    // squad player picked. Input, focus and the mouse filter all branch on it.
    uint16_t mode;
    uint32_t dealtRow;          // the squad row object being dealt with
    uint16_t team;
    // A row is the cursor's line on the screen, an index its place in the whole list. Top is
    // always index minus row, so the three have to be changed together.
    int16_t squadRow, offerRow, squadIndex;
    uint16_t squadCount, squadTop, offerTop;
    int16_t offerIndex;
    uint16_t offerCount;
    uint16_t rating;
    int16_t budget;
    int16_t entryBudgets[SC12_USERS];
    uint8_t entryTransfers[SC12_USERS];
    // The text objects go on showing these buffers after the call that sets them, so they live
    // here and not on the stack.
    char ratingText[8], budgetText[8], freeText[12], teamName[32];
    char shirts[SC12_SQUADLINES][4], ratings[SC12_SQUADLINES][4];
    char offerShirts[SC12_OFFERLINES][4], offerRatings[SC12_OFFERLINES][4], prices[SC12_OFFERLINES][8];
    SquadEntry squad[SC12_SQUADROWS];
    Sc12Offer offers[SC12_OFFERS];
    // The user team at the moment the selector was pressed, for back() to return to;
    // savedListPosition is nonzero once one has been saved.
    uint16_t savedUserTeam;
    uint32_t savedListPosition;
    // Element 0 is restamped on each tick and element 1 keeps the stamp of the last cursor move.
    // Their distance tells SC11_startMarker how long the list has rested.
    uint16_t squadStamps[2], offerStamps[2];
    // The row whose marker is pulsing, or -1 for none.
    int32_t squadFlashing, offerFlashing;
    uint16_t listTeams[LISTEDTEAMS];
    uint16_t listCount;
    uint8_t* choice;            // "transfer dat"
    uint16_t changed;
    // Set on a return from screen 43 and cleared by the first tick. Until then back() ignores the
    // B button.
    uint32_t fromProfile;
    Move moves[MOVES];          // recorded on this visit, for "no"
    int moveCount;
    // A transfer seeds the incoming player's gains: "no" puts the
    // season's gains table back as it was at entry, unused rows too (the
    // save holds them).
    PlayerGains entryGains[TOURN_GAINSMAX];
    uint8_t entryGainsCount;
};
TransferLocals* L;

// What a return from the player profile restores, with the list mode the
// two screens share (SC43_transferMode).
struct Kept {
    // Filled by preexit on the way to screen 43 and read by enter on the way back, since the
    // locals are set up anew in between.
    int16_t squadRow, offerRow, squadIndex, offerIndex;
    uint32_t rowObject;
};
Kept kept;

// The back button's pop-up: the hub, and the profile of the player last
// in focus.
const FeIconItem PROFILEITEM[] = {{FEOBJ_id("BT72"), {}}, {}};
const FeIconEntry ICONS[] = {{FEOBJ_id("BT02"), FEOBJ_id("BT71"), 187, PROFILEITEM}, {}};
const FeIconTable TABLE = {{FEOBJ_id("BT01"), FEOBJ_id("BT02"), FEOBJ_id("BT02"), FEOBJ_id("BT02")}, ICONS};

FcdbTable* transfers()
{
    return FCDB_getTable(FCDB_TTRANSFERS);
}

// ---- Objects ----

// The row number 1.., 0 for other objects.
int squadrow(uint32_t id)
{
    const int n = SC11_rowNumber(id, "bk", 1, SC12_SQUADLINES);
    return n < 0 ? 0 : n;
}

int offerrow(uint32_t id)
{
    const int n = SC11_rowNumber(id, "rk", 1, SC12_OFFERLINES);
    return n < 0 ? 0 : n;
}

bool is(uint32_t id, const char* name)
{
    return id == FE_makeId(name);
}

// ---- Building ----

int userindex(int team)
{
    // The result also indexes SC12_transfersMade, entryBudgets and entryTransfers, so these arrays
    // follow the order of tournstate.userIds.
    for (int u = 0; u < SC12_USERS && u < tournstate.userCount; u++)
        if (tournstate.userIds[u] == team)
            return u;
    return -1;
}

int buildoffers()
{
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    // Offers depend on the date of the current fixture. Without a competition, a fixture or the
    // market choice the list is simply empty.
    const int date = f ? SC12_dateValue(FIX_day(*f), FIX_month(*f), FIX_year(*f)) : -1;
    L->offerCount = (uint16_t)(f && L->choice ? SC12_collectOffers(date, L->choice, L->offers) : 0);
    return L->offerCount;
}

void buildsquad()
{
    L->squadCount = 0;
    // The list is built for this one team, read out and freed again below, so it must not be
    // relied on after this method.
    TMNG_buildTeamList(0, 1, &L->team, 0);
    TMNG_selectTeam(L->team, 0);
    FE_openLineupList();
    // The screen has eighteen squad rows.
    for (int row = 0; row < TMNG_getPlayerCount(0) && L->squadCount < SC12_SQUADROWS; row++) {
        const int id = TMNG_getPlayerId(0, row);
        // Empty places are skipped, which packs the squad: an index into L->squad need not equal
        // the row in the team list.
        if (id <= 0 || id == TMNG_NOPLAYER)
            continue;
        SquadEntry& e = L->squad[L->squadCount++];
        e = SquadEntry{};
        const char* surname = TMNG_getPlayerName(0, row);
        SC11_playerName(e.name, sizeof e.name, (char)TMNG_getPlayerInitial(0, row), surname ? surname : "");
        e.player = (uint16_t)id;
        e.role = (uint16_t)TMNG_getPlayerRole(0, row);
        e.shirt = (uint16_t)TMNG_getShirtNumber(0, row);
        e.rating = FE_ratePlayer(id);
    }
    FE_closeLineupList(0);
    TMNG_freeTeamList(0);
    // This rereads the stored account, so a price not yet stored there is lost from L->budget.
    // SC12_makeTransfer therefore subtracts the price after calling here.
    const int budget = SC11_getTeamPoints(L->team);
    L->budget = (int16_t)(budget < 0 ? 0 : budget);
    SEASON_getTeamName(L->teamName, L->team);
    L->rating = FE_rateTeam(L->team);
}

// ---- Displays ----

void fillsquad()
{
    SC11_setText(SC11_object("BT01"), L->teamName);
    // Derived here on each fill; hilite needs it up to date to turn a screen row into a squad
    // index.
    L->squadTop = (uint16_t)(L->squadIndex - L->squadRow);
    for (int r = 0; r < SC12_SQUADLINES; r++) {
        const int k = L->squadTop + r;
        // Lines past the last player get a null entry and are hidden by SC11_fillSquadRow.
        const SquadEntry* e = k < L->squadCount ? &L->squad[k] : nullptr;
        SC11_fillSquadRow(r, e != nullptr, e ? e->name : "", e ? e->shirt : 0, e ? e->rating : 0, e ? e->role : 0,
                          L->shirts[r], L->ratings[r]);
    }
}

void filloffers()
{
    for (int r = 0; r < SC12_OFFERLINES; r++) {
        const int k = L->offerTop + r;
        const bool there = k < L->offerCount;
        L->offerShirts[r][0] = L->offerRatings[r][0] = L->prices[r][0] = 0;
        FeObject* position = SC11_numbered("PI", 17 + r);
        if (there) {
            const Sc12Offer& o = L->offers[k];
            // The remainders keep the texts inside their four-byte buffers: two digits for a
            // shirt, three for a rating, and the closing zero.
            snprintf(L->offerShirts[r], sizeof L->offerShirts[r], "%d", o.shirt % 100);
            snprintf(L->offerRatings[r], sizeof L->offerRatings[r], "%d", o.rating % 1000);
            snprintf(L->prices[r], sizeof L->prices[r], "%d", o.price);
            SC11_showPosition(position, o.position);
        } else {
            // Code 0 writes the goalkeeper's text, so the text has to be blanked afterwards and
            // not before.
            SC11_showPosition(position, 0);
            SC11_setText(position, "");
        }
        SC11_setText(SC11_numbered("rk", r + 1), there ? L->offers[k].name : "");
        SC11_setText(SC11_numbered("pr", 27 + r), L->offerShirts[r]);
        SC11_setText(SC11_numbered("pr", 21 + r), L->offerRatings[r]);
        SC11_setText(SC11_numbered("PI", 11 + r), L->prices[r]);
        // Rows past the offers go with their decorations.
        for (FeObject* o : {SC11_numbered("rk", r + 1), SC11_numbered("pr", 27 + r), SC11_numbered("pr", 21 + r), position,
                            SC11_numbered("PI", 11 + r), SC11_numbered("RS", r + 1)})
            SC11_show(o, there);
    }
}

void showrating()
{
    snprintf(L->ratingText, sizeof L->ratingText, "%d", L->rating % 1000);
    SC11_setText(SC11_object("ST03"), L->ratingText);
}

void showbudget()
{
    snprintf(L->budgetText, sizeof L->budgetText, "%d", L->budget);
    SC11_setText(SC11_object("bk11"), L->budgetText);
}

void showfreeslots()
{
    const int free = FCDB_freeSlots(transfers());
    // A transfer uses two records, one for each player, so five free slots are shown as 2. A
    // negative count is shown as 0.
    snprintf(L->freeText, sizeof L->freeText, "%d", (free < 0 ? 0 : free) / 2);
    SC11_setText(SC11_object("TD26"), L->freeText);
}

void showscrollarrows()
{
    SC11_show(SC11_object("SA02"), !(L->squadRow == 0 && L->squadIndex == 0));
    SC11_show(SC11_object("SA01"), !(L->squadCount == 0 || L->squadIndex >= L->squadCount - 1));
    const bool many = L->offerCount >= 7;
    SC11_show(SC11_object("SA04"), many && L->offerIndex > 0);
    SC11_show(SC11_object("SA03"), many && L->offerIndex < L->offerCount - 1);
}

void placebar(int first, int row, const char* anchor)
{
    // Rows are 28 apart and the bar sits 3 above the anchor's line: row 2 lands at the anchor's y
    // + 53.
    SC11_placeBar(first, row, 28, anchor, 3);
}

// The line from the squad bar to the offer bar, in the choosing mode.
void showline(int on)
{
    FeObject* line = SC11_object("TRI1");
    // SL02 is the last piece of the squad bar and SL06 the first piece of the offer bar. Their
    // positions are read here, so the bars must be placed before the line is shown.
    FeObject* from = SC11_numbered("SL", 2);
    FeObject* to = SC11_numbered("SL", 6);
    if (line && on && from && to) {
        const int x0 = from->f.x + from->f.width, y0 = from->f.y + 14;
        const int x1 = to->f.x, y1 = to->f.y + 14;
        // The line object is the box between both ends. From (200, 114) to (260, 170) it gets x
        // 200, y 114, width 61 and height 59; the extra 3 keeps it visible when both bars are
        // level.
        line->f.x = (uint16_t)(x0 < x1 ? x0 : x1);
        line->f.y = (uint16_t)(y0 < y1 ? y0 : y1);
        line->f.width = (uint16_t)(x1 > x0 ? x1 - x0 : x0 - x1) + 1;
        line->f.height = (uint16_t)((y1 > y0 ? y1 - y0 : y0 - y1) + 3);
        FEOBJ_setRedraw(line);
    }
    SC11_show(line, on);
}

void setedgelinks()
{
    // Up from the top of the squad: the team selector, or Back while the
    // selector is out of use (one user team), as on the development screen.
    if (FeObject* first = SC11_object("bk01"))
        first->f.up = L->mode == 1 && L->squadIndex == 0
                          ? FE_makeId(SEASON_getUserTeamCount() < 2 ? "BT02" : "BT01")
                          : 0;
    // Down leads to Back only with the cursor on the last player or beyond; while players remain
    // below, the link stays 0. An empty squad passes the test too, since 0 >= -1.
    if (FeObject* last = SC11_object("bk10"))
        last->f.down = L->mode == 1 && L->squadIndex >= L->squadCount - 1 ? FE_makeId("BT02") : 0;
}

void refresh()
{
    // fillsquad works out squadTop itself, but filloffers trusts offerTop, so callers set that one
    // before refreshing.
    fillsquad();
    filloffers();
    showrating();
    showbudget();
    showfreeslots();
    showscrollarrows();
}

// ---- Focus ----

void tickfocus(ScreenState* screen)
{
    const uint32_t h = screen->highlight;
    // The focused player follows the cursor on each tick. At team level only 'valid' is cleared:
    // the player and SC43_transferMode stay, so the profile in the pop-up can still open the last
    // one.
    if (L->mode == 2 && L->offerIndex < L->offerCount) {
        FE_playerFocus.player = L->offers[L->offerIndex].player;
        FE_playerFocus.valid = 1;
        SC43_transferMode = 2;   // the profile seeds an offer's gains
    } else if (L->mode == 1 && L->squadIndex < L->squadCount) {
        FE_playerFocus.player = L->squad[L->squadIndex].player;
        FE_playerFocus.valid = 1;
        SC43_transferMode = 1;
    } else {
        FE_playerFocus.valid = 0;
    }
    // The offer marker stops as soon as the cursor leaves its row or the mode ends; a new one
    // starts after the list has rested.
    if (L->mode != 2 || L->offerFlashing != L->offerRow)
        SC11_stopMarker("RS", 1, &L->offerFlashing);
    if (L->mode == 2)
        SC11_startMarker("RS", 1, L->offerRow, L->offerStamps, &L->offerFlashing);
    // The squad marker survives a highlight on an offer row, so the player being dealt with keeps
    // pulsing while an offer is chosen.
    if ((!squadrow(h) && !offerrow(h)) || L->squadFlashing != L->squadRow)
        SC11_stopMarker("SR", 0, &L->squadFlashing);
    if (squadrow(h))
        SC11_startMarker("SR", 0, L->squadRow, L->squadStamps, &L->squadFlashing);
}

// ---- Cursors ----

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void scrollsquad(int delta)
{
    // The limit is the number of squad rows and not of players, so the cursor can stand on an
    // empty line. That is why users of squadIndex compare it with squadCount first.
    if (SC11_scrollList(&L->squadRow, &L->squadIndex, delta, SC12_SQUADLINES - 1, SC12_SQUADROWS - 1, "SA02", "SA01"))
        placebar(0, L->squadRow, "SR00");
}

void scrolloffers(int delta)
{
    if (L->offerCount == 0)
        return;
    // With fewer offers than lines the cursor stops at the last filled one: four offers give a
    // last row of 3.
    const int lastrow = (L->offerCount < SC12_OFFERLINES ? L->offerCount : SC12_OFFERLINES) - 1;
    if (!SC11_scrollList(&L->offerRow, &L->offerIndex, delta, lastrow, L->offerCount - 1, "SA04", "SA03"))
        return;
    // offerTop must follow the cursor before filloffers runs, and the bar must move before
    // showline measures it.
    L->offerTop = (uint16_t)(L->offerIndex - L->offerRow);
    placebar(6, L->offerRow, "RS01");
    showline(1);
}

void tolistmode(ScreenState* screen)
{
    // The mode changes before the highlight moves, because hilite and focusfilter judge an object
    // by the mode.
    L->mode = 1;
    showline(0);
    SC11_showBar(6, 0);
    FE_rehighlight(screen, L->dealtRow);
    SC11_showBar(0, 1);
    SC11_rowLook(L->dealtRow, false);
}

void tochoosing(ScreenState* screen, uint32_t row)
{
    L->mode = 2;
    L->dealtRow = row;
    // Choosing starts at the first offer each time. Row, index and top are reset together so that
    // filloffers draws from the top.
    L->offerRow = L->offerIndex = 0;
    L->offerTop = 0;
    filloffers();
    placebar(6, 0, "RS01");
    SC11_showBar(6, 1);
    showline(1);
    FE_rehighlight(screen, FE_makeId("rk01"));
    SC11_showBar(0, 0);
    SC11_rowLook(row, true);
}

void toteamlevel()
{
    // dealtRow is 0 until a squad row has first been picked, and there is then no look to reset.
    if (L->dealtRow)
        SC11_rowLook(L->dealtRow, false);
    showline(0);
    L->mode = 0;
    SC11_showBar(0, 0);
    SC11_showBar(6, 0);
}

// ---- Teams ----

void rebuild()
{
    // A step of 0 only asks for the current user team. L->choice must be set by now, or
    // buildoffers finds nothing.
    L->team = (uint16_t)SEASON_stepUserTeam(0);
    L->squadRow = L->squadIndex = 0;
    L->offerRow = L->offerIndex = 0;
    L->offerTop = 0;
    buildoffers();
    buildsquad();
    refresh();
}

void switchteam(int delta)
{
    FE_playArrow(FE_makeId(delta < 0 ? "AR01" : "AR02"));
    SEASON_stepUserTeam(delta);
    rebuild();
}

// Tells the mouse which objects it may take: 1 for yes, 0 for no. Without locals or an object
// nothing is held back.
int focusfilter(const FeObject* o)
{
    if (!L || !o)
        return 1;
    const uint32_t id = o->f.id;
    const int offer = offerrow(id);
    if (L->mode == 0)
        return !offer;
    if (L->mode == 1)
        return !offer && !is(id, "SA03") && !is(id, "SA04");
    // While an offer is being chosen the squad list is locked, so the picked player cannot change
    // under the transfer.
    if (squadrow(id) || is(id, "SA01") || is(id, "SA02"))
        return 0;
    // Empty offer lines are refused: with three offers rk03 can be taken and rk04 cannot. Objects
    // that are no offer row pass.
    return !offer || L->offerCount >= SC12_OFFERLINES || offer <= L->offerCount;
}

// ---- Transfers ----

int refuse(int string)
{
    // The constant 1 lets SC12_makeTransfer show the reason and report the refusal in one return.
    FE_showStringDialog(string, 4);
    return 1;
}

int record(int player, int from, int to)
{
    if (!FCDB_recordTransfer(player, from, to))
        return 0;
    // Logged only once the transfer list has accepted the move, so undoing never touches a move
    // that was refused.
    if (L->moveCount < MOVES)
        L->moves[L->moveCount++] = Move{(uint16_t)player, (uint16_t)from, (uint16_t)to};
    return 1;
}

// Both moves or neither: a second move refused after the first puts the
// list back.
int recordboth(int out, int club, int in)
{
    void* snapshot = FCDB_snapshotTable(transfers());
    const int moves = L->moveCount;
    // The user's player goes to the offering club and that club's player comes back. The second
    // record is not tried when the first is refused.
    if (record(out, L->team, club) && record(in, club, L->team)) {
        if (snapshot)
            ARENA_purgememadr(snapshot);
        return 1;
    }
    // The stats teams are set back apart from the table, newest first and only for moves logged in
    // this call. Earlier transfers of the visit stay.
    for (int m = L->moveCount - 1; m >= moves; m--)
        FCDB_setStatsTeam(L->moves[m].player, L->moves[m].from);
    L->moveCount = moves;
    if (snapshot)
        FCDB_restoreSnapshot(snapshot, transfers());
    return 0;
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    const bool focus = FE_playerFocus.player != 0;
    // The remembered object, else Back; only an object the screen has.
    const uint32_t remembered = FE_playerFocus.focusObject;
    // preexit clears the focused player on the way to screens other than 43, so an ordinary entry
    // starts on Back.
    const uint32_t first = focus && remembered && FEOBJ_findObject(remembered) ? remembered : FE_makeId("BT02");
    if (FEOBJ_findObject(first))
        FE_setHighlight(screen, first);
    FE_screenInit(screen, message, parameter, &TABLE);
    TMNG_open(TMNG_NOPLAYER);
    if (SEASON_getUserTeamCount() < 2) {
        static const char* const DECORATIONS[5] = {"AR01", "AR02", "wh60", "wh61", "wh62"};
        SC11_takeOutSelector("BT01", "ML01", DECORATIONS);
    }
    const uint32_t day = SC12_currentMatchDay();
    // The counts belong to one match day. They are cleared when the key differs and kept when the
    // screen is merely opened again.
    if (day != SC12_matchDayKey) {
        memset(SC12_transfersMade, 0, sizeof SC12_transfersMade);
        SC12_matchDayKey = day;
    }
    // Copied after the reset above; otherwise a "no" would bring back the counts of an earlier
    // match day.
    memcpy(L->entryTransfers, SC12_transfersMade, sizeof L->entryTransfers);
    L->entryGainsCount = tournstate.gainsCount;
    memcpy(L->entryGains, tournstate.gains, sizeof L->entryGains);
    L->choice = (uint8_t*)ARENA_reservememadrz("transfer dat", SC12_MARKETROWS, 0);
    // The choice is worked out again from the season's seed on each entry, so the same season
    // shows the same market without storing it.
    if (L->choice)
        SC12_makeMarketChoice(SC12_seasonSeed(), L->choice);
    for (int u = 0; u < SC12_USERS && u < tournstate.userCount; u++) {
        // A missing account reports -1 and counts as 0.
        const int b = SC11_getTeamPoints(tournstate.userIds[u]);
        L->entryBudgets[u] = (int16_t)(b < 0 ? 0 : b);
    }
    TMNG_buildModeTeamList(0, FE_listMode);
    const int limit = TMNG_getTeamLimit(0);
    L->listCount = (uint16_t)(limit < 0 ? 0 : limit > LISTEDTEAMS ? LISTEDTEAMS : limit);
    for (int i = 0; i < L->listCount; i++)
        L->listTeams[i] = (uint16_t)TMNG_getTeamIdAt(0, i);
    L->squadFlashing = L->offerFlashing = -1;
    rebuild();
    SC11_showBar(0, 0);
    SC11_showBar(6, 0);
    showline(0);
    // Marks the transfer list as it is at entry; preexit goes back to this state on "no".
    FCDB_saveToUndo(transfers());
    FE_playerFocus.valid = 0;
    L->changed = 0;
    FE_stampListTicks(L->squadStamps);
    FE_stampListTicks(L->offerStamps);
    // Both stamps start equal, so the markers wait for a full rest after entry.
    L->squadStamps[1] = L->squadStamps[0];
    L->offerStamps[1] = L->offerStamps[0];
    if (focus && FE_screenNumber(FE_makeId(screen->previousName)) == 43) {
        L->fromProfile = 1;
        L->squadRow = (int16_t)clamp(kept.squadRow, 0, SC12_SQUADLINES - 1);
        L->squadIndex = (int16_t)clamp(kept.squadIndex, L->squadRow, SC12_SQUADROWS - 1);
        L->offerRow = (int16_t)clamp(kept.offerRow, 0, SC12_OFFERLINES - 1);
        // The offers were rebuilt, so the kept position is held to the present list; with no
        // offers the upper limit is 0.
        L->offerIndex = (int16_t)clamp(kept.offerIndex, L->offerRow, L->offerCount ? L->offerCount - 1 : 0);
        L->offerTop = (uint16_t)(L->offerIndex - L->offerRow);
        L->mode = 1;
        fillsquad();
        filloffers();
        placebar(0, L->squadRow, "SR00");
        // The choosing mode is resumed only when there are offers left to choose from; otherwise
        // the squad list takes over.
        if (SC43_transferMode == 2 && L->offerCount) {
            L->mode = 2;
            L->dealtRow = kept.rowObject;
            SC11_rowLook(L->dealtRow, true);
            placebar(6, L->offerRow, "RS01");
            SC11_showBar(6, 1);
            showline(1);
            // The marker starts without the usual rest. Noting its row in offerFlashing lets
            // tickfocus stop it again when the cursor moves.
            SC11_markRow("RS", L->offerRow + 1, 1);
            L->offerFlashing = L->offerRow;
        } else {
            SC11_showBar(0, 1);
        }
    }
    FEMOUSE_setFilter(focusfilter);
}

int preexit(uint32_t next)
{
    if (L->changed) {
        FE_holdStartChange();
        if (FE_showStringDialog(STR_KEEP, 3) == 1) {
            // Taking the mark again makes the kept transfers the new starting point, whatever is
            // answered about saving.
            FCDB_saveToUndo(transfers());
            if (FE_showStringDialog(STR_SAVE, 3) == 1)
                LOADSAVE_autoSave();
        } else {
            FCDB_restoreFromUndo(transfers());
            // The moves are undone newest first, so a player moved twice would end at his first
            // team.
            for (int m = L->moveCount - 1; m >= 0; m--)
                FCDB_setStatsTeam(L->moves[m].player, L->moves[m].from);
            // Budgets, daily counts and gains lie outside the transfer list, so its undo does not
            // cover them and each is put back by hand.
            for (int u = 0; u < SC12_USERS && u < tournstate.userCount; u++)
                SC11_setTeamPoints(tournstate.userIds[u], L->entryBudgets[u]);
            memcpy(SC12_transfersMade, L->entryTransfers, sizeof SC12_transfersMade);
            tournstate.gainsCount = L->entryGainsCount;
            memcpy(tournstate.gains, L->entryGains, sizeof tournstate.gains);
        }
        // With the flag and the log cleared, a further exit message neither asks again nor undoes
        // anything twice.
        L->changed = 0;
        L->moveCount = 0;
    }
    if (FE_screenNumber(next) == 43) {
        kept = Kept{L->squadRow, L->offerRow, L->squadIndex, L->offerIndex, L->dealtRow};
        // Left through the back button's pop-up: Back comes back.
        const uint32_t from = FE_playerFocus.focusObject;
        if (from == FE_makeId("BT71") || from == FE_makeId("BT72"))
            FE_playerFocus.focusObject = FE_makeId("BT02");
        // An offered player belongs to another club, so his own team is looked up for the profile;
        // a squad player uses the shown team.
        if (FE_playerFocus.player)
            FE_teamFocus.team = (uint16_t)(SC43_transferMode == 2 ? SC12_teamOfPlayer(FE_playerFocus.player) : L->team);
    } else {
        // Clearing both fields makes the next entry an ordinary one, starting on Back and without
        // the kept cursor.
        FE_playerFocus.player = 0;
        FE_playerFocus.focusObject = 0;
    }
    return 0;
}

void hilite(uint32_t object)
{
    if (const int n = squadrow(object); n && L->mode != 2) {
        L->squadStamps[1] = L->squadStamps[0];
        // Moving the highlight does not scroll, so the index follows from the unchanged top: with
        // squadTop 5, row bk03 gives index 7 and row 2.
        L->squadIndex = (int16_t)(L->squadTop + n - 1);
        L->squadRow = (int16_t)(n - 1);
        L->mode = 1;
        showline(0);
        placebar(0, L->squadRow, "SR00");
        SC11_showBar(0, 1);
    } else if (const int k = offerrow(object); k && L->mode == 2) {
        L->offerStamps[1] = L->offerStamps[0];
        L->offerIndex = (int16_t)(L->offerTop + k - 1);
        L->offerRow = (int16_t)(k - 1);
        placebar(6, L->offerRow, "RS01");
        showline(1);
    } else {
        // These objects lie outside both lists, so reaching one ends the list or choosing mode.
        // Other objects, such as the scroll arrows, leave the mode alone.
        for (const char* out : {"BT01", "BT02", "GO00", "AR01", "AR02"})
            if (is(object, out))
                toteamlevel();
    }
}

void selected(ScreenState* screen, uint32_t object)
{
    if (is(object, "BT01")) {
        L->savedUserTeam = (uint16_t)SEASON_stepUserTeam(0);
        L->savedListPosition = 1;
    } else if (L->mode == 1 && (is(object, "SA02") || is(object, "SA01"))) {
        scrollsquad(is(object, "SA02") ? -1 : 1);
        // A row opens the choosing mode only with a player on it and at least one offer. The index
        // was set by hilite when the row was highlighted.
        refresh();
    } else if (L->mode == 1 && squadrow(object) && L->offerCount && L->squadIndex < L->squadCount) {
        tochoosing(screen, object);
    } else if (L->mode == 2 && offerrow(object)) {
        // Both players are read before the transfer, because a successful one rebuilds the lists
        // and the cursor then points at others.
        const uint16_t mine = L->squadIndex < L->squadCount ? L->squad[L->squadIndex].player : 0;
        const uint16_t theirs = L->offerIndex < L->offerCount ? L->offers[L->offerIndex].player : 0;
        const int refused = SC12_makeTransfer();
        char line[80];
        snprintf(line, sizeof line, "transfer player %d for %d refused %d", mine, theirs, refused);
        FE_traceFigures(line);
        // After a refusal the screen stays in the choosing mode, so another offer can be tried.
        if (refused == 0)
            tolistmode(screen);
    } else if (L->mode == 2 && (is(object, "SA04") || is(object, "SA03"))) {
        scrolloffers(is(object, "SA04") ? -1 : 1);
        filloffers();
        showscrollarrows();
    } else if (is(object, "AR01") || is(object, "AR02")) {
        // A press on an arrow is sent on as left or right on the selector, so both ways of
        // changing the team run through switchteam.
        FE_callHandler(screen, is(object, "AR01") ? FEMSG_SELECTION_LEFT : FEMSG_SELECTION_RIGHT, FE_makeId("BT01"));
    }
}

void pad(int delta)
{
    if (L->mode == 1) {
        // Noting the move restarts the rest period before the row's marker pulses again.
        L->squadStamps[1] = L->squadStamps[0];
        scrollsquad(delta);
        refresh();
    } else if (L->mode == 2) {
        L->offerStamps[1] = L->offerStamps[0];
        scrolloffers(delta);
        filloffers();
        showscrollarrows();
    }
}

void back(ScreenState* screen, uint32_t object)
{
    if (L->fromProfile)
        return;
    if (is(object, "BT01") && L->savedListPosition) {
        // Steps through the user teams until the saved one is current. The bound ends the loop
        // even when that team is never met.
        for (int step = 0; step < SC12_USERS && SEASON_stepUserTeam(0) != L->savedUserTeam; step++)
            SEASON_stepUserTeam(1);
        rebuild();
    } else if (L->mode == 2) {
        tolistmode(screen);
    }
}

int handle(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        // Remembered on each tick, so preexit knows what was highlighted and enter can return to
        // it.
        if (screen->highlight)
            FE_playerFocus.focusObject = screen->highlight;
        FE_stampListTicks(L->squadStamps);
        FE_stampListTicks(L->offerStamps);
        showscrollarrows();
        setedgelinks();
        tickfocus(screen);
        // Cleared at the end of the first tick, after which the B button works normally.
        L->fromProfile = 0;
        break;
    case FEMSG_CHANGE_HILITE:
        hilite(parameter);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (is(parameter, "BT01"))
            switchteam(message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_BUTTON_SELECTED:
        selected(screen, parameter);
        break;
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN:
        pad(message == FEMSG_PAD_UP ? -1 : 1);
        break;
    case FEMSG_BUTTONB_PUSHED:
        back(screen, parameter);
        break;
    case FEMSG_PRE_EXIT:
        return preexit(parameter);
    case FEMSG_EXIT:
        // Pairs with TMNG_open in enter.
        TMNG_close();
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

const MarketRow* SC12_marketTable()
{
    return MARKET.data();
}

// Transfers made per user team on the match day in SC12_matchDayKey. Both stand outside the
// locals, so leaving and reopening the screen does not give a second transfer.
uint8_t SC12_transfersMade[SC12_USERS];
uint32_t SC12_matchDayKey;

int SC12_dateValue(int day, int month, int yearOffset)
{
    // A value for comparing dates, not a count of days. It keeps their order while days stay below
    // 50 and months below 20: day 28 of month 0 is 28, day 1 of month 1 is 51, and day 31 of month
    // 11 in year 1 is 1581.
    return day + (month + yearOffset * 20) * 50;
}

void SC12_makeMarketChoice(uint32_t seed, uint8_t choice[SC12_MARKETROWS])
{
    uint32_t s = seed;
    for (int r = 0; r < SC12_MARKETROWS; r++) {
        s += 0x9AD3C6F7u;
        // Adds the value with its halves swapped; the shifts and the | are done before the sum.
        // From seed 0 the first step gives 0x61CB61CA, whose remainder by 3 is 2, so row 0 offers
        // its third candidate.
        s += s << 16 | s >> 16;
        choice[r] = (uint8_t)(s % 3);
    }
}

uint32_t SC12_seasonSeed()
{
    // The league's own seed: kept with the season and the same after a
    // restore.
    const Competition* league = FE_getCompetitionSlot(0);
    // Without a league the seed is 0, which still yields a valid choice.
    return league ? league->initialSeeds[0] : 0;
}

int SC12_teamOfPlayer(int player)
{
    // Searches the squads of teams 1 to 80 in turn and returns the first that lists the player, or
    // 65535 for none. The database is asked each time, so the answer follows moves already made.
    for (int team = 1; team <= 80; team++) {
        TeamView v;
        if (!FCDB_getTeam(&v, team))
            continue;
        for (int i = 0; i < v.squadCount && i < FCDB_SQUADMAX; i++)
            if (v.squad[i] == player)
                return team;
    }
    return 65535;
}

int SC12_isUserTeam(int team)
{
    return userindex(team) >= 0;
}

int SC12_collectOffers(int date, const uint8_t choice[SC12_MARKETROWS], Sc12Offer* out)
{
    Sc12Offer found[SC12_OFFERS];
    int n = 0;
    const FcdbTable* list = FCDB_getTable(FCDB_TTRANSFERS);
    for (int r = 0; r < SC12_MARKETROWS && SC12_marketTable()[r].candidates[0].player; r++) {
        const MarketRow& m = SC12_marketTable()[r];
        // Both end dates count as open. With no date (-1) SC12_collectOffers is not called by
        // buildoffers at all.
        if (date < SC12_dateValue(m.first[0], m.first[1], m.first[2]) ||
            date > SC12_dateValue(m.last[0], m.last[1], m.last[2]))
            continue;
        // The remainder keeps any choice byte within the three candidates.
        const MarketCandidate& c = m.candidates[choice[r] % 3];
        PlayerView v;
        // Left out are players already at a user team, players the database cannot supply and
        // players with a record in the transfer list, so somebody just transferred is not offered
        // again.
        if (!c.player || SC12_isUserTeam(SC12_teamOfPlayer(c.player)) || !FCDB_getPlayer(&v, c.player) ||
            FCDB_findRecord(list, c.player, nullptr) >= 0)
            continue;
        Sc12Offer& o = found[n++];
        o = Sc12Offer{};
        SC11_playerName(o.name, sizeof o.name, v.initial, v.surname);
        o.player = c.player;
        o.position = (uint16_t)PV_position(&v);
        o.shirt = v.shirtNumber;
        o.rating = FE_ratePlayer(c.player);
        o.price = (int16_t)c.price;
    }
    // Goalkeepers first, then each line, keeping the table's order.
    int count = 0;
    // One pass per position group keeps the table's order within a group: codes 8, 0, 3 come out
    // as 0, 3, 8.
    for (int g = 0; g < 4; g++)
        for (int i = 0; i < n; i++)
            if (SC11_positionGroup(found[i].position) == g)
                out[count++] = found[i];
    return count;
}

uint32_t SC12_currentMatchDay()
{
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    // The competition's kind stands above the fixture's serial, so equal serials in two kinds of
    // competition give different keys. Without a fixture the key is 0.
    return f ? (uint32_t)c->kind << 16 | (uint32_t)FIX_serial(*f) : 0;
}

int SC12_makeTransfer()
{
    // Returns 0 when the transfer is made and 1 when it is refused. The index checks matter
    // because the squad cursor may stand on an empty line.
    if (!L || L->mode != 2 || L->squadIndex >= L->squadCount || L->offerIndex >= L->offerCount)
        return 1;
    const int u = userindex(L->team);
    const SquadEntry& out = L->squad[L->squadIndex];
    const Sc12Offer& in = L->offers[L->offerIndex];
    if (u < 0 || SC12_transfersMade[u])
        return refuse(STR_ONEADAY);
    // Spending the whole account is allowed: with 40 points a price of 40 leaves 0, while 35
    // points are refused.
    if (L->budget - in.price < 0)
        return refuse(STR_BUDGET);
    // A goalkeeper can only be exchanged for a goalkeeper, and an outfield player for an outfield
    // player.
    if ((out.role == 0) != (in.position == 0))
        return refuse(STR_KEEPERSWAP);
    SC43_seedGains(in.player);
    // Both moves need a record of their own, so a single free slot is not enough.
    if (FCDB_freeSlots(transfers()) < 2)
        return refuse(STR_LISTFULL);
    const int club = SC12_teamOfPlayer(in.player);
    // Both directions are checked before anything is recorded.
    if (FCDB_checkTransfer(out.player, L->team, club) != 0 || FCDB_checkTransfer(in.player, club, L->team) != 0 ||
        !recordboth(out.player, club, in.player))
        return refuse(STR_REFUSED);
    // Copied now because 'in' refers into L->offers, which buildoffers is about to overwrite.
    const int price = in.price;
    SC11_rowLook(L->dealtRow, false);
    L->offerRow = L->offerIndex = 0;
    L->offerTop = 0;
    buildoffers();
    buildsquad();
    // buildsquad has just reloaded the old balance, so the price comes off here and is then
    // stored. Doing this before the rebuild would lose the subtraction.
    L->budget = (int16_t)(L->budget - price);
    SC11_setTeamPoints(L->team, L->budget);
    refresh();
    // Set only after success; it makes preexit ask whether to keep the changes.
    L->changed = 1;
    SC12_transfersMade[u]++;
    return 0;
}

int SC12_view(Sc12View* out)
{
    if (!L)
        return 0;
    *out = Sc12View{};
    out->mode = L->mode;
    out->team = L->team;
    out->budget = L->budget;
    out->squadCount = L->squadCount;
    out->squadIndex = L->squadIndex;
    out->offerCount = L->offerCount;
    out->offerIndex = L->offerIndex;
    out->changed = L->changed;
    // The view was zeroed above, so places past the squad read as player 0.
    for (int i = 0; i < L->squadCount; i++)
        out->squad[i] = L->squad[i].player;
    memcpy(out->offers, L->offers, sizeof out->offers);
    return 1;
}

int FESC12(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PURGE) {
        // A quit purges without an exit.
        TMNG_close();
        FEMOUSE_clearFilter();
        // The choice is a block of its own and its pointer lies in the locals, so it is released
        // before FE_screenBlock handles the purge.
        if (L && L->choice)
            ARENA_purgememadr(L->choice);
    }
    L = (TransferLocals*)FE_screenBlock(L, "FESC12 Locals", (int)sizeof(TransferLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        // Either way the screen is initialised with its navigation table, even when there is no
        // memory for the locals, and the default handler is not called for this message.
        if (L)
            enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, &TABLE);
        return 0;
    }
    if (L) {
        const int r = handle(screen, message, parameter);
        if (r)
            return r;
    }
    return FE_screenDefault(screen, message, parameter);
}
