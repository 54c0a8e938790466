// The season's hubs: SC58 (the next match) and SC59 (the user teams).
#include "Frontend/screens/fesc58.h"

#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fefocus.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprompt.h"
#include "Frontend/ferate.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "database/loadsave.h"
#include "database/matchside.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"

namespace {

// Runs the two screens a season returns to between matches. SC58 goes through the shared
// competition runner, which is given enternext() and handlenext(); SC59 keeps its own block and
// handles its messages in FESC59. The user team on show is not stored here: it is the season's own
// cursor, read with a step of 0 and moved with steps of 1 or -1, so a switch on SC59 is seen by
// other users of that cursor. The HUB_ functions hold the options, save and leave logic that
// another screen also calls.
enum : int { STR_SAVE = 444, STR_LEAVESEASON = 427, STR_NOMATCH = 398 };

// ---- SC58 ----

struct NextLocals {
    uint32_t highlighted;
};
NextLocals* N;

const FeIconEntry NEXTICONS[] = {{FEOBJ_id("BT01"), FEOBJ_id("BT99"), 0x113, nullptr},
                                 {FEOBJ_id("BT04"), FEOBJ_id("BT87"), 0x13, nullptr},
                                 {FEOBJ_id("BT05"), FEOBJ_id("BT70"), 0x93, nullptr},
                                 {FEOBJ_id("BT06"), FEOBJ_id("BT16"), 0xBB, nullptr},
                                 {}};
const FeIconTable NEXTTABLE = {{FEOBJ_id("BT05"), FEOBJ_id("BT01"), FEOBJ_id("BT05"), FEOBJ_id("BT06")}, NEXTICONS};

// Starts the season only if none has been created, so later entries go straight to the fixture.
// The texts are reserved before SEASON_fillFixtureTexts() fills them and freed when FESC58 is
// purged.
void enternext(ScreenState* screen, int message, uint32_t parameter)
{
    FE_gameSetup.entryMarkers[0] = 0;
    FE_setSettingsField(FE_modeSettings(MODESET_SEASON), MSF_KEEP, 1);
    if (!SEASON_isCreated()) {
        SEASON_start();
        // The running season reads its injury and suspension options from the state block, so they
        // are copied once SEASON_start() has run.
        HUB_mirrorOptions(MODESET_SEASON);
        feseason.currentIsLeague = 1;
        SEASON_recordHonours();
    }
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    // The month sits above the low 12 bits: 0x5007 >> 12 is 5. Without a fixture it is 0.
    FE_nextFixtureMonth = f ? (uint16_t)(f->serialMonth >> 12) : 0;
    SEASON_textReserve();
    FE_setHighlight(screen, FEOBJ_id("BT06"));
    FE_screenInit(screen, message, parameter, &NEXTTABLE);
    SEASON_fillFixtureTexts();
}

// ---- SC59 ----

constexpr int LISTED = 20;

// name is the text the switcher button points at, so it has to stay in the block. kept is the team
// that B returns to.
struct TeamLocals {
    uint16_t kept;
    char name[32];
    uint16_t count;
    uint16_t ids[LISTED];
    uint32_t highlighted;
};
TeamLocals* T;

const FeIconEntry TEAMICONS[] = {{FEOBJ_id("BT10"), FEOBJ_id("BT33"), 0xBB, nullptr},
                                 {FEOBJ_id("BT06"), FEOBJ_id("BT59"), 0x113, nullptr},
                                 {}};
const FeIconTable TEAMTABLE = {{FEOBJ_id("BT09"), FEOBJ_id("BT06"), FEOBJ_id("BT05"), FEOBJ_id("BT10")}, TEAMICONS};

// A step of 0 reads the cursor without moving it.
int current()
{
    return SEASON_stepUserTeam(0);
}

// The badge a team shows: its own, or for a custom team the badge its
// record borrows (another custom team's or a league team's).
int badgeof(int team)
{
    // A listed team shows its own badge. ids must therefore be filled before fillpanel() is first
    // called.
    for (int i = 0; i < T->count; i++)
        if (T->ids[i] == team)
            return team;
    const SaveImage* image = LOADSAVE_getImage();
    const int k = team - FE_FIRSTCUSTOMTEAM;
    // 65535 means that no custom team lends its badge, and the league team is asked for instead.
    // An owner of 3 gives FE_FIRSTCUSTOMTEAM + 3.
    const int owner = LOADSAVE_getCustomBadgeOwner(image, k);
    if (owner != 65535)
        return FE_FIRSTCUSTOMTEAM + owner;
    return LOADSAVE_getCustomBadgeTeam(image, k);
}

// Redraws name, badge and rating from the cursor, so it must follow each step of it.
void fillpanel()
{
    const int team = current();
    SEASON_getTeamName(T->name, team);
    if (FeObject* b = FEOBJ_findObject(FEOBJ_id("BT01"))) {
        b->literalText = T->name;
        FEOBJ_setRedraw(b);
    }
    FE_setBadgeShape(badgeof(team), FEOBJ_findObject(FEOBJ_id("BA01")), "MB");
    // The rating prints as a number from the text id.
    if (FeObject* r = FEOBJ_findObject(FEOBJ_id("st03"))) {
        r->f.textId = (uint16_t)FE_rateTeam(team);
        r->flags |= FEOBJ_NUMBER;
        r->literalText = nullptr;
        FEOBJ_setRedraw(r);
    }
}

// Puts one shape on all four pieces of the switcher's frame: yw01 while it is selected, bk01
// otherwise.
void frame(const char* shape)
{
    for (const char* piece : {"SR00", "SR01", "SR02", "SR03"})
        if (FeObject* o = FEOBJ_findObject(FE_makeId(piece))) {
            o->f.shape = FE_makeId(shape);
            FEOBJ_setRedraw(o);
        }
}

// One user team: the switcher cannot be reached and its decorations go.
void takeoutswitcher()
{
    FeObject* sw = FEOBJ_findObject(FEOBJ_id("BT01"));
    if (!sw)
        return;
    sw->f.subtype = 9;
    // The switcher's own neighbours are noted first; they become the new targets of links that led
    // to it.
    const uint32_t own[4] = {sw->f.up, sw->f.down, sw->f.left, sw->f.right};
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        if (o->f.type != 4 || o == sw)
            continue;
        uint32_t* links[4] = {&o->f.up, &o->f.down, &o->f.left, &o->f.right};
        // A link to the switcher is carried on to its neighbour in the same direction. If BT01's
        // down is BT05, an object whose down was BT01 now leads to BT05; if that neighbour is the
        // object itself, the link becomes 0 instead of pointing back at it.
        for (int d = 0; d < 4; d++)
            if (*links[d] == sw->f.id)
                *links[d] = own[d] == o->f.id ? 0 : own[d];
    }
    for (const char* hidden : {"wh34", "wh39", "wh40", "AR00", "AR01"})
        FEOBJ_show(FEOBJ_findObject(FE_makeId(hidden)), 0);
    sw->f.type = 2;
    if (FeObject* plate = FEOBJ_findObject(FEOBJ_id("ML01"))) {
        plate->f.shapeFile = FEOBJ_id("SN01");
        plate->f.shape = FEOBJ_id("MS00");
        FEOBJ_setRedraw(plate);
    }
}

