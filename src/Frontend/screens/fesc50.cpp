// The teams of a new season (SC50) and of a new custom cup (SC55).
#include "Frontend/screens/fesc50.h"

#include <cstdio>
#include <cstring>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fekeyb.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprompt.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/fesetup.h"
#include "Frontend/festate.h"
#include "Frontend/feuser.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tmng.h"

namespace {

// Gives the teams of a new competition to users, to the computer or, in a cup, to nobody. Both
// screens run the same functions on one locals block, told apart by L->cup, which picks the button
// prefix and the choice array. A button press puts the team in FE_currentTeam and opens the user
// panel; its answer returns as a popup message, or on the tick after a name was entered, and ends
// in panelanswer(). The choices live in feseason or fecupsetup, outside the block. leave() checks
// them on the way forward and sets FE_setupDone, which the season hub's save question waits for.
enum : int {
    STR_COMPUTER = 116, STR_OUT = 88, STR_NOUSERTEAM = 316, STR_TOOFEW = 317, STR_TOOMANY = 421, STR_LEAVE = 427,
};

constexpr int BUTTONS = FE_CUPBUTTONS;

struct SetupLocals {
    uint32_t highlighted;           // the object highlighted last
    int cup;                        // 1 on SC55
    int count;                      // team buttons in use
    uint16_t teams[BUTTONS];        // the team of each button
    // The buttons point into this array for their literal text, so it must live as long as they
    // are drawn.
    char names[BUTTONS][32];
};
SetupLocals* L;

const char* prefix()
{
    return L->cup ? "CT" : "TM";
}

// Makes names such as TM07 or pr12. The n % 100 keeps the number to two digits, so the id stays
// four characters long.
uint32_t buttonid(const char* p, int n)
{
    char id[8];
    snprintf(id, sizeof id, "%.2s%02d", p, n % 100);
    return FE_makeId(id);
}

// The team button's number (1 on) or 0.
int buttonnumber(uint32_t id)
{
    // The tests run left to right, so a short name stops at its terminator before n[3] is read.
    const char* n = FE_idToName(id);
    if (strncmp(n, prefix(), 2) != 0 || n[2] < '0' || n[2] > '9' || n[3] < '0' || n[3] > '9')
        return 0;
    // CT21 gives 10 * 2 + 1 = 21. TM00 and numbers above L->count give 0, so L->count must be set
    // before this is asked.
    const int number = 10 * (n[2] - '0') + (n[3] - '0');
    return number >= 1 && number <= L->count ? number : 0;
}

// Returns a reference, so callers read and write the stored choice through it. In a season 0 is
// the computer and user + 1 a user; a cup uses FE_CUPOUT, FE_CUPCOMPUTER and FE_CUPUSER + user.
uint8_t& choiceof(int index)
{
    return L->cup ? fecupsetup.choices[index] : feseason.chosenMarks[index];
}

// The user managing the button's team, or -1.
int userof(int index)
{
    const int c = choiceof(index);
    if (L->cup)
        return c >= FE_CUPUSER ? c - FE_CUPUSER : -1;
    // Mark 3 is user 2; mark 0 gives -1, the computer.
    return c ? c - 1 : -1;
}

void showmarker(int index)
{
    FeObject* m = FEOBJ_findObject(buttonid("pr", index + 1));
    if (!m)
        return;
    const int user = userof(index);
    const UserProfile* p = user >= 0 ? FE_getUserProfile(0, user) : nullptr;
    if (user >= 0) {
        m->f.shape = FEOBJ_id("PI01");
        // The marker points at the profile's own name rather than a copy, so it must be set again
        // when that user goes.
        m->literalText = p ? p->name : "";
    } else {
        const bool out = L->cup && choiceof(index) == FE_CUPOUT;
        m->f.shape = out ? FEOBJ_id("UB00") : FEOBJ_id("pr01");
        m->f.textId = (uint16_t)(out ? STR_OUT : STR_COMPUTER);
        m->literalText = nullptr;
    }
    FEOBJ_setRedraw(m);
}

// All markers are redone after a change, because giving a user one team can take the user off
// another button.
void showmarkers()
{
    for (int i = 0; i < L->count; i++)
        showmarker(i);
}

// Team list 0's names on the buttons; buttons past the list hidden and
// out of reach.
void fillbuttons(int databaseButtons)
{
    const int shown = TMNG_getTeamCount(0);
    for (int n = 1; n <= databaseButtons; n++) {
        FeObject* b = FEOBJ_findObject(buttonid(prefix(), n));
        // Buttons count from 1 and the list from 0, so TM01 shows entry 0.
        const TeamView* v = n <= shown ? TMNG_getTeamAt(0, n - 1) : nullptr;
        if (!b)
            continue;
        L->teams[n - 1] = v ? (uint16_t)TMNG_getTeamIdAt(0, n - 1) : 0;
        snprintf(L->names[n - 1], sizeof L->names[n - 1], "%.31s", v ? v->name : "");
        b->literalText = L->names[n - 1];
        FEOBJ_setRedraw(b);
    }
}

void hidebutton(int n)
{
    FEOBJ_show(FEOBJ_findObject(buttonid(prefix(), n)), 0);
    FEOBJ_show(FEOBJ_findObject(buttonid("pr", n)), 0);
}

const FeIconEntry ICONS[] = {{FEOBJ_id("BT01"), FEOBJ_id("BT26"), 0xFB, nullptr}, {}};
const FeIconTable TABLE = {{FEOBJ_id("BT01"), FEOBJ_id("BT01"), FEOBJ_id("BT02"), FEOBJ_id("BT02")}, ICONS};

// The order matters: L->cup before any button is named, the team list before the buttons are
// filled, and L->count before showmarkers() and buttonnumber() rely on it.
void enter(ScreenState* screen, int message, uint32_t parameter, int cup)
{
    L->cup = cup;
    FE_chosenGameMode = cup ? GAMEMODE_CUSTOMCUP : GAMEMODE_SEASON;
    FE_setGameMode(FE_chosenGameMode);
    FE_initKeyboardKeys();
    // The texts reserved here are given back by purge(), for the cup only.
    if (cup) {
        SEASON_textReserve();
        LOADSAVE_scanCustomTeams();
    }
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_listMode);
    const int listed = TMNG_getTeamCount(0);
    if (cup) {
        fillbuttons(FE_CUPDBBUTTONS);
        // With 18 teams listed, CT19 and CT20 are hidden.
        for (int n = listed + 1; n <= FE_CUPDBBUTTONS; n++)
            hidebutton(n);
        // The custom teams that exist, in order, on CT21 on.
        fecupsetup.customCount = 0;
        for (int k = 0; k < FE_CUPCUSTOMBUTTONS; k++)
            if (LOADSAVE_isCustomTeamUsed(k))
                fecupsetup.customIds[fecupsetup.customCount++] = (uint16_t)(FE_FIRSTCUSTOMTEAM + k);
        for (int k = 0; k < FE_CUPCUSTOMBUTTONS; k++) {
            const int n = FE_CUPDBBUTTONS + 1 + k;
            FeObject* b = FEOBJ_findObject(buttonid("CT", n));
            if (k >= fecupsetup.customCount) {
                hidebutton(n);
                // L->count takes in the hidden buttons on this screen, so a slot without a team is
                // forced out; a choice left over from an earlier visit would otherwise still
                // stand.
                fecupsetup.choices[n - 1] = FE_CUPOUT;
                continue;
            }
            L->teams[n - 1] = fecupsetup.customIds[k];
            SEASON_getTeamName(L->names[n - 1], fecupsetup.customIds[k]);
            if (b) {
                b->literalText = L->names[n - 1];
                FEOBJ_setRedraw(b);
            }
        }
        L->count = BUTTONS;
    } else {
        // A new season: the user-team cursor and the season's progress
        // words start again.
        SEASON_resetUserCursor();
        FE_gameSetup.seasonProgress[0] = FE_gameSetup.seasonProgress[1] = 0;
        fillbuttons(20);
        L->count = listed < 20 ? listed : 20;
        for (int n = L->count + 1; n <= 20; n++)
            hidebutton(n);
    }
    // Up from Continue reaches the last team shown; down past the last
    // team lies Continue.
    FE_linkPastHidden(FEOBJ_id("BT01"));
    showmarkers();
    // A remembered object counts only if it is a team button of this screen in use; anything else
    // starts on the first team.
    const bool back = FE_teamFocus.focusObject && buttonnumber(FE_teamFocus.focusObject);
    const uint32_t first = back ? FE_teamFocus.focusObject : buttonid(prefix(), 1);
    L->highlighted = first;
    FE_setHighlight(screen, first);
    FE_screenInit(screen, message, parameter, &TABLE);
    if (cup) {
        FE_teamFocus.team = L->teams[0];
        FE_teamFocus.valid = 1;
    } else {
        FE_teamFocus.valid = 0;
    }
    FE_setBackdropFile(FEOBJ_id(cup ? "BKCS" : "BKSN"));
    FE_setTeamBadges(-1, -1);
}

