// The friendly's team choice.
#include "Frontend/screens/fesc02.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/teamchoice.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "system/arena.h"

// Gives each of two sides a position in one shared cycle list of teams and turns it into button
// text, rating, badges and the pair in SC02_chosen. On entry the lists are built and the starting
// pair is picked; after that, messages become steps, list picks and undos, which all change a side
// through SC02_changeTeam. FEMSG_PRE_EXIT may remember the pair and let the exchange replace its
// ids, and FEMSG_EXIT copies the pair out for the match. Positions, texts and the undo index live
// in the arena block behind teamchoice, which enter has to reserve first.
uint16_t SC02_chosen[2];
uint32_t SC02_netRemembered;
uint16_t SC02_netTeams[2];
void (*SC02_importCustomTeams)(uint16_t* home, uint16_t* away);

namespace {

constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02"), BM08 = FEOBJ_id("BM08");
constexpr int LISTBUTTONS = 24;

// Not const, and the order matters: enter hands rows 1 and 2 to TEAMCHOICE_sideRows as the home
// and away rows.
FeIconEntry rows[] = {
    {BM08, FEOBJ_id("BT08"), 251, nullptr},
    {BT01, FEOBJ_id("TN01"), 0, nullptr},
    {BT02, FEOBJ_id("TN01"), 0, nullptr},
    {},
};
const FeIconTable table = {{BT02, BT02, BM08, BM08}, rows};

// The first four take custom teams in this order. TN19 and TN20 are never filled from here; they
// are listed for the unlinking at the end of SC02_fillTeamButtons.
const char* const EXTRAS[6] = {"TN21", "TN22", "TN23", "TN24", "TN19", "TN20"};
// Column k belongs to EXTRAS[k]: both of its objects are hidden together with that button.
const char* const DECORATIONS[2][4] = {{"WW60", "WW62", "WW64", "WW66"}, {"WW61", "WW63", "WW65", "WW67"}};

uint32_t button(int side)
{
    return side == 0 ? BT01 : BT02;
}

// The -1 for any other object doubles as the test in handle for "not a team button".
int sideof(uint32_t id)
{
    return id == BT01 ? 0 : id == BT02 ? 1 : -1;
}

// The lobby's entry of a custom team in a linked game (null otherwise).
const LobbyTeamEntry* lobbyentry(int team)
{
    // Custom team ids run on from TEAMCHOICE_CUSTOMFIRST, so k is the lobby slot. With two entries
    // in the lobby, k = 2 gives null and the caller falls back to the local name and rating.
    const int k = team - TEAMCHOICE_CUSTOMFIRST;
    if (!TEAMCHOICE_linked() || k < 0 || k >= std::min(TEAMCHOICE_lobby.count, 4))
        return nullptr;
    return &TEAMCHOICE_lobby.entries[k];
}

// A team's place in the cycle list (0 when it is not there).
int cycleposition(int team)
{
    // An index in team list 0 is used directly as the cycle position, which relies on the cycle
    // list starting with those teams in the same order. The search below finds teams that list 0
    // does not place within the cycle.
    const int listed = TMNG_indexOfTeam(0, team);
    if (listed >= 0 && listed < teamchoice->cycleCount)
        return listed;
    for (int i = 0; i < teamchoice->cycleCount; i++)
        if (teamchoice->cycleTeams[i] == team)
            return i;
    return 0;
}

// The sources are tried in order: the current fixture outside a friendly, then a linked game's
// remembered pair, then the pair in feselection if both ids are nonzero. Teams 4 and 9 remain when
// none applies.
void initialteams(uint16_t* home, uint16_t* away)
{
    *home = 4, *away = 9;
    if (FE_getGameMode() != GAMEMODE_FRIENDLY) {
        Competition* c = FE_getCompetition();
        if (const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr)
            *home = f->home, *away = f->away;
    } else if (TEAMCHOICE_linked() && SC02_netRemembered) {
        *home = SC02_netTeams[0], *away = SC02_netTeams[1];
    } else if (feselection.home && feselection.away) {
        // The pair the friendly's set-up showed (a new link's first choice:
        // the pair its link screen set), so the set-up's teams are played.
        *home = feselection.home, *away = feselection.away;
    }
    // Cleared whichever source was used, so a remembered pair serves one entry only.
    SC02_netRemembered = 0;
}

// The stadium of the home team; a custom team plays at its base team's.
int homestadium(int home)
{
    const int k = home - TEAMCHOICE_CUSTOMFIRST;
    if (k < 0 || k > 3)
        return SC03_stadiumOfTeam(home);
    // In a linked game the base team comes from the lobby, not from the local save, and only slots
    // 0 and 1 are looked up there; slots 2 and 3 use team 0.
    if (TEAMCHOICE_linked())
        return SC03_stadiumOfTeam(k < 2 ? TEAMCHOICE_lobby.transferBase[k] : 0);
    return SC03_stadiumOfTeam(LOADSAVE_getCustomBadgeTeam(LOADSAVE_getImage(), k));
}

void enter(ScreenState* screen, uint32_t parameter)
{
    FE_armEscape();
    teamchoice = (TeamChoiceLocals*)ARENA_reservememadrz("FESC02 Locals", (int32_t)sizeof(TeamChoiceLocals), 0);
    if (!teamchoice)
        return;
    TEAMCHOICE_sideRows[0] = &rows[1];
    TEAMCHOICE_sideRows[1] = &rows[2];
    LOADSAVE_readSaveFile();
    LOADSAVE_scanCustomTeams();
    // The order counts from here: the cycle list is built after the mode's team list, and the
    // starting teams can only be turned into positions once both exist.
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_getMenuVariant());
    SC02_buildCycleList();
    uint16_t home, away;
    initialteams(&home, &away);
    TEAMCHOICE_listIndex[0] = (int16_t)cycleposition(home);
    TEAMCHOICE_listIndex[1] = (int16_t)cycleposition(away);
    FE_teamFocus.valid = 0;
    FE_teamFocus.team = home;
    TEAMCHOICE_initBadges();
    // A delta of 0 shows a side without moving it. During the first call SC02_chosen[1] may still
    // hold an earlier visit's team; the second call sets it and passes the full pair to the badges
    // again.
    SC02_changeTeam(BT01, 0, 0);
    SC02_changeTeam(BT02, 1, 0);
    if (FE_getGameMode() == GAMEMODE_FRIENDLY) {
        SC02_fillTeamButtons("TN");
        FE_setHighlight(screen, FE_teamFocus.focusObject ? FE_teamFocus.focusObject : BT01);
        FE_screenInit(screen, FEMSG_PRE_ENTER, parameter, &table);
    }
    teamchoice->savedIndex = TEAMCHOICE_NOINDEX;
    TEAMCHOICE_groupMenu(LISTBUTTONS);
    FE_setBackdropFile(FE_packCode("BKFR"));
}

