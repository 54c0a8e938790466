// The practice match's set-up.
#include "Frontend/screens/fesc13.h"

#include <algorithm>
#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fechoice.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/screens/teamchoice.h"
#include "database/fcdbview.h"
#include "database/tmng.h"
#include "system/arena.h"

// These are team ids, not list positions. enter seeds them from feselection, SC13_changeTeam
// refreshes them from TEAMCHOICE_listIndex, and FEMSG_EXIT writes them back. An id of 0 stands for
// an empty list.
uint16_t SC13_chosen[2];
uint8_t SC13_option;

namespace {

constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02"), BT03 = FEOBJ_id("BT03"),
                   BT04 = FEOBJ_id("BT04"), BT06 = FEOBJ_id("BT06"), BT07 = FEOBJ_id("BT07");
constexpr int LISTBUTTONS = 20;
constexpr int STR_PLAYERS = 40, STR_OFF = 354, STR_ON = 355;

// The order matters: enter passes the addresses of rows 1 and 2 to TEAMCHOICE_sideRows as the home
// and away rows, so a row inserted before them would shift both sides.
FeIconEntry rows[] = {
    {BT07, FEOBJ_id("BTTR"), 187, nullptr},
    {BT01, FEOBJ_id("TN01"), 0, nullptr},
    {BT02, FEOBJ_id("TN01"), 0, nullptr},
    {},
};
const FeIconTable table = {{BT06, BT01, BT02, BT07}, rows};

// The two counts' texts.
char countText[2][32];

uint32_t button(int side)
{
    return side == 0 ? BT01 : BT02;
}

// The -1 doubles as the test for "not a team button" in handle and leftright, so check it before
// using the result as an array index.
int sideof(uint32_t id)
{
    return id == BT01 ? 0 : id == BT02 ? 1 : -1;
}

// Returns a reference, so a step changes fepractice itself and nothing has to be written back.
int32_t& count(int side)
{
    return side == 0 ? fepractice.homePlayers : fepractice.awayPlayers;
}

// A negative index becomes 0, so a team that is not in the list starts its side at the first
// entry; SC13_changeTeam then replaces the id to match.
int position(int team)
{
    return std::max(0, TMNG_indexOfTeam(0, team));
}

void enter(ScreenState* screen, uint32_t parameter)
{
    teamchoice = (TeamChoiceLocals*)ARENA_reservememadrz("FESC13 Locals", (int32_t)sizeof(TeamChoiceLocals), 0);
    // Nothing below may run without the locals, since the set-up writes through teamchoice.
    if (!teamchoice)
        return;
    TEAMCHOICE_sideRows[0] = &rows[1];
    TEAMCHOICE_sideRows[1] = &rows[2];
    FE_setupMode = 2;
    FE_setGameMode(GAMEMODE_PRACTICE);
    TMNG_open(TMNG_NOPLAYER);
    // List 0 has to be built before position() looks the two teams up in it.
    TMNG_buildModeTeamList(0, FE_getMenuVariant());
    fepractice.option = 0;
    SC13_chosen[0] = feselection.home;
    SC13_chosen[1] = feselection.away;
    TEAMCHOICE_listIndex[0] = (int16_t)position(SC13_chosen[0]);
    TEAMCHOICE_listIndex[1] = (int16_t)position(SC13_chosen[1]);
    FE_teamFocus.valid = 0;
    FE_teamFocus.team = SC13_chosen[0];
    // A step of 0 moves no arrow but still writes both texts. It also brings the home count into
    // range: a 0 is below 3 and becomes 11.
    SC13_changePlayerCount(0, 0);
    // Without a flip this shows the choice kept from the last visit and copies it back into
    // fepractice.option, which was cleared above.
    SC13_toggleOption(0);
    SC02_buildCycleList();
    // Practice matches use the list's teams only.
    teamchoice->cycleCount = (uint16_t)std::clamp(TMNG_getTeamCount(0), 0, TEAMCHOICE_LISTTEAMS);
    TEAMCHOICE_initBadges();
    SC13_changeTeam(BT01, 0, 0);
    SC13_changeTeam(BT02, 1, 0);
    TEAMCHOICE_listButtons("TN", LISTBUTTONS);
    // The focus object survives only a visit to SC42 (see FEMSG_PRE_EXIT); otherwise the highlight
    // starts on the home team.
    FE_setHighlight(screen, FE_teamFocus.focusObject ? FE_teamFocus.focusObject : BT01);
    FE_screenInit(screen, FEMSG_PRE_ENTER, parameter, &table);
    // No pick is under way yet, so button B has no position to restore.
    teamchoice->savedIndex = TEAMCHOICE_NOINDEX;
    TEAMCHOICE_groupMenu(LISTBUTTONS);
    FE_setBackdropFile(FE_packCode("BKTR"));
}

// List buttons count from 1 and list positions from 0, so button 5 selects position 4. An
// unconfirmed pick only previews the team and leaves savedIndex for button B; a confirmed one also
// unselects the team button and loads the side's badges.
void pick(int number, int confirmed)
{
    TeamChoiceLocals& L = *teamchoice;
    const int side = (int)L.activeSide & 1;
    if (confirmed)
        FEOBJ_unselect(button(side));
    TEAMCHOICE_listIndex[side] = (int16_t)(number - 1);
    SC13_changeTeam(button(side), side, 0);
    if (confirmed)
        TEAMCHOICE_loadBadges(side);
}

void leftright(int message, uint32_t parameter)
{
    const int delta = message == FEMSG_SELECTION_LEFT ? -1 : 1;
    if (parameter == BT03 || parameter == BT04) {
        SC13_changePlayerCount(parameter == BT03 ? 0 : 1, delta);
        return;
    }
    const int side = sideof(parameter);
    // While a side's badgeDirection is not 0 its presses are dropped, without a step or an arrow
    // nudge; the other side is unaffected.
    if (side < 0 || teamchoice->badgeDirection[side] != 0)
        return;
    SC13_changeTeam(parameter, side, delta);
    static const char* const ARROWS[2][2] = {{"AR01", "AR02"}, {"AR03", "AR04"}};
    TEAMCHOICE_nudge(ARROWS[side][delta > 0]);
}

int handle(ScreenState* screen, int message, uint32_t parameter)
{
    TeamChoiceLocals& L = *teamchoice;
    const int side = sideof(parameter);
    const int number = TEAMCHOICE_buttonNumber(parameter, "TN", 1, LISTBUTTONS);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        TEAMCHOICE_tick(screen, SC13_chosen);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        leftright(message, parameter);
        break;
    case FEMSG_BUTTON_SELECTED:
    case FEMSG_MOUSE_CLICK:
        if (parameter == BT06) {
            SC13_toggleOption(1);
        } else if (side >= 0) {
            L.activeSide = (uint32_t)side;
            // The position before the pick is remembered here. If it was 4 and the preview has
            // moved to 9, button B goes back to 4.
            L.savedIndex = (uint16_t)TEAMCHOICE_listIndex[side];
        } else if (number) {
            pick(number, 0);
        }
        break;
    case FEMSG_BUTTON_UNSELECTED:
        if (side >= 0)
            L.savedIndex = TEAMCHOICE_NOINDEX;
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (side >= 0 && L.savedIndex != TEAMCHOICE_NOINDEX) {
            const int active = (int)L.activeSide & 1;
            // The saved position must be back in place before SC13_changeTeam runs, as that reads
            // the name and id from it.
            TEAMCHOICE_listIndex[active] = (int16_t)L.savedIndex;
            L.savedIndex = TEAMCHOICE_NOINDEX;
            SC13_changeTeam(parameter, active, 0);
            FEOBJ_unselect(parameter);
        }
        break;
    case FEMSG_MENU_SELECTION:
        if (number)
            pick(number, 1);
        break;
    case FEMSG_PRE_EXIT:
        if (parameter != FE_makeId("SC42"))
            FE_teamFocus.focusObject = 0;
        break;
    case FEMSG_EXIT:
        feselection.home = SC13_chosen[0];
        feselection.away = SC13_chosen[1];
        // The practice's preparation reads the pair from here.
        feseason.friendlyTeams[0] = SC13_chosen[0];
        feseason.friendlyTeams[1] = SC13_chosen[1];
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}

} // namespace

