// A user team's season record.
#include "Frontend/screens/fesc60.h"

#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fefocus.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/laststats.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "system/arena.h"

namespace {

// Shows one user team's record and rebuilds it whenever the season's cursor moves. fill() does the
// work: it reads the tournament totals, has bestplayer() load and rate the squad, and writes the
// numbers to named objects. The squad buffers come from the arena on entry and go back on purge;
// until all three exist, ready() sends messages to the default handler. The SC60_ functions format
// and compute single figures and keep no state.
constexpr int NUMBERTEXT = 12;
enum { TX_PR01, TX_PR02, TX_PR07, TX_PR04, TX_PR06, TEXTS };

// entries, list and view are arena blocks owned by this screen. They are separate from the locals
// block and have to be purged on their own.
struct Locals {
    uint16_t team;
    uint16_t kept;
    Competition* comp;
    uint16_t teamCount;
    uint32_t squadSaves;
    char name[32];
    char best[32];
    SaveImage* image;
    char numbers[TEXTS][NUMBERTEXT];
    StatsEntry* entries;
    StatsEntry** list;
    TeamView* view;
};
Locals* L;

int badgeof(int team)
{
    // League teams, and any team when no save image was read, show the badge of their own id.
    // Otherwise the custom team's record names the lender, 65535 meaning that it is not a custom
    // one.
    if (team < FE_FIRSTCUSTOMTEAM || !L->image)
        return team;
    const int k = team - FE_FIRSTCUSTOMTEAM;
    const int owner = LOADSAVE_getCustomBadgeOwner(L->image, k);
    return owner != 65535 ? FE_FIRSTCUSTOMTEAM + owner : LOADSAVE_getCustomBadgeTeam(L->image, k);
}

void text(const char* name, const char* value)
{
    SC28_setText(FEOBJ_findObject(FE_makeId(name)), value);
}

// The squad sorted by rating, and its goalkeepers' saves.
void bestplayer()
{
    L->squadSaves = 0;
    // If the team cannot be loaded n is 0, which leaves the saves at 0 and the name empty.
    const int n = FCDB_getTeam(L->view, L->team) ? SC28_buildSquad(L->view, L->entries, L->list) : 0;
    for (int i = 0; i < n; i++)
        L->squadSaves += L->entries[i].stats.saves;
    // Only the pointers in list are handed over for sorting; after it list[0] is the player shown.
    SC28_sortEntries(L->list, n, SC28_RATING, 0);
    L->best[0] = 0;
    if (n)
        SC28_playerName(L->best, sizeof L->best, L->list[0]->view);
}

// Everything is read again from the cursor, so callers step it first and then call this.
void fill()
{
    L->team = (uint16_t)SEASON_stepUserTeam(0);
    const int team = L->team;
    SEASON_getTeamName(L->name, team);
    text("BT01", L->name);
    FE_setBadgeShape(badgeof(team), FEOBJ_findObject(FEOBJ_id("BA00")), "MB");
    const int played = TOURN_getPlayed(team), against = TOURN_getGoalsAgainst(team);
    const struct {
        const char* name;
        int value;
    } counts[] = {{"PA02", played},
                  {"WO02", TOURN_getWon(team)},
                  {"DO02", TOURN_getDrawn(team)},
                  {"LO02", TOURN_getLost(team)},
                  {"FO02", TOURN_getGoalsFor(team)},
                  {"AO02", against},
                  {"st03", FE_rateTeam(team)},
                  {"PI01", TOURN_getTeamTally15(team)},
                  {"YW02", TOURN_getTeamTally14(team)},
                  {"PR03", TOURN_getTeamTally12(team)}};
    for (const auto& c : counts)
        LASTSTATS_numberOf(c.name, c.value);
    // Has to run before the PR06 figure below, which uses the squadSaves it adds up.
    bestplayer();
    text("NA01", L->best);
    char(*t)[NUMBERTEXT] = L->numbers;
    SC60_perMatch(t[TX_PR01], NUMBERTEXT, TOURN_getGoalsFor(team), played);
    SC60_perMatch(t[TX_PR02], NUMBERTEXT, TOURN_getTeamTally10(team), played);
    SC60_perMatch(t[TX_PR07], NUMBERTEXT, TOURN_getTeamTally16(team), played);
    const int shots = TOURN_getTeamTally10(team), onTarget = TOURN_getTeamTally12(team);
    // 30 on target out of 80 shots gives 3000 / 80 = 37, the fraction dropped. The test also keeps
    // a team without shots from dividing by zero.
    SC60_percent(t[TX_PR04], NUMBERTEXT, shots && onTarget ? onTarget * 100 / shots : 0);
    SC60_percent(t[TX_PR06], NUMBERTEXT, SC60_keptOut(against, (int)L->squadSaves));
    text("PR01", t[TX_PR01]);
    text("PR02", t[TX_PR02]);
    text("PR07", t[TX_PR07]);
    text("PR04", t[TX_PR04]);
    text("PR06", t[TX_PR06]);
}

void frames(int on)
{
    for (int k = 0; k < 4; k++)
        SC28_setShape(SC28_numbered("BV", k), on ? "yw01" : "bk01");
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setHighlight(screen, FEOBJ_id("BT02"));
    FE_screenInit(screen, message, parameter, nullptr);
    FE_setTeamBadges(-1, -1);
    L->entries = (StatsEntry*)ARENA_reservememadrz("SC60_PlayerSpace", (int32_t)(sizeof(StatsEntry) * FCDB_SQUADMAX), 0);
    L->list = (StatsEntry**)ARENA_reservememadrz("SC60_PtrPlayerSpace", (int32_t)(sizeof(void*) * FCDB_SQUADMAX), 0);
    L->view = (TeamView*)ARENA_reservememadrz("SC60_TeamSpace", (int32_t)sizeof(TeamView), 0);
    L->image = LOADSAVE_readAndScan();
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_listMode);
    // A custom cup lives in slot 1; other modes read slot 0.
    L->comp = FE_getCompetitionSlot(FE_getGameMode() == GAMEMODE_CUSTOMCUP ? 1 : 0);
    const int n = L->comp ? TOURN_getGroupSize(L->comp, 0, 0) : 0;
    L->teamCount = (uint16_t)(n < 0 ? 0 : n);
    // With a buffer missing nothing is filled in and the focus is left alone; ready() then keeps
    // the later messages away from the missing blocks.
    if (!L->entries || !L->list || !L->view)
        return;
    fill();
    frames(0);
    // With fewer than two user teams there is nothing to switch to, so the selector and its
    // decorations are taken out.
    if (SEASON_getUserTeamCount() < 2)
        SC28_takeOutSelector(FEOBJ_id("BT01"), {"AR00", "AR02", "wh01", "wh21", "wh05"});
    FE_teamFocus.team = L->team;
    FE_teamFocus.valid = 1;
}