// Runs each tick. Off the team buttons only the valid mark is cleared; focusObject stays, so the
// last team visited is still known when the screen is entered again.
void publish(ScreenState* screen)
{
    const int n = buttonnumber(screen->highlight);
    if (n && L->teams[n - 1]) {
        FE_teamFocus = {L->teams[n - 1], 1, screen->highlight};
    } else {
        FE_teamFocus.valid = 0;
    }
}

// Puts the highlight back after a refused exit: on the last object if it was a team button,
// otherwise on Continue.
void rehighlight(ScreenState* screen)
{
    FeObject* o = FEOBJ_findObject(L->highlighted);
    if (!o || !buttonnumber(L->highlighted))
        o = FEOBJ_findObject(FEOBJ_id("BT01"));
    if (o) {
        FEOBJ_unselect(o->f.id);
        FE_highlightObjectOf(screen, o);
    }
}

// A user's other teams lose the user.
void dropuser(int user, int keep)
{
    // A lost team falls back to the computer in a season, but drops out of a cup.
    for (int i = 0; i < L->count; i++)
        if (i != keep && userof(i) == user)
            choiceof(i) = L->cup ? FE_CUPOUT : 0;
}

// Answers 4 to 7 are users 0 to 3: 6 is user 2, stored as 3 in a season and FE_CUPUSER + 2 in a
// cup. In a season each lower answer means the computer; in a cup 3 is the computer, 2 is out, and
// 0 and 1 change nothing.
void panelanswer(uint32_t b)
{
    const int i = (int)FE_currentTeam;
    if (i < 0 || i >= L->count)
        return;
    if (b >= 4 && b <= 7) {
        const int user = (int)b - 4;
        // The user's other teams are cleared first, which keeps each user to one team.
        dropuser(user, i);
        choiceof(i) = (uint8_t)(L->cup ? FE_CUPUSER + user : user + 1);
    } else if (!L->cup && b < 4) {
        choiceof(i) = 0;
    } else if (L->cup && b == 3) {
        choiceof(i) = FE_CUPCOMPUTER;
    } else if (L->cup && b == 2) {
        choiceof(i) = FE_CUPOUT;
    }
    showmarkers();
}

