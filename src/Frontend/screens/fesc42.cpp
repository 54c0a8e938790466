// The team profile.
#include "Frontend/screens/fesc42.h"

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
#include "Frontend/screens/fesc03.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/laststats.h"
#include "database/tmng.h"
#include "system/arena.h"

namespace {

// On entry this loads the focused team's squad into three arena blocks, averages the ratings of
// each position group, ranks the players and fills the screen's objects from the result. FESC42
// drives it from the screen's messages, and L carries the squad from entry to the exit that hands
// the best player on to SC43. buildsquad has to run before showbest, which takes the head of the
// sorted list. At a purge the arena blocks go before FE_screenBlock gets the message, because
// their pointers are stored in L.
constexpr int STR_GROUP = 347;   // 347..350: keepers, defence, midfield, attack

struct Locals {
    char name[32];
    char best[32];
    uint16_t groups[4][2];      // (sum, count), then the average in the sum
    // Holds the squad's records themselves; list below points to them and is what gets sorted.
    StatsEntry* entries;
    StatsEntry** list;
    TeamView* team;
    // Number of filled entries; 0 means list[0] must not be read.
    int count;
};
Locals* L;
// Where B goes: the screen the profile was entered from (the player
// profile it leads to comes back here).
char origin[FE_NAMELEN];

// Adds up rating and head count per group, then overwrites each sum with its average. Ratings 70,
// 75 and 81 add up to 226, and 226 / 3 is shown as 75, since the division drops the remainder.
void buildsquad(int team)
{
    memset(L->groups, 0, sizeof L->groups);
    // Cleared before the lookup, so a team that can't be loaded leaves no best player and four
    // averages of 0.
    L->count = 0;
    if (!FCDB_getTeam(L->team, team))
        return;
    L->count = SC28_buildSquad(L->team, L->entries, L->list);
    for (int i = 0; i < L->count; i++) {
        uint16_t* g = L->groups[SC28_group(PV_position(&L->entries[i].view))];
        g[0] = (uint16_t)(g[0] + L->entries[i].rating);
        g[1]++;
    }
    // An empty line shows 0.
    for (uint16_t* g : L->groups)
        g[0] = g[0] && g[1] ? (uint16_t)(g[0] / g[1]) : 0;
    // showbest and the step to SC43 both take list[0] as the best rated player, so they depend on
    // this order.
    SC28_sortEntries(L->list, L->count, SC28_RATING, 0);
}

// Needs the list sorted by buildsquad; with an empty squad it leaves the objects as they are.
void showbest()
{
    if (L->count == 0)
        return;
    const StatsEntry* e = L->list[0];
    SC28_playerName(L->best, sizeof L->best, e->view);
    SC28_setText(FEOBJ_findObject(FEOBJ_id("bk11")), L->best);
    LASTSTATS_numberOf("ST14", (int)e->rating);
    LASTSTATS_numberOf("ATT1", e->view.shirtNumber);
    const int group = SC28_group(PV_position(&e->view));
    for (const char* icon : {"ATT1", "ATT2"})
        SC28_setShape(FEOBJ_findObject(FE_makeId(icon)), SC28_groupIcon(group));
    if (FeObject* label = FEOBJ_findObject(FEOBJ_id("ATT2"))) {
        // The number flag and the literal text are cleared so that the label shows its text id:
        // group 2 gives 347 + 2 = 349, the midfield text.
        label->flags &= ~FEOBJ_NUMBER;
        label->literalText = nullptr;
        label->f.textId = (uint16_t)(STR_GROUP + group);
        FEOBJ_setRedraw(label);
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L->entries = (StatsEntry*)ARENA_reservememadrz("SC42_PlayerSpace", (int32_t)(sizeof(StatsEntry) * FCDB_SQUADMAX), 0);
    L->list = (StatsEntry**)ARENA_reservememadrz("SC42_PtrPlayerSpace", (int32_t)(sizeof(void*) * FCDB_SQUADMAX), 0);
    L->team = (TeamView*)ARENA_reservememadrz("SC42_TeamSpace", (int32_t)sizeof(TeamView), 0);
    FE_setHighlight(screen, FEOBJ_id("BT01"));
    FE_screenInit(screen, message, parameter, nullptr);
    FE_setTeamBadges(-1, -1);
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_listMode);
    // Tested only after the team list has been opened, so the close at the purge has its
    // counterpart even if a reservation failed.
    if (!L->entries || !L->list || !L->team)
        return;
    const int team = FE_teamFocus.team;
    TeamView v{};
    FCDB_getTeam(&v, team);
    // At most 31 characters are taken, which leaves the last of the 32 bytes for the terminator.
    snprintf(L->name, sizeof L->name, "%.31s", v.name);
    SC28_setText(FEOBJ_findObject(FEOBJ_id("bk00")), L->name);
    FE_setBadgeShape(team, FEOBJ_findObject(FEOBJ_id("badg")), "MB");
    LASTSTATS_numberOf("ST13", FE_rateTeam(team));
    const char* ground = SC03_groundName(team);
    SC28_setText(FEOBJ_findObject(FEOBJ_id("TMN1")), ground ? ground : "");
    buildsquad(team);
    showbest();
    // Groups count from 0 but the objects from 1, so the keepers' average goes to number 1 and the
    // attack's to number 4.
    for (int g = 0; g < 4; g++)
        LASTSTATS_number(SC28_numbered("pr", g + 1), L->groups[g][0]);
    SC03_chooseMedia();
    SC03_showGround(team, FEOBJ_findObject(FEOBJ_id("MOVI")));
    SC03_pauseFilm();
}

// Tests each block by itself, because any of the three reservations may have failed.
void freeblocks()
{
    for (void* b : {(void*)L->entries, (void*)L->list, (void*)L->team})
        if (b)
            ARENA_purgememadr(b);
}

} // namespace

