// The last match statistics: the players' page.
#include "Frontend/screens/fesc23.h"

#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/fplayer.h"
#include "Frontend/screens/laststats.h"
#include "database/matchres.h"
#include "database/tmng.h"
#include "system/arena.h"

namespace {

// Shows one player of each side, with his portrait and match figures, and lets left and right walk
// through the squad. enter() opens the team list and the portraits and then calls fill(), which
// redraws both columns from L->shown; stepplayer and button B change that slot and call fill()
// again. The purge message releases the portraits, the team list and the locals, so enter() and
// that case must stay matched.
struct Locals {
    uint16_t mode;
    int32_t shown[2];
    // The slots on show when a button was selected, to which button B returns.
    int32_t kept[2];            // -1 none
    char names[2][32];
    char teamNames[2][32];
    uint16_t team[2];
};
Locals* L;

constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02"), BT03 = FEOBJ_id("BT03"),
                   BT04 = FEOBJ_id("BT04");
const FeIconEntry ICONS[] = {{BT03, FEOBJ_id("BT25"), 0xBB, nullptr}, {}};
const FeIconEntry FRIENDLYICONS[] = {{BT03, FEOBJ_id("BT28"), 0xBB, nullptr}, {}};
const FeIconTable TABLE = {{BT02, BT02, BT03, BT03}, ICONS};
const FeIconTable FRIENDLYTABLE = {{BT02, BT02, BT03, BT03}, FRIENDLYICONS};

// A side's column: the name button and the figures' objects.
struct Column {
    uint32_t button;
    const char *rating, *goals, *assists, *shots, *onTarget, *passes, *tackles, *fouls, *red, *yellow,
        *possession;
    uint32_t arrows[2];         // left, right
};
// The names are written out because their numbering differs: side 0 has str2 for the rating, gl01
// for goals and cr00 for red cards.
const Column COLUMNS[2] = {
    {BT04, "str2", "gl01", "AS01", "sh01", "OT01", "pa01", "ta01", "fl01", "cr00", "cy00", "ps01",
     {FEOBJ_id("AR02"), FEOBJ_id("AR03")}},
    {BT02, "str3", "gl02", "AS02", "sh02", "OT02", "pa02", "ta02", "fl02", "cr01", "cy01", "ps02",
     {FEOBJ_id("AR05"), FEOBJ_id("AR06")}},
};

// Must agree with the button in each COLUMNS entry. Any other object gives -1, which callers take
// as not theirs.
int sideof(uint32_t button)
{
    return button == BT04 ? 0 : button == BT02 ? 1 : -1;
}

const PlayerView* playerof(int side, int slot)
{
    // Null covers both a slot outside the squad and an empty entry within it.
    return slot >= 0 && slot < MATCHSIDE_squadsize(side) ? matchteamsetup[side].squad[slot] : nullptr;
}

// The side's shown player's figures; a slot outside the squad shows an
// empty column.
void column(int side, const LastPossession& p)
{
    const Column& c = COLUMNS[side];
    const int slot = L->shown[side];
    const PlayerView* v = playerof(side, slot);
    MatchPlayerStats m;
    // Slot -1 is passed when there is no player, because m is read below in either case.
    MRES_playerStats(side, v ? slot : -1, &m);
    L->names[side][0] = 0;
    // A missing or blank initial leaves the surname alone; otherwise J and Smith become J.Smith.
    // The surname is cut at 18 characters, which fits the 32-byte buffer.
    if (v && v->initial && v->initial != ' ')
        snprintf(L->names[side], sizeof L->names[side], "%c.%.18s", v->initial, v->surname);
    else if (v)
        snprintf(L->names[side], sizeof L->names[side], "%.18s", v->surname);
    FeObject* button = FEOBJ_findObject(c.button);
    if (button) {
        // The button points straight at the text in the locals, so the block has to last as long
        // as the button is drawn. Clearing the number flag makes it show text.
        button->literalText = L->names[side];
        button->flags &= ~FEOBJ_NUMBER;
        FEOBJ_setRedraw(button);
    }
    LASTSTATS_numberOf(c.rating, v ? FE_ratePlayer(v->id) : 0);
    LASTSTATS_numberOf(c.goals, m.goals);
    LASTSTATS_numberOf(c.assists, m.assists);
    LASTSTATS_numberOf(c.shots, m.shots);
    // Derived, since off-target shots are what is counted: 5 shots with 2 off target give 3.
    LASTSTATS_numberOf(c.onTarget, m.shots - m.offTarget);
    LASTSTATS_numberOf(c.passes, LASTSTATS_percent(m.completedPasses, m.passes));
    LASTSTATS_numberOf(c.tackles, LASTSTATS_percent(m.tacklesWon, m.tackles));
    LASTSTATS_numberOf(c.fouls, m.fouls);
    LASTSTATS_numberOf(c.red, m.sentOff);
    LASTSTATS_numberOf(c.yellow, m.booked);
    LASTSTATS_numberOf(c.possession, v ? LASTSTATS_playerShare(p, side, slot) : 0);
}

void pictures()
{
    for (int side = 0; side < 2; side++)
        if (const PlayerView* v = playerof(side, L->shown[side]))
            FPLAYER_setPlayer(side, v, side);
}

void fill()
{
    LastPossession p;
    LASTSTATS_possession(&p);
    column(0, p);
    column(1, p);
    pictures();
    char line[96];
    snprintf(line, sizeof line, "players %d %d", L->shown[0], L->shown[1]);
    FE_traceFigures(line);
}

void enter()
{
    L->kept[0] = L->kept[1] = -1;
    // The names from team list 0 of the match's two teams, unsorted.
    for (int side = 0; side < 2; side++) {
        const TeamView* v = matchteamsetup[side].view;
        L->team[side] = v ? v->id : 0;
    }
    // The list must be open before it is built, and TMNG_getTeamAt below reads from it.
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildTeamList(0, 2, L->team, 0);
    for (int side = 0; side < 2; side++) {
        const TeamView* v = TMNG_getTeamAt(0, side);
        snprintf(L->teamNames[side], sizeof L->teamNames[side], "%.31s", v ? v->name : "");
        LASTSTATS_text(side == 0 ? "BN01" : "BN02", L->teamNames[side]);
    }
    if (FPLAYER_create(2)) {
        // Objects are bound and teams set before fill(), whose pictures() then sets the players.
        FPLAYER_bindObject(FEOBJ_findObject(FEOBJ_id("TN00")), 0);
        FPLAYER_bindObject(FEOBJ_findObject(FEOBJ_id("TN01")), 1);
        for (int side = 0; side < 2; side++)
            if (matchteamsetup[side].view)
                FPLAYER_setTeam(matchteamsetup[side].view, side);
    }
    fill();
}

void stepplayer(int side, int delta)
{
    const int count = MATCHSIDE_squadsize(side);
    // An empty squad would make the remainder below divide by zero.
    if (count <= 0)
        return;
    // The remainder of a negative number is negative, so count is added and the remainder taken
    // again. With 18 players, slot 0 stepped left gives -1, then 17; slot 17 stepped right gives
    // 0.
    L->shown[side] = ((L->shown[side] + delta) % count + count) % count;
    fill();
    FE_playArrow(COLUMNS[side].arrows[delta < 0 ? 0 : 1]);
}

} // namespace