void userdeleted(uint32_t slot)
{
    for (int i = 0; i < L->count; i++)
        if (userof(i) == (int)slot)
            choiceof(i) = L->cup ? FE_CUPOUT : 0;
    showmarkers();
}

// The panel's frame; new initials accepted give the current team that user.
void paneltick()
{
    // Cleared before the panel runs, so that only a result from this frame is acted on.
    PROFILE_nameEditResult = 0;
    FE_userPanelTick();
    if (PROFILE_nameEditResult == 2) {
        PROFILE_nameEditResult = 0;
        // Naming slot 1 becomes answer 5, the same as picking user 1 in the panel.
        panelanswer(4 + FE_userPanel.namingSlot);
        FE_closeUserPanel();
    }
}

int refuse(ScreenState* screen, int string)
{
    FE_showStringDialog(string, 1);
    rehighlight(screen);
    if (FE_isIconMode())
        FE_setIconMode(0);
    return FEMSG_RETURN_DONT_CHANGE_SCREEN;
}

// Returns 0 to let the exit go on and a message code to stop it. Screens other than the menu and
// the two forward ones pass unchecked.
int leave(ScreenState* screen, uint32_t next)
{
    const int number = FE_screenNumber(next);
    if (number == 1)
        return FE_askLeaveForMenu(screen, STR_LEAVE, L->highlighted);
    if (!L->cup) {
        if (number != 58 && number != 49)
            return 0;
        if (SEASON_countChosenTeams() == 0)
            return refuse(screen, STR_NOUSERTEAM);
        FE_setupDone = 1;
        return 0;
    }
    if (number != 7 && number != 49)
        return 0;
    // Must come before the checks, which read the counts in fecupsetup: 1 team is refused, 2 to 20
    // pass, 21 is refused.
    FE_buildCupLists(L->teams, FE_CUPDBBUTTONS);
    if (fecupsetup.teamCount < 2)
        return refuse(screen, STR_TOOFEW);
    if (fecupsetup.teamCount > 20)
        return refuse(screen, STR_TOOMANY);
    if (fecupsetup.userCount == 0)
        return refuse(screen, STR_NOUSERTEAM);
    FE_setupDone = 1;
    return 0;
}

