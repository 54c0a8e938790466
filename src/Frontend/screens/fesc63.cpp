// The friendly set-up.
#include "Frontend/screens/fesc63.h"

#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/ferules.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"
#include "database/fcdbview.h"
#include "database/tmng.h"

namespace {

// Objects TN01..TN24 are all walked, but only the first 20 can carry a team. The last four are
// blanked, hidden and unlinked by shownames.
constexpr int NAMES = 24, SHOWN = 20;

// The state kept between messages. position is a place in the sorted list and team is the id found
// there; setposition writes both, so they agree. The choice comes in through enter, is changed by
// the arrows, a picked name or B, and goes out through leave (settings) and the exit case
// (feselection).
struct FriendlyLocals {
    uint16_t mode;
    uint16_t team[2];           // home, away ids
    uint16_t position[2];       // in the sorted list
    // Set when a team button is selected and dropped on unselect or once B has restored it, so B
    // undoes only the steps made since that selection.
    int32_t kept;               // a team button's position kept for cancelling (-1 none)
    uint32_t go;                // "BT10"
    RuleLists rules;
    // Held A on a team button opens the list of names on that team's
    // name: the entries' pop-up objects follow the teams.
    FeIconEntry icons[3];
    FeIconTable table;
    // The screen objects point straight at these buffers, so the text has to stay in the block and
    // not on a stack.
    char names[NAMES][32];
    char buttons[2][32];
};
FriendlyLocals* L;

const uint32_t TEAMBUTTON[2] = {FEOBJ_id("BT01"), FEOBJ_id("BT02")};
const uint32_t ARROWS[2][2] = {{FEOBJ_id("AR00"), FEOBJ_id("AR01")}, {FEOBJ_id("AR02"), FEOBJ_id("AR03")}};

FeObject* nameobject(int n)
{
    char id[8];
    snprintf(id, sizeof id, "TN%02d", n);
    return FEOBJ_findObject(FE_makeId(id));
}

int teams()
{
    return TMNG_getTeamCount(0);
}

int sideof(uint32_t button)
{
    return button == TEAMBUTTON[0] ? 0 : button == TEAMBUTTON[1] ? 1 : -1;
}

// Stores the pointer, not a copy: the caller's text must outlive its time on the object. A missing
// object is skipped.
void settext(FeObject* o, const char* text)
{
    if (!o)
        return;
    o->literalText = text;
    FEOBJ_setRedraw(o);
}

void showteams()
{
    for (int side = 0; side < 2; side++) {
        const TeamView* v = TMNG_getTeamAt(0, L->position[side]);
        snprintf(L->buttons[side], sizeof L->buttons[side], "%.31s", v ? v->name : "");
        settext(FEOBJ_findObject(TEAMBUTTON[side]), L->buttons[side]);
    }
}

// The team button's pop-up opens on the shown name of its team; a team
// without one opens nothing.
void aim(int side)
{
    const int at = L->position[side];
    // Positions count from 0 and name objects from 1: position 0 looks up TN01 and 19 looks up
    // TN20, while 20 and above have no name to open on.
    const FeObject* name = at < SHOWN ? nameobject(at + 1) : nullptr;
    L->icons[side].icon = name && !(name->flags & FEOBJ_HIDDEN) ? name->f.id : 0;
}

void setposition(int side, int position)
{
    const int n = teams();
    // An empty list or a button that is no team's leaves the choice as it was, and keeps the
    // remainder below from dividing by zero.
    if (n <= 0 || side < 0)
        return;
    // Wraps both ways, since C++ gives a negative remainder for a negative number. With 18 teams,
    // -1 becomes (-1 + 18) % 18 = 17 and 18 becomes 0.
    L->position[side] = (uint16_t)(((position % n) + n) % n);
    L->team[side] = (uint16_t)TMNG_getTeamIdAt(0, L->position[side]);
    showteams();
    aim(side);
}

// The names of the list: TN01..TN20 the first twenty sorted teams, the
// rest hidden and kept out of reach; all of them belong to the marker
// menu object, renamed "ME99".
void shownames()
{
    for (int n = 1; n <= NAMES; n++) {
        FeObject* o = nameobject(n);
        if (!o)
            continue;
        const TeamView* v = n <= SHOWN ? TMNG_getTeamAt(0, n - 1) : nullptr;
        snprintf(L->names[n - 1], sizeof L->names[n - 1], "%.31s", v ? v->name : "");
        settext(o, L->names[n - 1]);
        // A league shorter than twenty hides its spare names too: with 18 teams, TN19 and TN20 go
        // along with TN21..TN24.
        if (n > SHOWN || !v)
            FEOBJ_show(o, 0);
    }
    for (int n = 60; n <= 67; n++) {
        char id[8];
        snprintf(id, sizeof id, "WW%02d", n);
        FEOBJ_show(FEOBJ_findObject(FE_makeId(id)), 0);
    }
    for (int n = 19; n <= NAMES; n++) {
        FeObject* o = nameobject(n);
        if (!o)
            continue;
        for (int t = 21; t <= NAMES; t++) {
            // A missing object counts as id 0 and is skipped, as 0 also stands for a link that
            // leads nowhere.
            const uint32_t hidden = nameobject(t) ? nameobject(t)->f.id : 0;
            if (!hidden)
                continue;
            if (o->f.left == hidden)
                o->f.left = 0;
            if (o->f.right == hidden)
                o->f.right = 0;
        }
        for (int t = 19; t <= NAMES; t++)
            if (FeObject* named = nameobject(t); named && o->f.down == named->f.id)
                o->f.down = 0;
    }
    // Nothing else leads to a hidden name (right from Continue, down
    // from the tenth name).
    FE_linkPastHidden(0);
    if (FeObject* marker = FEOBJ_findObject(FEOBJ_id("TN99"))) {
        for (int n = 1; n <= NAMES; n++)
            if (FeObject* o = nameobject(n))
                o->parent = marker;
        // The rename comes after the names are attached, because the object can no longer be found
        // as "TN99" once its id has changed.
        marker->f.id = FEOBJ_id("ME99");
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L->mode = FE_getGameMode();
    L->go = FEOBJ_id("BT10");
    for (int side = 0; side < 2; side++)
        L->icons[side] = {TEAMBUTTON[side], 0, 0, nullptr};
    L->icons[2] = {};
    L->table = {{0, 0, 0, 0}, L->icons};
    // The exit case clears focusObject except on the way to screen 42, so coming back from there
    // lands on the team button left; otherwise the highlight starts on BT10.
    FE_setHighlight(screen, FE_teamFocus.focusObject ? FE_teamFocus.focusObject : L->go);
    FE_screenInit(screen, message, parameter, &L->table);
    TMNG_open(TMNG_NOPLAYER);
    // The list has to be there before the lookups below ask for a team's place in it. A team that
    // is not in it falls back to position 0.
    TMNG_buildLeagueList(0);
    // No team chosen yet: the pair the friendly's settings remember.
    const uint16_t chosen[2] = {
        feselection.home ? feselection.home : (uint16_t)FE_working(MSF_HOMETEAM),
        feselection.away ? feselection.away : (uint16_t)FE_working(MSF_AWAYTEAM)};
    for (int side = 0; side < 2; side++) {
        const int at = TMNG_indexOfTeam(0, chosen[side]);
        setposition(side, at < 0 ? 0 : at);
    }
    FE_teamFocus.valid = 0;
    FE_teamFocus.team = 1;
    L->kept = -1;
    const RuleIds& ids = FE_rulesSC63;
    FE_rulesInit(&L->rules, ids);
    FE_rulesShow(ids);
    FE_setupChoiceList(&L->rules.lists[0], ids.strictness);
    FE_setupChoiceList(&L->rules.lists[1], ids.halfLength);
    shownames();
    // aim tests each name's hidden flag, which shownames has only now settled, so the aims already
    // made inside setposition are repeated.
    aim(0);
    aim(1);
}

// The team name picked sets the remembered team button's team.
void pickname(ScreenState* screen, uint32_t id)
{
    const char* n = FE_idToName(id);
    if (n[0] != 'T' || n[1] != 'N' || n[2] < '0' || n[2] > '9' || n[3] < '0' || n[3] > '9')
        return;
    // "TN07" gives 10 x 0 + 7 = 7, which is position 6. Ids of any other shape were turned away
    // above, so other buttons can be passed in harmlessly.
    const int number = 10 * (n[2] - '0') + (n[3] - '0');
    // By now the highlight is on a name, not on the team button. tick drops only the valid flag in
    // that case, so focusObject still tells which side the list was opened for.
    const int side = sideof(FE_teamFocus.focusObject);
    if (number < 1 || number > NAMES || side < 0)
        return;
    setposition(side, number - 1);
    // The unselect case resets kept, so a later B does not undo the name just picked.
    FE_sendMessage(screen, FEMSG_BUTTON_UNSELECTED, TEAMBUTTON[side]);
    if (FeObject* b = FEOBJ_findObject(TEAMBUTTON[side]))
        FE_highlightObjectOf(screen, b);
}

void tick(ScreenState* screen)
{
    const int side = sideof(screen->highlight);
    if (side >= 0)
        FE_teamFocus = {L->team[side], 1, TEAMBUTTON[side]};
    else
        FE_teamFocus.valid = 0;
    if (L->rules.open)
        FE_mouseChoiceList(L->rules.open, FE_rulesOpenButton(&L->rules, FE_rulesSC63));
}

void step(uint32_t button, int delta)
{
    const int side = sideof(button);
    if (side >= 0) {
        // Stepping left from position 0 passes -1, which setposition wraps to the last team. The
        // arrow index follows the sign: 0 for left, 1 for right.
        setposition(side, L->position[side] + delta);
        FE_playArrow(ARROWS[side][delta < 0 ? 0 : 1]);
    }
}

void leave(uint32_t next)
{
    FE_rulesStore(&L->rules);
    ModeSettings* w = FE_workingSettings();
    FE_setSettingsField(w, MSF_HOMETEAM, L->team[0]);
    FE_setSettingsField(w, MSF_AWAYTEAM, L->team[1]);
    FE_leaveOptionScreen(next);
}

} // namespace

uint16_t SC63_team(int side)
{
    // L can be null when the screen holds no block, and any side other than 0 or 1 also answers 0.
    return L && (side == 0 || side == 1) ? L->team[side] : 0;
}

int FESC63(ScreenState* screen, int message, uint32_t parameter)
{
    // Undoes enter's TMNG_open and list build in reverse order: the list goes first, then the
    // view.
    if (message == FEMSG_PURGE) {
        TMNG_freeTeamList(0);
        TMNG_close();
    }
    // Runs for every message and may give null. Without a block, entry goes on with no icon table
    // and the other messages get only the default handling.
    L = (FriendlyLocals*)FE_screenBlock(L, "FESC63 Locals", (int)sizeof(FriendlyLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        if (L)
            enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, nullptr);
        // Entry ends here because FE_screenInit has already run on both paths; the default handler
        // at the bottom is not reached.
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    const RuleIds& ids = FE_rulesSC63;
    switch (message) {
    case FEMSG_TICK_SCREEN:
        tick(screen);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        step(parameter, message == FEMSG_SELECTION_LEFT ? -1 : 1);
        FE_rulesListMessage(&L->rules, ids, message, parameter);
        break;
    case FEMSG_BUTTON_SELECTED:
        // In the names' pop-up A repeats while held: the name is taken
        // when A is let go.
        if (FE_isIconMode())
            break;
        // The order decides who takes the press: a team button first, then a rule switch, then the
        // choice lists. Only an id that none of them claims is tried as a team name.
        if (const int side = sideof(parameter); side >= 0)
            L->kept = L->position[side];
        else if (!FE_rulesToggle(ids, parameter) && !FE_rulesListMessage(&L->rules, ids, message, parameter))
            pickname(screen, parameter);
        break;
    case FEMSG_MENU_SELECTION:
        pickname(screen, parameter);
        break;
    case FEMSG_BUTTON_UNSELECTED:
        FE_rulesListMessage(&L->rules, ids, message, parameter);
        L->kept = -1;
        break;
    case FEMSG_BUTTONB_PUSHED:
        // B restores a team only while a selection is remembered; otherwise it is passed to the
        // rule lists.
        if (const int side = sideof(parameter); side >= 0 && L->kept >= 0) {
            setposition(side, L->kept);
            L->kept = -1;
        } else {
            FE_rulesListMessage(&L->rules, ids, message, parameter);
        }
        break;
    case FEMSG_PRE_EXIT:
        leave(parameter);
        break;
    case FEMSG_EXIT:
        if (FE_screenNumber(parameter) != 42)
            FE_teamFocus.focusObject = 0;
        // enter prefers these over the remembered settings, so the next visit starts from this
        // pair.
        feselection.home = L->team[0];
        feselection.away = L->team[1];
        // Continue goes on to the friendly's teams: from the options the
        // game becomes a friendly there.
        if (FE_screenNumber(parameter) == 2 && FE_getGameMode() == GAMEMODE_OPTIONS) {
            FE_setGameMode(GAMEMODE_FRIENDLY);
            FE_applyMatchSettings();
        }
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