int SC23_shown(int side)
{
    // Gives -1 while the page is not open or for a side other than 0 and 1.
    return L && (side == 0 || side == 1) ? L->shown[side] : -1;
}

int FESC23(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        L = (Locals*)ARENA_reservememadrz("FESC23 Locals", (int32_t)sizeof(Locals), 0);
        const uint16_t mode = LASTSTATS_enter(screen, message, parameter, BT03, &TABLE, &FRIENDLYTABLE);
        if (L) {
            L->mode = mode;
            enter();
        }
        return 0;
    }
    if (!L)
        return message == FEMSG_TICK_SCREEN ? 1 : 0;
    switch (message) {
    case FEMSG_PURGE:
        FPLAYER_destroy();
        TMNG_freeTeamList(0);
        TMNG_close();
        ARENA_purgememadr(L);
        L = nullptr;
        return 0;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (parameter == BT01) {
            FE_changeScreen("SC22");
            return 0;
        }
        if (const int side = sideof(parameter); side >= 0) {
            stepplayer(side, message == FEMSG_SELECTION_LEFT ? -1 : 1);
            return 0;
        }
        break;
    case FEMSG_BUTTON_SELECTED:
        // Both sides are noted, whichever button was selected.
        L->kept[0] = L->shown[0];
        L->kept[1] = L->shown[1];
        break;
    case FEMSG_BUTTON_UNSELECTED:
        // Forgetting the slots means a later button B has nothing to go back to.
        L->kept[0] = L->kept[1] = -1;
        break;
    case FEMSG_BUTTONB_PUSHED:
        // Only the side whose button the message names goes back; the other keeps its player.
        if (const int side = sideof(parameter); side >= 0 && L->kept[side] >= 0) {
            L->shown[side] = L->kept[side];
            fill();
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