int handle(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        publish(screen);
        if (FE_getUserPanelState() != FE_PANELCLOSED)
            paneltick();
        break;
    case FEMSG_CHANGE_HILITE:
        L->highlighted = parameter;
        break;
    case FEMSG_BUTTON_SELECTED:
        if (const int n = buttonnumber(parameter)) {
            // panelanswer() reads this index back later, so it is set before the panel opens.
            FE_currentTeam = (uint32_t)(n - 1);
            FE_openUserPanelHere();
        }
        break;
    case FEMSG_POPUP_OPTION1:
        userdeleted(parameter);
        break;
    case FEMSG_POPUP_OPTION2:
        panelanswer(parameter);
        break;
    case FEMSG_PRE_EXIT:
        return leave(screen, parameter);
    case FEMSG_EXIT:
        // The remembered button survives only a visit to screen 42; any other exit makes the next
        // entry start on the first team.
        if (FE_screenNumber(parameter) != 42)
            FE_teamFocus.focusObject = 0;
        break;
    default:
        break;
    }
    return 0;
}

// Takes cup as a parameter instead of reading L->cup, so it does not depend on the locals block
// being there.
void purge(int message, int cup)
{
    if (message != FEMSG_PURGE)
        return;
    TMNG_freeTeamList(0);
    TMNG_close();
    if (cup)
        SEASON_textFree();
}

} // namespace

int FESC50(ScreenState* screen, int message, uint32_t parameter)
{
    // The lambda captures nothing, so it converts to a plain function pointer; it is what fixes
    // cup to 0 here and to 1 in FESC55.
    static const FeCompetitionScreen s = {(void**)&L, "FESC50 Locals", (int)sizeof(SetupLocals), &TABLE,
                                          [](ScreenState* r, int m, uint32_t p) { enter(r, m, p, 0); }, handle};
    purge(message, 0);
    return FE_runCompetitionScreen(s, screen, message, parameter);
}

int FESC55(ScreenState* screen, int message, uint32_t parameter)
{
    static const FeCompetitionScreen s = {(void**)&L, "FESC55 Locals", (int)sizeof(SetupLocals), &TABLE,
                                          [](ScreenState* r, int m, uint32_t p) { enter(r, m, p, 1); }, handle};
    purge(message, 1);
    return FE_runCompetitionScreen(s, screen, message, parameter);
}