void leaveforwards(uint32_t next)
{
    // The focus object outlives only a move to SC42; after any other forward move a friendly's
    // next entry highlights BT01 unless a focus has been set again.
    if (next != FE_makeId("SC42"))
        FE_teamFocus.focusObject = 0;
    if (next == FE_makeId("SC73") || next == FE_makeId("SC74") || next == FE_makeId("SC75") || !TEAMCHOICE_linked())
        return;
    // The pair is remembered before the exchange runs, because the exchange may overwrite
    // SC02_chosen with other ids, while the next entry has to find the teams as they were picked.
    SC02_netRemembered = 1;
    SC02_netTeams[0] = SC02_chosen[0];
    SC02_netTeams[1] = SC02_chosen[1];
    if (SC02_importCustomTeams)
        SC02_importCustomTeams(&SC02_chosen[0], &SC02_chosen[1]);
}

void exitscreen()
{
    feselection.home = SC02_chosen[0];
    feselection.away = SC02_chosen[1];
    // The friendly's preparation and line-up read the pair from here.
    if (FE_getGameMode() == GAMEMODE_FRIENDLY) {
        feseason.friendlyTeams[0] = SC02_chosen[0];
        feseason.friendlyTeams[1] = SC02_chosen[1];
    }
    // The stadium number is narrowed to a signed byte, so it has to stay below 128.
    FE_gameOptions(2)->stadium = (int8_t)homestadium(SC02_chosen[0]);
}

// A team list button was browsed or chosen for the active side.
void pick(int number, int confirmed)
{
    // Button numbers start at 1 and list positions at 0, so button 5 sets position 4. The message
    // names the list button, not the side, so the side comes from activeSide, stored when the team
    // button was selected.
    TeamChoiceLocals& L = *teamchoice;
    const int side = (int)L.activeSide & 1;
    if (confirmed) {
        FEOBJ_unselect(button(side));
        SC02_setSideFrames(side, 0);
    }
    TEAMCHOICE_listIndex[side] = (int16_t)(number - 1);
    SC02_changeTeam(button(side), side, 0);
    if (confirmed)
        TEAMCHOICE_loadBadges(side);
}