// The step comes first because the text, the id and the menu entry all follow from the new list
// position. A delta of 0 therefore just refreshes the side after its position was set directly, as
// enter, pick and button B do.
void SC13_changeTeam(uint32_t buttonId, int side, int delta)
{
    TeamChoiceLocals& L = *teamchoice;
    const int n = TMNG_getTeamCount(0);
    FeObject* b = FEOBJ_findObject(buttonId);
    if (n <= 0) {
        // An empty list: nothing to show or choose.
        SC13_chosen[side] = 0;
        TEAMCHOICE_setText(b, "");
        return;
    }
    TEAMCHOICE_step(side, delta, n);
    const TeamView* v = TMNG_getTeamAt(0, TEAMCHOICE_listIndex[side]);
    TEAMCHOICE_setText(b, v ? v->name : "");
    SC13_chosen[side] = (uint16_t)TMNG_getTeamIdAt(0, TEAMCHOICE_listIndex[side]);
    SC02_setMenuEntry(side);
    L.changeCounter++;
}

// Stepping past either end lands on the opposite end: home goes from 11 to 3 and from 3 to 11,
// away from 1 to 11. A larger step is not carried over; it also lands exactly on the end.
void SC13_stepPlayerCount(int side, int delta)
{
    const int low = side == 0 ? 3 : 1;
    int32_t& c = count(side);
    c += delta;
    if (c < low)
        c = 11;
    if (c > 11)
        c = low;
}

void SC13_changePlayerCount(int side, int delta)
{
    SC13_stepPlayerCount(side, delta);
    if (delta != 0) {
        static const char* const ARROWS[2][2] = {{"AR05", "AR06"}, {"AR07", "AR08"}};
        TEAMCHOICE_nudge(ARROWS[side != 0][delta > 0]);
    }
    for (int s = 0; s < 2; s++) {
        const char* label = FE_languageString(STR_PLAYERS);
        snprintf(countText[s], sizeof countText[s], "%s : %d", label ? label : "", (int)count(s));
        TEAMCHOICE_setText(FEOBJ_findObject(s == 0 ? BT03 : BT04), countText[s]);
    }
}

void SC13_toggleOption(int flip)
{
    if (flip)
        SC13_option = !SC13_option;
    FEOBJ_textId(FEOBJ_id("BT05"), SC13_option ? STR_ON : STR_OFF);
    fepractice.option = SC13_option ? 1 : 0;
    if (flip)
        FE_playSound(10, 0);
}

int FESC13(ScreenState* screen, int message, uint32_t parameter)
{
    return TEAMCHOICE_run(screen, message, parameter, enter, handle);
}

// The player counts live in fepractice and are not touched here.
void SC13_reset()
{
    SC13_chosen[0] = SC13_chosen[1] = 0;
    SC13_option = 0;
}
