// The statistics lists: SC28 (the competition's players), SC61 (a user
// team's squad) and SC29 (the competition's teams).
#include "Frontend/screens/fesc28.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesort.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/screens/laststats.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "system/arena.h"

namespace {

// Builds, sorts and shows the statistics lists, two player lists side by side for SC28 and SC61
// and one team list for SC29. Both player screens run through handleplayers, and the PlayerLook
// that look points to supplies their object names, sizes and buttons. Records are filled into
// reserved blocks, while separate pointer lists are sorted and scrolled. A sort button rebuilds
// and redraws, a scroll just redraws, and the back button returns to a saved scroll position. The
// SC28_ and SC29_ functions at the end serve these screens and give other code the same values,
// names and order.
constexpr int ROWTEXT = 40;
constexpr int STR_EMPTY = 213;

// ---- Values and sorting ----

int teamorder(const StatsEntry* a, const StatsEntry* b)
{
    const char* x = a->team ? a->team->name : "";
    const char* y = b->team ? b->team->name : "";
    return strncmp(x, y, sizeof a->team->name);
}

// Largest first; equal values by team name.
template <int COLUMN, int KEEPER>
int compareplayers(const void* pa, const void* pb)
{
    const StatsEntry* a = *(StatsEntry* const*)pa;
    const StatsEntry* b = *(StatsEntry* const*)pb;
    const int va = SC28_value(a, COLUMN, KEEPER), vb = SC28_value(b, COLUMN, KEEPER);
    if (va != vb)
        return va < vb ? 1 : -1;
    return teamorder(a, b);
}

// Indexed by list first (0 outfield, 1 goalkeepers), then by column; SC28_sortEntries keeps both
// indexes in range.
const FeCompare PLAYERORDER[2][4] = {
    {compareplayers<0, 0>, compareplayers<1, 0>, compareplayers<2, 0>, compareplayers<3, 0>},
    {compareplayers<0, 1>, compareplayers<1, 1>, compareplayers<2, 1>, compareplayers<3, 1>}};

// Column 0 is the rating, 1 the win percentage and 2 the table points; showteams colours its
// columns in this same order.
int teamvalue(const TeamStatsEntry* e, int column)
{
    return column == 1 ? (int)e->winPercent : column == 2 ? (int)e->tableValue : (int)e->rating;
}

// Works like compareplayers: the larger value first, equal values by team name.
template <int COLUMN>
int compareteams(const void* pa, const void* pb)
{
    const TeamStatsEntry* a = *(TeamStatsEntry* const*)pa;
    const TeamStatsEntry* b = *(TeamStatsEntry* const*)pb;
    const int va = teamvalue(a, COLUMN), vb = teamvalue(b, COLUMN);
    if (va != vb)
        return va < vb ? 1 : -1;
    return strncmp(a->view.name, b->view.name, sizeof a->view.name);
}

const FeCompare TEAMORDER[3] = {compareteams<0>, compareteams<1>, compareteams<2>};

// ---- Shared pieces ----

FeObject* numbered(const char* prefix, int n)
{
    return SC28_numbered(prefix, n);
}

void setshape(FeObject* o, const char* shape)
{
    SC28_setShape(o, shape);
}

void settext(FeObject* o, const char* text)
{
    SC28_setText(o, text);
}

// Goes from position code to group and from group to icon, so code 9 becomes group 2 and "mid1".
const char* positionicon(int code)
{
    return SC28_groupIcon(SC28_group(code));
}

void playername(char* out, const PlayerView& v)
{
    SC28_playerName(out, ROWTEXT, v);
}

// The competition of the lists: the custom cup's, else the league.
Competition* competition()
{
    return FE_getCompetitionSlot(FE_getGameMode() == GAMEMODE_CUSTOMCUP ? 1 : 0);
}

int isuserteam(int team)
{
    // A whole turn of the user-team cursor.
    const int n = SEASON_getUserTeamCount();
    // The loop must not stop at a match: only the full number of steps brings the cursor back to
    // the team it started from, and SC61 shows the team under that cursor.
    int found = 0;
    for (int i = 0; i < n; i++)
        found |= SEASON_stepUserTeam(1) == team;
    return found;
}

// ---- The two player lists (SC28 and SC61) ----

// What differs between the two player screens.
struct PlayerLook {
    // reserveplayers takes these by index, so their order is fixed: 1 to 5 name the record,
    // pointer and team blocks, 6 and 7 the row texts.
    const char* tags[8];            // locals, outfield, goalkeepers, their pointers, team views, row texts x2
    int teams;                      // team view slots
    // Must be no less than SC28_KEEPERS, because addplayer checks the list against that limit and
    // not against this one.
    int keeperPointers;             // room of the goalkeepers' pointer list
    int rows[2];                    // visible rows
    // Controller slot of each list's first row; the following rows count up from it.
    int firstSlot[2];
    // Number in the object names of each list's first row.
    int firstDigit[2];
    const char* prefix[6];          // rank, name, the four columns
    uint32_t buttons[2][5];         // the list button, then the sort buttons of columns 0..3
    // For each list the arrow that shows there is more above, then the one for more below.
    const char* arrows[2][2];       // up, down
    uint32_t highlight;
    const FeIconTable* icons;
    int userSquad;                  // SC61: one user team's squad
};

struct PlayerLocals {
    // Holds the pointers that are sorted, along with counts, sort columns and scroll positions.
    // The saved positions are -1 when there is nothing to go back to.
    Sc28Lists lists;
    Competition* comp;
    uint16_t teamCount;
    uint16_t keptUser;              // SC61: the user team when the selector was selected
    // The records themselves, one block per list; sorting never moves them.
    StatsEntry* entries[2];
    // The player records point into this block, so it has to live as long as they do.
    TeamView* teams;
    // One buffer of ROWTEXT bytes per visible row, since the name objects keep a pointer to their
    // text.
    char* texts[2];
};
PlayerLocals* P;
// Set by FESC28 or FESC61 before each call of handleplayers, and read by nearly all the player
// functions below.
const PlayerLook* look;

// The most players each list takes, outfield first.
constexpr int CAPACITY[2] = {SC28_PLAYERS, SC28_KEEPERS};

// Appends one player to a list. The count is the index of both the next record and its pointer, so
// the lists must be filled from empty; players beyond the capacity are left out.
void addplayer(int list, const PlayerView& v, const TeamView* team, uint32_t user)
{
    Sc28Lists& l = P->lists;
    if (l.count[list] >= CAPACITY[list])
        return;
    StatsEntry* e = &P->entries[list][l.count[list]];
    e->view = v;
    FCDB_getPlayerStats(&e->stats, v.id);
    e->team = team;
    e->rating = FE_ratePlayer(v.id);
    e->userTeam = user;
    l.list[list][l.count[list]++] = e;
}

// Position code 0 sends a player to the goalkeepers' list, any other code to the outfield list.
// Squad members that cannot be read are skipped.
void addsquad(const TeamView* team, uint32_t user)
{
    for (int i = 0; i < team->squadCount && i < FCDB_SQUADMAX; i++) {
        PlayerView v{};
        if (FCDB_getPlayer(&v, team->squad[i]))
            addplayer(PV_position(&v) == 0 ? 1 : 0, v, team, user);
    }
}

// Fills both lists from nothing: from the current user team for SC61, or from the teams in the
// competition's table for SC28.
void buildlists()
{
    P->lists.count[0] = P->lists.count[1] = 0;
    if (look->userSquad) {
        const int team = SEASON_stepUserTeam(0);
        // The user mark is set for the whole squad here, as the team comes from the user-team
        // cursor.
        if (FCDB_getTeam(&P->teams[0], team))
            addsquad(&P->teams[0], 1);
        return;
    }
    // The loop ends at the room in the team block, even if the table is longer. A team without a
    // row or a view adds no players.
    for (int t = 0; t < P->teamCount && t < look->teams; t++) {
        const TableRow* row = P->comp ? TOURN_getTableRow(P->comp, 0, 0, t) : nullptr;
        if (row && FCDB_getTeam(&P->teams[t], row->team))
            addsquad(&P->teams[t], (uint32_t)isuserteam(row->team));
    }
}

// Rebuilds before sorting, so the lists follow the current user team as well as the chosen column.
// The list index doubles as the goalkeeper flag.
void sortlists()
{
    buildlists();
    for (int k = 0; k < 2; k++)
        SC28_sortEntries(P->lists.list[k], P->lists.count[k], P->lists.sort[k], k);
}

// Draws one visible row or switches off its slot when the list is too short. On SC28 the
// goalkeepers' second row has digit 6 and slot 8; with the list scrolled by 3 it shows entry 4,
// ranked 5.
void showrow(int list, int row)
{
    const Sc28Lists& l = P->lists;
    const int digit = look->firstDigit[list] + row;
    const int at = l.top[list] + row;
    const int slot = look->firstSlot[list] + row;
    if (at >= l.count[list]) {
        FE_setControllerEnabled(slot, 0);
        return;
    }
    FE_setControllerEnabled(slot, 1);
    const StatsEntry* e = l.list[list][at];
    // Each row has its own stretch of the text block; a shared buffer would show the last name in
    // every row.
    char* text = P->texts[list] + (size_t)row * ROWTEXT;
    playername(text, e->view);
    FeObject* name = numbered(look->prefix[1], digit);
    settext(name, text);
    setshape(name, e->userTeam ? "rd01" : "bk01");
    FeObject* rank = numbered(look->prefix[0], digit);
    LASTSTATS_number(rank, at + 1);
    setshape(rank, positionicon(PV_position(&e->view)));
    // The first two prefixes are rank and name, so column c uses prefix 2 + c.
    for (int c = 0; c < 4; c++)
        LASTSTATS_number(numbered(look->prefix[2 + c], digit), SC28_value(e, c, list));
}

void showlists()
{
    for (int k = 0; k < 2; k++) {
        for (int r = 0; r < look->rows[k]; r++)
            showrow(k, r);
        const int empty = P->lists.count[k] == 0;
        // Slots 13 and 14 hold the "none" notes, switched on for an empty list and off otherwise.
        FE_setControllerEnabled(13 + k, empty);
        if (FeObject* na = numbered("NA", k)) {
            na->literalText = nullptr;
            na->f.textId = empty ? STR_EMPTY : FEOBJ_NOTEXT;
            FEOBJ_setRedraw(na);
        }
    }
}

// With 5 rows and 12 entries the lower arrow shows up to a scroll position of 6 and goes at 7.
void showarrows()
{
    for (int k = 0; k < 2; k++) {
        const Sc28Lists& l = P->lists;
        FEOBJ_show(FEOBJ_findObject(FE_makeId(look->arrows[k][0])), l.top[k] > 0);
        FEOBJ_show(FEOBJ_findObject(FE_makeId(look->arrows[k][1])), l.top[k] + look->rows[k] < l.count[k]);
    }
}

// Plain column shapes; the sort column of each list stands out.
void columnshapes()
{
    for (int k = 0; k < 2; k++)
        for (int r = 0; r < look->rows[k]; r++)
            for (int c = 0; c < 4; c++)
                setshape(numbered(look->prefix[2 + c], look->firstDigit[k] + r),
                         c == P->lists.sort[k] ? "pi02" : (c == 0 || c == 2) ? "pr01" : "dp01");
}

// Every marker plain; the given one (0..9, -1 none) lit.
void markers(int lit)
{
    for (int m = 0; m < 10; m++)
        setshape(numbered("OX", m), m == lit ? "SM01" : "SM00");
}

// At either end the position stays put, while the arrow animation still plays.
void scroll(int list, int delta)
{
    Sc28Lists& l = P->lists;
    if (delta < 0 && l.top[list] > 0)
        l.top[list]--;
    else if (delta > 0 && l.top[list] + look->rows[list] < l.count[list])
        l.top[list]++;
    showlists();
    // The arrow pairs are stored with the upper one first, so a negative step picks index 0.
    FE_playArrow(FE_makeId(look->arrows[list][delta < 0 ? 0 : 1]));
    showarrows();
}

// The list (0 outfield, 1 goalkeepers) and column (-1 the list button) of
// a button; -1 when it is none of them.
int whichlist(uint32_t id, int* column)
{
    // Button 0 is the list button and 1 to 4 sort by columns 0 to 3, hence the b - 1 below. The
    // caller's column is written on a match only.
    for (int k = 0; k < 2; k++)
        for (int b = 0; b < 5; b++)
            if (look->buttons[k][b] == id) {
                *column = b - 1;
                return k;
            }
    return -1;
}

// A sort button changes its list's column and a list button changes none. Both save the scroll
// positions for the back button, light their marker and redraw.
void selectbutton(int list, int column)
{
    Sc28Lists& l = P->lists;
    const int before[2] = {l.sort[0], l.sort[1]};
    if (column >= 0)
        l.sort[list] = column;
    // One press can change the column of one list at most, so the second test is needed only if
    // the first fails. A newly sorted list starts from the top.
    if (l.sort[0] != before[0])
        l.top[0] = 0;
    else if (l.sort[1] != before[1])
        l.top[1] = 0;
    l.savedTop[0] = l.top[0];
    l.savedTop[1] = l.top[1];
    columnshapes();
    // Ten markers, five to a list: column 2 of the goalkeepers gives 1 * 5 + 2 + 1 = 8, and the
    // outfield list button gives 0.
    markers(list * 5 + column + 1);
    sortlists();
    showlists();
    showarrows();
}

// Puts back the scroll position from when the button was selected; a chosen sort column stays.
// Both saved positions are then cleared, since one selection covers the two lists.
void restoretop(int list)
{
    Sc28Lists& l = P->lists;
    if (l.savedTop[list] >= 0)
        l.top[list] = l.savedTop[list];
    showlists();
    showarrows();
    l.savedTop[0] = l.savedTop[1] = -1;
    markers(-1);
}

// Each block is reserved separately and may fail on its own; reserved checks them together before
// the lists are used. A block added here must be added to reserved and freeplayers too.
void reserveplayers()
{
    P->entries[0] = (StatsEntry*)ARENA_reservememadrz(look->tags[1], (int32_t)(sizeof(StatsEntry) * SC28_PLAYERS), 0);
    P->entries[1] = (StatsEntry*)ARENA_reservememadrz(look->tags[2], (int32_t)(sizeof(StatsEntry) * SC28_KEEPERS), 0);
    P->lists.list[0] = (StatsEntry**)ARENA_reservememadrz(look->tags[3], (int32_t)(sizeof(StatsEntry*) * SC28_PLAYERS), 0);
    P->lists.list[1] =
        (StatsEntry**)ARENA_reservememadrz(look->tags[4], (int32_t)(sizeof(StatsEntry*) * look->keeperPointers), 0);
    P->teams = (TeamView*)ARENA_reservememadrz(look->tags[5], (int32_t)(sizeof(TeamView) * look->teams), 0);
    for (int k = 0; k < 2; k++)
        P->texts[k] = (char*)ARENA_reservememadrz(look->tags[6 + k], ROWTEXT * look->rows[k], 0);
}

int reserved()
{
    return P->entries[0] && P->entries[1] && P->lists.list[0] && P->lists.list[1] && P->teams && P->texts[0] &&
           P->texts[1];
}

// Skips the blocks that could not be reserved.
void freeplayers()
{
    void* blocks[] = {P->entries[0], P->entries[1], P->lists.list[0], P->lists.list[1], P->teams, P->texts[0],
                      P->texts[1]};
    for (void* b : blocks)
        if (b)
            ARENA_purgememadr(b);
}

// Kept outside the functions because the BT01 object holds a pointer to it after showuserteam
// returns.
char teamname[32];

// Does nothing on SC28, which has no team selector.
void showuserteam()
{
    if (!look->userSquad)
        return;
    SEASON_getTeamName(teamname, SEASON_stepUserTeam(0));
    settext(FEOBJ_findObject(FEOBJ_id("BT01")), teamname);
}

void enterplayers(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setHighlight(screen, look->highlight);
    FE_screenInit(screen, message, parameter, look->icons);
    FE_setTeamBadges(-1, -1);
    reserveplayers();
    // The team list is built after this call; on purge handleplayers frees the list first and
    // closes afterwards.
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, 1);
    P->comp = competition();
    const int n = P->comp ? TOURN_getGroupSize(P->comp, 0, 0) : 0;
    // A negative group size is taken as no teams, as the count is unsigned.
    P->teamCount = (uint16_t)(n < 0 ? 0 : n);
    Sc28Lists& l = P->lists;
    l.savedTop[0] = l.savedTop[1] = -1;
    l.top[0] = l.top[1] = 0;
    l.sort[0] = l.sort[1] = 0;
    // With a block missing the counts are zeroed and nothing is drawn.
    if (!reserved()) {
        l.count[0] = l.count[1] = 0;
        return;
    }
    columnshapes();
    markers(-1);
    if (look->userSquad) {
        showuserteam();
        // With a single user team there is nothing to choose, so the selector is removed from the
        // navigation.
        if (SEASON_getUserTeamCount() < 2)
            SC28_takeOutSelector(FEOBJ_id("BT01"), {"AR00", "AR02", "wh60", "wh62", "wh61"});
    }
    sortlists();
    showlists();
    showarrows();
}