int handle(ScreenState* screen, int message, uint32_t parameter)
{
    TeamChoiceLocals& L = *teamchoice;
    // The same parameter is read two ways: side is 0 or 1 for a team button, and number is nonzero
    // for a list button.
    const int side = sideof(parameter);
    const int number = TEAMCHOICE_buttonNumber(parameter, "TN", 1, LISTBUTTONS);
    switch (message) {
    case FEMSG_POST_ENTER:
        FE_setTeamBadges(SC02_chosen[0], SC02_chosen[1]);
        break;
    case FEMSG_TICK_SCREEN:
        TEAMCHOICE_tick(screen, SC02_chosen);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        // Steps are dropped while this side's badgeDirection is nonzero, so a new step cannot
        // start on top of a turn in progress.
        if (side >= 0 && L.badgeDirection[side] == 0) {
            const bool left = message == FEMSG_SELECTION_LEFT;
            SC02_changeTeam(parameter, side, left ? -1 : 1);
            TEAMCHOICE_nudge(left ? (side ? "AL02" : "AL01") : (side ? "AR02" : "AR01"));
        }
        break;
    case FEMSG_BUTTON_SELECTED:
    case FEMSG_MOUSE_CLICK:
        if (side >= 0) {
            // Starts a choice: the active side tells pick whom a list button is for, and
            // savedIndex keeps the position that the B button restores.
            L.activeSide = (uint32_t)side;
            SC02_setSideFrames(side, 1);
            L.savedIndex = (uint16_t)TEAMCHOICE_listIndex[side];
        } else if (number) {
            pick(number, 0);
        }
        break;
    case FEMSG_BUTTON_UNSELECTED:
        if (side >= 0) {
            SC02_setSideFrames((int)L.activeSide & 1, 0);
            L.savedIndex = TEAMCHOICE_NOINDEX;
        }
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (side >= 0 && L.savedIndex != TEAMCHOICE_NOINDEX) {
            // The saved position is copied out before the field is cleared, then turned into a
            // relative step: saved at 12 and browsed to 15 gives a delta of -3, back to 12.
            const int saved = L.savedIndex;
            SC02_setSideFrames(side, 0);
            L.savedIndex = TEAMCHOICE_NOINDEX;
            SC02_changeTeam(parameter, side, saved - TEAMCHOICE_listIndex[side]);
            FEOBJ_unselect(parameter);
        }
        break;
    case FEMSG_MENU_SELECTION:
        if (number)
            pick(number, 1);
        break;
    case FEMSG_MENU_CHANGE_LEFT:
    case FEMSG_MENU_CHANGE_RIGHT:
        if (parameter == BM08)
            TEAMCHOICE_nudge(message == FEMSG_MENU_CHANGE_LEFT ? "AR03" : "AL03");
        break;
    case FEMSG_PRE_EXIT:
        leaveforwards(parameter);
        break;
    case FEMSG_EXIT:
        exitscreen();
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}

} // namespace

// The one place where a side's position, texts and SC02_chosen entry are brought into line.
// Callers that have already set the list position, such as pick, pass a delta of 0.
void SC02_changeTeam(uint32_t buttonId, int side, int delta)
{
    TeamChoiceLocals& L = *teamchoice;
    const int count = L.cycleCount;
    FeObject* b = FEOBJ_findObject(buttonId);
    FeObject* rating = FEOBJ_findObject(FEOBJ_id(side == 0 ? "SR01" : "SR02"));
    // Has to return before the step and the read of cycleTeams, since an empty list has no valid
    // position. The id 0 stored here counts as "no pair" when initialteams later finds it in
    // feselection.
    if (count == 0) {
        // No team to show: the button and rating stay empty.
        L.sideNames[side][0] = L.ratingText[side][0] = 0;
        SC02_chosen[side] = 0;
        TEAMCHOICE_setText(b, L.sideNames[side]);
        TEAMCHOICE_setText(rating, L.ratingText[side]);
        return;
    }
    TEAMCHOICE_step(side, delta, count);
    const int team = L.cycleTeams[TEAMCHOICE_listIndex[side]];
    // For a custom team in a linked game, name and rating come from the lobby entry, as the local
    // save may hold a different team in that slot.
    const LobbyTeamEntry* entry = lobbyentry(team);
    if (entry)
        snprintf(L.sideNames[side], sizeof L.sideNames[side], "%.31s", entry->name);
    else
        SEASON_getTeamName(L.sideNames[side], team);
    TEAMCHOICE_setText(b, L.sideNames[side]);
    SC02_chosen[side] = (uint16_t)team;
    const unsigned value = entry ? entry->rating : FE_rateTeam(team);
    // The remainder keeps the text to three digits: 87 stays "87", while 1005 would show as "5".
    snprintf(L.ratingText[side], sizeof L.ratingText[side], "%u", value % 1000u);
    TEAMCHOICE_setText(rating, L.ratingText[side]);
    SC02_setMenuEntry(side);
    L.changeCounter++;
    FE_setTeamBadges(SC02_chosen[0], SC02_chosen[1]);
    const char* badge = TEAMCHOICE_badgeName(team);
    char line[96];
    snprintf(line, sizeof line, "team side %d id %d name %s badge %s", side, team, L.sideNames[side],
             badge && badge[0] ? badge : "none");
    FE_traceFigures(line);
}