void enterteams(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setHighlight(screen, FEOBJ_id("BT10"));
    FE_screenInit(screen, message, parameter, &TEAMTABLE);
    FE_gameSetup.entryMarkers[0] = 0;
    // The save file is read only when no image is loaded yet. The scan for custom teams comes
    // before the list is built.
    if (!LOADSAVE_getImage())
        LOADSAVE_readSaveFile();
    LOADSAVE_scanCustomTeams();
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_listMode);
    // The list is cut to the panel's twenty ids.
    const int limit = TMNG_getTeamLimit(0);
    // A limit of -1 gives 0 and 24 gives 20, so ids cannot overflow.
    T->count = (uint16_t)(limit < 0 ? 0 : limit > LISTED ? LISTED : limit);
    for (int i = 0; i < T->count; i++)
        T->ids[i] = (uint16_t)TMNG_getTeamIdAt(0, i);
    // Starts as the team on entry, so B has a valid team to return to even before the first press.
    T->kept = (uint16_t)current();
    fillpanel();
    if (SEASON_getUserTeamCount() < 2)
        takeoutswitcher();
    FE_teamFocus.team = (uint16_t)current();
    FE_teamFocus.valid = 1;
}

// Only BT01 moves the cursor; YW01 just plays its arrow.
void switchteam(uint32_t button, int delta)
{
    if (button == FEOBJ_id("BT01")) {
        SEASON_stepUserTeam(delta);
        fillpanel();
        FE_playArrow(FEOBJ_id(delta < 0 ? "AR00" : "AR01"));
    } else if (button == FEOBJ_id("YW01")) {
        FE_playArrow(FEOBJ_id("AR02"));
    }
}

void restorekept()
{
    // The cursor can only be stepped, so it walks forward until the kept team comes round. The
    // step limit ends the walk if that team is never met.
    for (int step = 0; step < TOURN_SEASONUSERS && current() != T->kept; step++)
        SEASON_stepUserTeam(1);
    fillpanel();
    frame("bk01");
}

} // namespace