int ready()
{
    return L && L->entries && L->list && L->view;
}

} // namespace

// Works in whole tenths and cuts the rest off: 7 in 4 matches is 70 / 4 = 17, printed as 1.7; 8 in
// 4 is 20, printed as 2 without a decimal. No matches or no value prints 0.
void SC60_perMatch(char* out, int size, int value, int played)
{
    if (value <= 0 || played <= 0) {
        snprintf(out, (size_t)size, "0");
        return;
    }
    const int tenths = value * 10 / played;
    if (tenths % 10 == 0)
        snprintf(out, (size_t)size, "%d", tenths / 10);
    else
        snprintf(out, (size_t)size, "%d.%d", tenths / 10, tenths % 10);
}

void SC60_percent(char* out, int size, int value)
{
    // The sign is written as a hex escape, which takes in every hex digit after it; text added
    // behind it must go in a separate literal.
    snprintf(out, (size_t)size, "%d\xA3", value);
}

int SC60_keptOut(int against, int saves)
{
    // With 5 against and 15 saves, 500 / 20 is 25 and the result is 75. The division drops its
    // fraction, so the result rounds up: 1 against and 2 saves give 100 - 33 = 67.
    const int sum = against + saves, product = against * 100;
    return 100 - (product && sum ? product / sum : 100);
}

int FESC60(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PURGE) {
        TMNG_freeTeamList(0);
        TMNG_close();
        // The pointers are stored in the locals block, so the buffers are purged before
        // FE_screenBlock() gets the message. Blocks that were never reserved are skipped.
        if (L)
            for (void* b : {(void*)L->entries, (void*)L->list, (void*)L->view})
                if (b)
                    ARENA_purgememadr(b);
    }
    L = (Locals*)FE_screenBlock(L, "FESC60 Locals", (int)sizeof(Locals), message);
    if (message == FEMSG_PRE_ENTER) {
        if (L)
            enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, nullptr);
        return 0;
    }
    if (!ready())
        return FE_screenDefault(screen, message, parameter);
    const bool selector = parameter == FEOBJ_id("BT01");
    switch (message) {
    case FEMSG_TICK_SCREEN:
        // Keeps the focus on the cursor's team after a switch; the valid mark was set on entry.
        FE_teamFocus.team = (uint16_t)SEASON_stepUserTeam(0);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (selector) {
            SEASON_stepUserTeam(message == FEMSG_SELECTION_LEFT ? -1 : 1);
            fill();
            FE_playArrow(FEOBJ_id(message == FEMSG_SELECTION_LEFT ? "AR00" : "AR02"));
        }
        break;
    case FEMSG_BUTTON_SELECTED:
        if (selector) {
            frames(1);
            // Remembers the team at the press, so that B can undo any number of steps made after
            // it.
            L->kept = (uint16_t)SEASON_stepUserTeam(0);
        }
        break;
    case FEMSG_BUTTON_UNSELECTED:
        frames(0);
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (selector) {
            // Walks the cursor forward to the kept team, at most once per possible user team, and
            // only then refills the screen.
            for (int i = 0; i < TOURN_SEASONUSERS && SEASON_stepUserTeam(0) != L->kept; i++)
                SEASON_stepUserTeam(1);
            fill();
            frames(0);
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