// Reads the slot that held the sum until buildsquad replaced it with the average; a group outside
// 0..3 gives -1 as well.
int SC42_average(int group)
{
    return L && group >= 0 && group < 4 ? L->groups[group][0] : -1;
}

int FESC42(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        // Coming back from SC43 keeps the older origin. After SC50, SC42, SC43 and SC42 again, B
        // still leads to SC50 instead of bouncing between the two profiles.
        if (strcmp(screen->previousName, "SC43") != 0)
            memcpy(origin, screen->previousName, sizeof origin);
        // Tests origin and not the previous screen, so the flag is set again after a visit to
        // SC43, FEMSG_EXIT having cleared it. It must be set before enter rates the team and its
        // players.
        if (strcmp(origin, "SC50") == 0 || strcmp(origin, "SC55") == 0)
            FE_rawRating = 1;
    }
    if (message == FEMSG_PURGE) {
        SC03_releaseGround();
        TMNG_freeTeamList(0);
        TMNG_close();
        if (L)
            freeblocks();
    }
    L = (Locals*)FE_screenBlock(L, "FESC42 Locals", (int)sizeof(Locals), message);
    switch (message) {
    case FEMSG_PRE_ENTER:
        if (L)
            enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, nullptr);
        return 0;
    case FEMSG_TICK_SCREEN:
        SC03_serviceFilm();
        break;
    case FEMSG_PRE_EXIT:
        // The best player's profile.
        if (L && L->count && parameter == FE_makeId("SC43")) {
            // SC43 reads this focus when it is entered, so it has to be filled before the change
            // of screen.
            FE_playerFocus.player = L->list[0]->view.id;
            FE_playerFocus.valid = 1;
            FE_playerFocus.focusObject = FEOBJ_id("bk11");
        }
        break;
    case FEMSG_EXIT:
        // The flag is global; left set, it would carry over to ratings asked for by other screens.
        FE_rawRating = 0;
        break;
    case FEMSG_BUTTONB_PUSHED:
        // The right button that led here is let go: no B.
        if (FE_rightCarried())
            return 0;
        // With no origin recorded, B falls through to the default handling.
        if (origin[0]) {
            char back[FE_NAMELEN];
            memcpy(back, origin, sizeof back);
            FE_changeScreen(back);
            return 0;
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