// Moves to another user team and redraws from the top of both lists. A step of 0 keeps the team
// and just redraws it, which the back button uses.
void stepuser(int delta)
{
    SEASON_stepUserTeam(delta);
    P->lists.top[0] = P->lists.top[1] = 0;
    showuserteam();
    sortlists();
    showlists();
    showarrows();
    FE_playArrow(FEOBJ_id(delta < 0 ? "AR00" : "AR02"));
}

int handleplayers(ScreenState* screen, int message, uint32_t parameter)
{
    // The blocks are reached through P, so they must be freed before FE_screenBlock handles the
    // purge below.
    if (message == FEMSG_PURGE) {
        TMNG_freeTeamList(0);
        TMNG_close();
        if (P)
            freeplayers();
    }
    P = (PlayerLocals*)FE_screenBlock(P, look->tags[0], (int)sizeof(PlayerLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        if (P)
            enterplayers(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, look->icons);
        return 0;
    }
    // Nothing below may run with a missing block, since scrolling and sorting use them without
    // further checks.
    if (!P || !reserved())
        return FE_screenDefault(screen, message, parameter);
    int column = 0;
    const int list = whichlist(parameter, &column);
    // Zero on SC28, which makes the selector tests below fail there.
    const uint32_t selector = look->userSquad ? FEOBJ_id("BT01") : 0;
    switch (message) {
    case FEMSG_SELECTION_UP:
    case FEMSG_SELECTION_DOWN:
        if (list >= 0)
            scroll(list, message == FEMSG_SELECTION_UP ? -1 : 1);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (selector && parameter == selector)
            stepuser(message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_BUTTON_SELECTED:
        if (list >= 0)
            selectbutton(list, column);
        else if (selector && parameter == selector)
            P->keptUser = (uint16_t)SEASON_stepUserTeam(0);
        break;
    case FEMSG_BUTTON_UNSELECTED:
        // Leaving the button accepts the scroll position, so the saved ones are dropped.
        P->lists.savedTop[0] = P->lists.savedTop[1] = -1;
        markers(-1);
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (list >= 0) {
            restoretop(list);
        } else if (selector && parameter == selector) {
            // Steps on until the kept team is current again. The bound ends the loop if that team
            // never comes up.
            for (int i = 0; i < TOURN_SEASONUSERS && SEASON_stepUserTeam(0) != P->keptUser; i++)
                SEASON_stepUserTeam(1);
            stepuser(0);
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}

const FeIconEntry SC28ICONS[] = {{FEOBJ_id("BT01"), FEOBJ_id("BT28"), 251, nullptr}, {}};
const FeIconTable SC28TABLE = {{FEOBJ_id("BT14"), FEOBJ_id("BT01"), FEOBJ_id("BT01"), FEOBJ_id("BT01")}, SC28ICONS};
const FeIconEntry SC61ICONS[] = {{FEOBJ_id("BT02"), FEOBJ_id("BT27"), 187, nullptr}, {}};
const FeIconTable SC61TABLE = {{FEOBJ_id("BT01"), FEOBJ_id("BT02"), FEOBJ_id("BT02"), FEOBJ_id("BT02")}, SC61ICONS};

// Outfield rows have digits 0 to 4 and slots 2 to 6, goalkeepers digits 5 to 8 and slots 7 to 10.
// Changing a row count means changing the second list's first slot and digit as well.
const PlayerLook SC28LOOK = {
    {"FESC28 Locals", "SC28_PlayerSpace", "SC28_KeeperSpace", "SC28_PtrPlayerSpace", "SC28_PtrKeeperSpace",
     "SC28_TeamSpace", "SC28_PlayerBuffer1", "SC28_KeeperBuffer1"},
    SC28_TEAMS,
    SC28_PLAYERS,
    {5, 4},
    {2, 7},
    {0, 5},
    {"NM", "PL", "SR", "GL", "AS", "PP"},
    {{FEOBJ_id("BT05"), FEOBJ_id("BT06"), FEOBJ_id("BT07"), FEOBJ_id("BT08"), FEOBJ_id("BT09")},
     {FEOBJ_id("BT10"), FEOBJ_id("BT11"), FEOBJ_id("BT12"), FEOBJ_id("BT13"), FEOBJ_id("BT14")}},
    {{"RR00", "RR01"}, {"RR02", "RR03"}},
    FEOBJ_id("BT01"),
    &SC28TABLE,
    0,
};

// Digits start at 1 here: outfield rows have 1 to 7 with slots 2 to 8, goalkeepers 8 and 9 with
// slots 9 and 10. One team view is enough for the single squad.
const PlayerLook SC61LOOK = {
    {"FESC61 Locals", "SC61_PlayerSpace", "SC61_KeeperSpace", "SC61_PtrPlayerSpace", "SC61_PtrKeeperSpace",
     "SC61_TeamSpace", "SC61_PlayerBuffer1", "SC61_KeeperBuffer1"},
    1,
    SC28_KEEPERS,
    {7, 2},
    {2, 9},
    {1, 8},
    {"NO", "BK", "PI", "PR", "PS", "PU"},
    {{FEOBJ_id("PL01"), FEOBJ_id("ST01"), FEOBJ_id("GZ01"), FEOBJ_id("AS01"), FEOBJ_id("PT01")},
     {FEOBJ_id("KE01"), FEOBJ_id("ST02"), FEOBJ_id("SA01"), FEOBJ_id("CN02"), FEOBJ_id("PT02")}},
    {{"TI00", "TI01"}, {"TI02", "TI03"}},
    FEOBJ_id("BT02"),
    &SC61TABLE,
    1,
};

// ---- SC29: the teams ----

constexpr int TEAMROWS = 10;

struct TeamLocals {
    // The sorted pointers into entries, with the sort column and scroll position.
    Sc29List l;
    Competition* comp;
    uint16_t teamCount;
    TeamStatsEntry* entries;
    char* texts;
};
TeamLocals* T;

const FeIconEntry SC29ICONS[] = {{FEOBJ_id("BT01"), FEOBJ_id("BT28"), 187, nullptr}, {}};
const FeIconTable SC29TABLE = {{FEOBJ_id("OP03"), FEOBJ_id("BT01"), FEOBJ_id("BT01"), FEOBJ_id("BT01")}, SC29ICONS};
constexpr uint32_t OP00 = FEOBJ_id("OP00");
const uint32_t TEAMSORT[3] = {FEOBJ_id("OP01"), FEOBJ_id("OP02"), FEOBJ_id("OP03")};

// Refills the records from the league table and sorts them by the current column.
void buildteams()
{
    T->l.count = 0;
    for (int t = 0; t < T->teamCount && t < SC28_TEAMS; t++) {
        const TableRow* row = T->comp ? TOURN_getTableRow(T->comp, 0, 0, t) : nullptr;
        // The next free record is filled in place. If the team cannot be read the count stays, and
        // the following team reuses the record, so the list has no gaps.
        TeamStatsEntry* e = &T->entries[T->l.count];
        if (!row || !FCDB_getTeam(&e->view, row->team))
            continue;
        e->rating = FE_rateTeam(row->team);
        e->winPercent = (uint32_t)SC29_winPercent(row);
        e->tableValue = (uint16_t)row->points;
        T->l.list[T->l.count++] = e;
    }
    SC29_sortEntries(T->l.list, T->l.count, T->l.sort);
}

// Draws ten rows in slots 3 to 12 and switches off those past the end of the list.
void showteams()
{
    for (int r = 0; r < TEAMROWS; r++) {
        const int at = T->l.top + r;
        FE_setControllerEnabled(3 + r, at < T->l.count);
        if (at >= T->l.count)
            continue;
        const TeamStatsEntry* e = T->l.list[at];
        char* text = T->texts + (size_t)r * ROWTEXT;
        snprintf(text, ROWTEXT, "%.31s", e->view.name);
        FeObject* name = numbered("PL", r);
        settext(name, text);
        setshape(name, isuserteam(e->view.id) ? "rd01" : "bk01");
        LASTSTATS_number(numbered("NM", r), at + 1);
        LASTSTATS_number(numbered("SR", r), (int)e->rating);
        LASTSTATS_number(numbered("AS", r), (int)e->winPercent);
        LASTSTATS_number(numbered("GL", r), (int)e->tableValue);
        for (int c = 0; c < 3; c++)
            setshape(numbered(c == 0 ? "SR" : c == 1 ? "AS" : "GL", r),
                     c == T->l.sort ? "pi02" : c == 1 ? "pr01" : "dp01");
    }
    FEOBJ_show(FEOBJ_findObject(FEOBJ_id("RR02")), T->l.top > 0);
    FEOBJ_show(FEOBJ_findObject(FEOBJ_id("RR01")), T->l.top + TEAMROWS < T->l.count);
}

// Marker 0 belongs to the list button and 1 to 3 to the sort columns; -1 lights none.
void teammarkers(int lit)
{
    for (int m = 0; m < 4; m++)
        setshape(numbered("OX", m), m == lit ? "SM01" : "SM00");
}

// Returns the sort column, -1 for the list button and -2 for any other object, so the callers test
// for -1 or more.
int teamcolumn(uint32_t id)
{
    if (id == OP00)
        return -1;
    for (int c = 0; c < 3; c++)
        if (TEAMSORT[c] == id)
            return c;
    return -2;
}

void enterteams(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setHighlight(screen, FEOBJ_id("BT01"));
    FE_screenInit(screen, message, parameter, &SC29TABLE);
    FE_setTeamBadges(-1, -1);
    T->entries = (TeamStatsEntry*)ARENA_reservememadrz("SC29_TeamSpace", (int32_t)(sizeof(TeamStatsEntry) * SC28_TEAMS), 0);
    T->l.list = (TeamStatsEntry**)ARENA_reservememadrz("SC29_PtrTeamSpace", (int32_t)(sizeof(void*) * SC28_TEAMS), 0);
    T->texts = (char*)ARENA_reservememadrz("SC29_TeamBuffer1", ROWTEXT * SC28_TEAMS, 0);
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, 1);
    T->comp = competition();
    const int n = T->comp ? TOURN_getGroupSize(T->comp, 0, 0) : 0;
    T->teamCount = (uint16_t)(n < 0 ? 0 : n);
    // Nothing saved yet, so the back button leaves the scroll position alone.
    T->l.savedTop = -1;
    if (!T->entries || !T->l.list || !T->texts)
        return;
    teammarkers(-1);
    buildteams();
    showteams();
}

// Follows the same pattern as handleplayers: free on purge before the locals are renewed, set up
// on entry, and act on other messages only while the blocks exist.
int handleteams(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PURGE) {
        TMNG_freeTeamList(0);
        TMNG_close();
        if (T)
            for (void* b : {(void*)T->entries, (void*)T->l.list, (void*)T->texts})
                if (b)
                    ARENA_purgememadr(b);
    }
    T = (TeamLocals*)FE_screenBlock(T, "FESC29 Locals", (int)sizeof(TeamLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        if (T)
            enterteams(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, &SC29TABLE);
        return 0;
    }
    if (!T || !T->entries || !T->l.list || !T->texts)
        return FE_screenDefault(screen, message, parameter);
    const int column = teamcolumn(parameter);
    switch (message) {
    case FEMSG_SELECTION_UP:
    case FEMSG_SELECTION_DOWN:
        if (column >= -1) {
            if (message == FEMSG_SELECTION_UP && T->l.top > 0)
                T->l.top--;
            else if (message == FEMSG_SELECTION_DOWN && T->l.top + TEAMROWS < T->l.count)
                T->l.top++;
            FE_playArrow(FEOBJ_id(message == FEMSG_SELECTION_UP ? "RR02" : "RR01"));
            showteams();
        }
        break;
    case FEMSG_BUTTON_SELECTED:
        if (column >= -1) {
            // A new column starts from the top; choosing the current one again keeps the scroll
            // position.
            if (column >= 0 && column != T->l.sort) {
                T->l.sort = column;
                T->l.top = 0;
            }
            T->l.savedTop = T->l.top;
            teammarkers(column + 1);
            buildteams();
            showteams();
        }
        break;
    case FEMSG_BUTTON_UNSELECTED:
        T->l.savedTop = -1;
        teammarkers(-1);
        break;
    case FEMSG_BUTTONB_PUSHED:
        // The position goes back to the saved one, but the sort column stays as chosen.
        if (column >= -1 && T->l.savedTop >= 0)
            T->l.top = T->l.savedTop;
        T->l.savedTop = -1;
        teammarkers(-1);
        showteams();
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}

} // namespace

// Builds a four-character name, so "PL" and 3 find PL03. The number is wrapped into 0 to 99, which
// keeps the name to two digits: 100 gives 00 and -1 gives 99.
FeObject* SC28_numbered(const char* prefix, int n)
{
    char name[8];
    snprintf(name, sizeof name, "%.2s%02d", prefix, ((n % 100) + 100) % 100);
    return FEOBJ_findObject(FE_makeId(name));
}

void SC28_setShape(FeObject* o, const char* shape)
{
    if (!o)
        return;
    o->f.shape = FE_makeId(shape);
    FEOBJ_setRedraw(o);
}

// Stores the pointer without copying, so the text must last as long as the object shows it. The
// number flag is cleared so that the object is treated as text.
void SC28_setText(FeObject* o, const char* text)
{
    if (!o)
        return;
    o->flags &= ~FEOBJ_NUMBER;
    o->literalText = text;
    FEOBJ_setRedraw(o);
}

// Takes a selector out of the navigation by joining its neighbours. If A leads down to the
// selector and the selector leads down to B, A then leads down to B. The named pieces are hidden
// as well.
void SC28_takeOutSelector(uint32_t selector, std::initializer_list<const char*> pieces)
{
    FeObject* sw = FEOBJ_findObject(selector);
    if (!sw)
        return;
    const uint32_t own[4] = {sw->f.up, sw->f.down, sw->f.left, sw->f.right};
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        uint32_t* links[4] = {&o->f.up, &o->f.down, &o->f.left, &o->f.right};
        if (o != sw)
            for (int d = 0; d < 4; d++)
                if (*links[d] == selector)
                    *links[d] = own[d] == o->f.id ? 0 : own[d];
    }
    sw->f.type = FEOBJ_DISABLED;
    for (const char* p : pieces)
        FEOBJ_show(FEOBJ_findObject(FE_makeId(p)), 0);
    if (FeObject* plate = FEOBJ_findObject(FEOBJ_id("ML01"))) {
        plate->f.shapeFile = FEOBJ_id("SN01");
        plate->f.shape = FEOBJ_id("MS00");
        FEOBJ_setRedraw(plate);
    }
}

// Code 0 is group 0, 1 to 6 group 1, 7 to 11 group 2, and everything else group 3.
int SC28_group(int code)
{
    return code == 0 ? 0 : code <= 6 ? 1 : code <= 11 ? 2 : 3;
}

const char* SC28_groupIcon(int group)
{
    static const char* const ICONS[4] = {"UB00", "DEF0", "mid1", "ATT0"};
    // The mask keeps the index inside the four icons for any number.
    return ICONS[group & 3];
}

// At most 18 letters of the surname are used; with initial, point and terminator that makes 21
// bytes.
void SC28_playerName(char* out, int size, const PlayerView& v)
{
    if (v.initial && v.initial != ' ')
        snprintf(out, (size_t)size, "%c.%.18s", v.initial, v.surname);
    else
        snprintf(out, (size_t)size, "%.18s", v.surname);
}

// Fills records and pointers in squad order and returns how many there are, 0 for a null team.
// Both arrays need room for up to FCDB_SQUADMAX players. An unreadable player's record is reused
// for the next one.
int SC28_buildSquad(const TeamView* team, StatsEntry* entries, StatsEntry** list)
{
    int n = 0;
    for (int i = 0; team && i < team->squadCount && i < FCDB_SQUADMAX; i++) {
        StatsEntry* e = &entries[n];
        if (!FCDB_getPlayer(&e->view, team->squad[i]))
            continue;
        FCDB_getPlayerStats(&e->stats, e->view.id);
        // The records keep this pointer, so the team view must outlive them.
        e->team = team;
        e->rating = FE_ratePlayer(e->view.id);
        e->userTeam = 0;
        list[n++] = e;
    }
    return n;
}

// The points column is computed, not stored: an outfield player with a count of 4 and 3 assists
// has 4 * 5 + 3 * 2 = 26, a goalkeeper with 5 clean sheets and 40 saves has 5 * 3 + 40 = 55.
int SC28_value(const StatsEntry* e, int column, int keeper)
{
    const PlayerStatsView& s = e->stats;
    switch (column) {
    case SC28_FIRST:
        return keeper ? s.saves : s.count;
    case SC28_SECOND:
        return keeper ? s.cleanSheets : s.assists;
    case SC28_POINTS:
        return keeper ? s.cleanSheets * 3 + s.saves : s.count * 5 + s.assists * 2;
    default:
        return (int)e->rating;
    }
}

// Sorts the pointers in place. A column outside 0 to 3 is treated as 0, which also guards the
// table index.
void SC28_sortEntries(StatsEntry** list, int count, int column, int keeper)
{
    if (column < 0 || column > 3)
        column = 0;
    FE_sort(list, count, (int)sizeof(StatsEntry*), PLAYERORDER[keeper ? 1 : 0][column]);
}

int SC29_winPercent(const TableRow* row)
{
    if (!row || row->played == 0)
        return 0;
    // The cast drops the fraction: 7 wins in 9 matches give 77.
    return (int)(row->won * 100.0 / row->played);
}

void SC29_sortEntries(TeamStatsEntry** list, int count, int column)
{
    FE_sort(list, count, (int)sizeof(TeamStatsEntry*), TEAMORDER[column < 0 || column > 2 ? 0 : column]);
}

// Null until the locals and their blocks are there, so a caller never gets lists with missing
// arrays.
const Sc28Lists* SC28_lists()
{
    return P && reserved() ? &P->lists : nullptr;
}

const Sc29List* SC29_list()
{
    return T ? &T->l : nullptr;
}

// look is set on every call, because SC61 uses the same handler and leaves its own look behind.
int FESC28(ScreenState* screen, int message, uint32_t parameter)
{
    look = &SC28LOOK;
    return handleplayers(screen, message, parameter);
}

int FESC61(ScreenState* screen, int message, uint32_t parameter)
{
    look = &SC61LOOK;
    return handleplayers(screen, message, parameter);
}

int FESC29(ScreenState* screen, int message, uint32_t parameter)
{
    return handleteams(screen, message, parameter);
}