// Copies rather than links the values, so a later change of the settings has to be mirrored again
// to take effect.
void HUB_mirrorOptions(int modeSettings)
{
    const ModeSettings* r = FE_modeSettings(modeSettings);
    tournstate.injuryOption = (uint8_t)FE_settingsField(r, MSF_INJURIES);
    tournstate.suspensionOption = (uint8_t)FE_settingsField(r, MSF_EXTRA);
}

void HUB_askAfterSetup()
{
    if (!FE_setupDone)
        return;
    // Cleared before the dialog. SC58 calls this on its tick, so a flag left set would bring the
    // question back.
    FE_setupDone = 0;
    if (FE_showStringDialog(STR_SAVE, 3) == 1)
        LOADSAVE_autoSave();
}

// Returns 0 when the exit may go on and the dialog's message when the player stays. Exits to
// screens other than the menu pass without a question.
int HUB_leaveForMenu(ScreenState* screen, uint32_t next, int question, uint32_t highlighted)
{
    if (FE_screenNumber(next) != 1)
        return 0;
    if (const int kept = FE_askLeaveForMenu(screen, question, highlighted))
        return kept;
    // Asked only once leaving is settled. Either answer lets the exit go on; only a yes saves
    // first.
    if (FE_showStringDialog(STR_SAVE, 3) == 1)
        LOADSAVE_autoSave();
    return 0;
}

void HUB_fixtureTeams(int* home, int* away)
{
    Competition* c = FE_getCompetition();
    const Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    *home = f ? f->home : 0;
    *away = f ? f->away : 0;
}

namespace {

int handlenext(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        // Noted on each tick so that a declined exit can put the highlight back where it was.
        N->highlighted = screen->highlight;
        HUB_askAfterSetup();
        break;
    case FEMSG_POST_ENTER: {
        int home, away;
        HUB_fixtureTeams(&home, &away);
        FE_setTeamBadges(home, away);
        break;
    }
    case FEMSG_PRE_EXIT:
        return HUB_leaveForMenu(screen, parameter, STR_LEAVESEASON, N->highlighted);
    default:
        break;
    }
    return 0;
}

} // namespace

int FESC58(ScreenState* screen, int message, uint32_t parameter)
{
    static const FeCompetitionScreen s = {(void**)&N, "FESC58 Locals", 12, &NEXTTABLE, enternext, handlenext};
    // The season lists entered from here are entered from a hub.
    if (message == FEMSG_PRE_ENTER)
        FE_gameSetup.entryMarkers[0] = 0;
    if (message == FEMSG_PURGE)
        SEASON_textFree();
    return FE_runCompetitionScreen(s, screen, message, parameter);
}

int FESC59(ScreenState* screen, int message, uint32_t parameter)
{
    // The list and the team data are released before the purge is passed on to FE_screenBlock().
    if (message == FEMSG_PURGE) {
        TMNG_freeTeamList(0);
        TMNG_close();
    }
    T = (TeamLocals*)FE_screenBlock(T, "FESC59 Locals", (int)sizeof(TeamLocals), message);
    // Returns at once because both branches have already run FE_screenInit(); the default handler
    // is not called for this message.
    if (message == FEMSG_PRE_ENTER) {
        FE_gameSetup.entryMarkers[0] = 0;
        if (T)
            enterteams(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, &TEAMTABLE);
        return 0;
    }
    // Without a block the screen still works as a plain one, with no switching or team focus.
    if (!T)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        T->highlighted = screen->highlight;
        FE_teamFocus.team = (uint16_t)current();
        FE_teamFocus.valid = 1;
        break;
    case FEMSG_PRE_EXIT:
        // Screen 22 is refused only when neither side has a team view; one is enough to go on.
        if (FE_screenNumber(parameter) == 22 && !matchteamsetup[0].view && !matchteamsetup[1].view) {
            FE_showStringDialog(STR_NOMATCH, 1);
            FE_rehighlight(screen, T->highlighted);
            return FEMSG_RETURN_DONT_CHANGE_SCREEN;
        }
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        switchteam(parameter, message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_BUTTON_SELECTED:
        if (parameter == FEOBJ_id("BT01")) {
            // Taken at the press, before any arrow moves the cursor, so B undoes the whole browse
            // and not just the last step.
            T->kept = (uint16_t)current();
            frame("yw01");
        }
        break;
    case FEMSG_BUTTON_UNSELECTED:
        if (parameter == FEOBJ_id("BT01"))
            frame("bk01");
        break;
    case FEMSG_BUTTONB_PUSHED:
        if (parameter == FEOBJ_id("BT01"))
            restorekept();
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