void SC02_fillTeamButtons(const char* prefix)
{
    TeamChoiceLocals& L = *teamchoice;
    TEAMCHOICE_listButtons(prefix, TEAMCHOICE_LISTTEAMS);
    int filled = 0;
    if (TEAMCHOICE_linked()) {
        // The clamp bounds the writes to the four custom-team buttons, whatever count the lobby
        // reports.
        for (; filled < std::clamp(TEAMCHOICE_lobby.count, 0, 4); filled++) {
            snprintf(L.extraNames[filled], sizeof L.extraNames[filled], "%.31s",
                     TEAMCHOICE_lobby.entries[filled].name);
            TEAMCHOICE_setText(FEOBJ_findObject(FE_makeId(EXTRAS[filled])), L.extraNames[filled]);
        }
    } else {
        // Used slots are packed without gaps: if only slots 0 and 2 are in use, they go to TN21
        // and TN22. A button's place therefore does not tell the save slot.
        for (int k = 0; k < 4; k++)
            if (LOADSAVE_isCustomTeamUsed(k)) {
                SEASON_getTeamName(L.extraNames[filled], TEAMCHOICE_CUSTOMFIRST + k);
                TEAMCHOICE_setText(FEOBJ_findObject(FE_makeId(EXTRAS[filled])), L.extraNames[filled]);
                filled++;
            }
    }
    for (int s = filled; s < 4; s++) {
        FEOBJ_show(FEOBJ_findObject(FE_makeId(EXTRAS[s])), 0);
        FEOBJ_show(FEOBJ_findObject(FE_makeId(DECORATIONS[0][s])), 0);
        FEOBJ_show(FEOBJ_findObject(FE_makeId(DECORATIONS[1][s])), 0);
    }
    // Nothing leads to an unused extra button any more.
    for (int s = filled; s < 6; s++) {
        // Each of the six buttons is checked for links to the one that is gone. TN19 and TN20
        // always pass through here, but only down links to them are cut; left and right links to
        // them stay.
        const uint32_t gone = FE_makeId(EXTRAS[s]);
        for (const char* name : EXTRAS)
            if (FeObject* o = FEOBJ_findObject(FE_makeId(name))) {
                if (o->f.down == gone)
                    o->f.down = 0;
                if (s < 4 && o->f.left == gone)
                    o->f.left = 0;
                if (s < 4 && o->f.right == gone)
                    o->f.right = 0;
            }
    }
}

void SC02_setSideFrames(int side, int on)
{
    // Only the first frame is looked up by id; the rest are reached with FEOBJ_next, so each
    // side's four frames have to stay next to each other in the object order.
    FeObject* o = FEOBJ_findObject(FEOBJ_id(side == 0 ? "YW01" : "YW05"));
    for (int i = 0; o && i < 4; i++, o = FEOBJ_next(o)) {
        o->f.shape = on ? FEOBJ_id("yw01") : FEOBJ_id("bk01");
        FEOBJ_setRedraw(o);
    }
}

int FESC02(ScreenState* screen, int message, uint32_t parameter)
{
    return TEAMCHOICE_run(screen, message, parameter, enter, handle);
}

void SC02_reset()
{
    // The exchange hook is dropped too, so it has to be installed again after a reset.
    SC02_chosen[0] = SC02_chosen[1] = 0;
    SC02_netRemembered = 0;
    SC02_netTeams[0] = SC02_netTeams[1] = 0;
    SC02_importCustomTeams = nullptr;
}
