// The competition option screens: SC49 (a new competition) and SC62
// (between matches).
#include "Frontend/screens/fesc49.h"

#include <cstdio>
#include <initializer_list>

#include "Frontend/febase.h"
#include "Frontend/fedialog.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/feprompt.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "database/tourn.h"

namespace {

// Two option screens run through one runner: each hands FE_runCompetitionScreen its locals, icon
// table, enter function and message handler. Both call FE_applyMatchSettings on entry, change only
// working values while the player chooses, redraw after each change and store on the way out. SC49
// keeps its first row apart in FE_firstChoice, which becomes the difficulty of a season or the
// format of a custom cup when the screen is left. SC62 stores without asking, while SC49 asks
// first.
enum : int { STR_CHANGED = 302, STR_LEAVE = 427, STR_EASY = 53, STR_ON = 55, STR_OFF = 56, STR_AUTO = 116,
             STR_MANUAL = 478 };
enum : int { SOUND_STEP = 10 };

// Position 0, 1, 2 of a season's first row: difficulty 2, 1, 0.
const int DIFFICULTIES[3] = {2, 1, 0};
// The first text is for the button BT01, the other three for the choices TB01 to TB03.
constexpr int CUPTEXTS[4] = {200, 201, 202, 204};
// A cup of 12 teams still has all three formats; 13 is the first to lose one.
constexpr int BIGCUP = 12;      // teams above this: two formats

// Builds a four-character id from two letters and two digits: "DF" and 2 give "DF02".
uint32_t numbered(const char* prefix, int n)
{
    char id[8];
    snprintf(id, sizeof id, "%.2s%02d", prefix, n);
    return FE_makeId(id);
}

// A row of three choices: the chosen one "BZ00", the others "BZ01".
void drawrow(const char* prefix, int chosen)
{
    // All three are redrawn each time, so the mark leaves the old choice as it reaches the new
    // one.
    for (int c = 0; c < 3; c++)
        if (FeObject* o = FEOBJ_findObject(numbered(prefix, c))) {
            o->f.shape = c == chosen ? FEOBJ_id("BZ00") : FEOBJ_id("BZ01");
            FEOBJ_setRedraw(o);
        }
}

bool cupmode()
{
    return FE_chosenGameMode == GAMEMODE_CUSTOMCUP;
}

// A custom cup's hub is SC07: the button, and its pop-up's item chosen
// when A is held, lead there rather than to the season's.
void leadtocuphub(const FeIconTable& table)
{
    // Only the table's first entry is redirected, its button and its icon alike, so both ways of
    // leaving agree.
    for (uint32_t object : {table.entries[0].button, table.entries[0].icon})
        if (FeObject* o = FEOBJ_findObject(object))
            o->f.gotoId = FE_makeId("SC07");
}

// ---- SC49 ----

struct NewLocals {
    // The highlight as of the last tick, handed to the dialogs on leaving so that the player can
    // be put back on the same button.
    uint32_t highlighted;
};
NewLocals* N;

// Draws from the current state alone, so it can follow any change; the first row comes from
// FE_firstChoice, the other two from the working settings.
void drawoptions()
{
    drawrow("DF", FE_firstChoice);
    drawrow("IJ", FE_working(MSF_INJURIES));
    drawrow("MB", FE_working(MSF_EXTRA));
}

const FeIconEntry NEWICONS[] = {{FEOBJ_id("BT04"), FEOBJ_id("BT27"), 0xFB, nullptr}, {}};
const FeIconTable NEWTABLE = {{FEOBJ_id("BT04"), FEOBJ_id("BT04"), FEOBJ_id("BT04"), FEOBJ_id("BT04")}, NEWICONS};

void enternew(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setHighlight(screen, FEOBJ_id("BT04"));
    FE_screenInit(screen, message, parameter, &NEWTABLE);
    FE_setTeamBadges(-1, -1);
    FE_applyMatchSettings();
    FE_firstChoice = 0;
    if (cupmode()) {
        // A format outside 0..2 has no place in the row and starts at the first choice.
        FE_firstChoice = fecupsetup.format < 3 ? fecupsetup.format : 0;
    } else {
        // Looks DIFFICULTIES up backwards: a stored difficulty of 2 marks position 0, and 0 marks
        // position 2. If none matches, position 0 stays.
        for (int p = 0; p < 3; p++)
            if (DIFFICULTIES[p] == FE_working(MSF_DIFFICULTY))
                FE_firstChoice = (uint8_t)p;
    }
    tournstate.injuryOption = (uint8_t)FE_working(MSF_INJURIES);
    tournstate.suspensionOption = (uint8_t)FE_working(MSF_EXTRA);
    // select wraps the first row at this count, so it must agree with the choices that can be
    // taken.
    FE_firstChoices = 3;
    if (cupmode()) {
        const char* names[4] = {"BT01", "TB01", "TB02", "TB03"};
        for (int i = 0; i < 4; i++)
            FEOBJ_textId(FE_makeId(names[i]), (uint16_t)CUPTEXTS[i]);
        if (fecupsetup.teamCount > BIGCUP) {
            FE_firstChoices = 2;
            // A third format chosen earlier is moved to the second, as the row now has only
            // positions 0 and 1.
            if (FE_firstChoice == 2)
                FE_firstChoice = 1;
            for (const char* dim : {"TB03", "DF02"})
                if (FeObject* o = FEOBJ_findObject(FE_makeId(dim))) {
                    // The third choice stays on the screen, only fainter, with its text TB03 and
                    // its mark DF02.
                    o->f.alpha = 128;
                    FEOBJ_setRedraw(o);
                }
        }
        leadtocuphub(NEWTABLE);
    }
    // Comes last, since the first choice may just have been corrected.
    drawoptions();
}

// Each press moves its row on by one and wraps round; a button that isn't one of these three
// changes and redraws nothing.
void select(uint32_t button)
{
    // With two choices the row goes 0, 1, 0. A count of 0 is taken as 3, which avoids a division
    // by zero.
    if (button == FEOBJ_id("BT01"))
        FE_firstChoice = (uint8_t)((FE_firstChoice + 1) % (FE_firstChoices ? FE_firstChoices : 3));
    else if (button == FEOBJ_id("BT02"))
        FE_setWorking(MSF_INJURIES, (FE_working(MSF_INJURIES) + 1) % 3);
    else if (button == FEOBJ_id("BT03"))
        FE_setWorking(MSF_EXTRA, (FE_working(MSF_EXTRA) + 1) % 3);
    else
        return;
    drawoptions();
}

// Returning 0 lets the change of screen go on. Screen 1 asks its own question, 58 and 7 go through
// the storing below, and any other screen is let through with nothing stored.
int leavenew(ScreenState* screen, uint32_t next)
{
    const int number = FE_screenNumber(next);
    if (number == 1)
        return FE_askLeaveForMenu(screen, STR_LEAVE, N->highlighted);
    if (number != 58 && number != 7)
        return 0;
    bool customchanged = false;
    if (cupmode())
        customchanged = fecupsetup.format != FE_firstChoice;
    else
        FE_setWorking(MSF_DIFFICULTY, DIFFICULTIES[FE_firstChoice % 3]);
    if (FE_matchSettingsChanged() || customchanged) {
        // Answer 0 keeps the player here: the highlight is restored and the change of screen
        // refused, with nothing stored.
        if (FE_showStringDialog(STR_CHANGED, 3) == 0) {
            FE_rehighlight(screen, N->highlighted);
            return FEMSG_RETURN_DONT_CHANGE_SCREEN;
        }
        if (cupmode())
            fecupsetup.format = FE_firstChoice;
        FE_storeMatchSettings();
        // The tournament state holds its own copies of these two options, set on entry, so they
        // have to follow what was just stored.
        tournstate.injuryOption = (uint8_t)FE_working(MSF_INJURIES);
        tournstate.suspensionOption = (uint8_t)FE_working(MSF_EXTRA);
    }
    // Reached also when nothing was changed, but not when the player chose to stay.
    FE_setupDone = 1;
    return 0;
}

// ---- SC62 ----

struct MatchLocals {
    int32_t keptSpeed;          // while the speed button is pressed; -1 none
    uint32_t highlighted;
};
MatchLocals* M;

void drawmatch()
{
    FE_setBar(FE_working(MSF_SPEED), FEOBJ_id("yw01"), FEOBJ_id("wh00"), FEOBJ_id("PI01"), 4);
    // Text ids run against the setting: difficulty 0 shows 53 and difficulty 2 shows 51.
    FEOBJ_textId(FEOBJ_id("yw06"), (uint16_t)(STR_EASY - FE_working(MSF_DIFFICULTY)));
    FE_showSwitch(FEOBJ_id("yw02"), FE_working(MSF_RULE1), STR_ON, STR_OFF);
    FE_showSwitch(FEOBJ_id("yw03"), FE_working(MSF_RULE3), STR_AUTO, STR_MANUAL);
    FE_showSwitch(FEOBJ_id("yw04"), FE_working(MSF_RULE4), STR_ON, STR_OFF);
}

const FeIconEntry MATCHICONS[] = {{FEOBJ_id("BT04"), FEOBJ_id("BT72"), 0xBB, nullptr}, {}};
const FeIconTable MATCHTABLE = {{FEOBJ_id("BT03"), FEOBJ_id("BT00"), FEOBJ_id("BT04"), FEOBJ_id("BT04")}, MATCHICONS};

void entermatch(ScreenState* screen, int message, uint32_t parameter)
{
    FE_setHighlight(screen, FEOBJ_id("BT04"));
    FE_screenInit(screen, message, parameter, &MATCHTABLE);
    FE_setTeamBadges(-1, -1);
    FE_applyMatchSettings();
    drawmatch();
    // No press is under way yet, so B has no speed to bring back.
    M->keptSpeed = -1;
    const uint16_t mode = FE_getGameMode();
    const bool extra = mode == GAMEMODE_CUSTOMCUP || mode == GAMEMODE_OPTIONS;
    FE_setControllerEnabled(6, extra ? 1 : 0);
    // Outside a custom cup and the options mode controller 6 is off, and BT03 and BT04 are linked
    // directly so that a pad move goes straight from one to the other.
    if (!extra) {
        if (FeObject* b = FEOBJ_findObject(FEOBJ_id("BT03")))
            b->f.down = FEOBJ_id("BT04");
        if (FeObject* b = FEOBJ_findObject(FEOBJ_id("BT04")))
            b->f.up = FEOBJ_id("BT03");
    }
    if (mode == GAMEMODE_CUSTOMCUP)
        leadtocuphub(MATCHTABLE);
}

// Changes the speed only while BT00 is the button concerned, within 0..3. At either end it returns
// before the arrow plays: from 3 a step right would give 4 and is dropped.
void stepspeed(uint32_t button, int delta)
{
    if (button != FEOBJ_id("BT00"))
        return;
    const int speed = FE_working(MSF_SPEED), next = speed + delta;
    if (next < 0 || next > 3)
        return;
    FE_setWorking(MSF_SPEED, next);
    FE_playArrow(FEOBJ_id(delta < 0 ? "AR00" : "AR01"));
    drawmatch();
}

void selectmatch(uint32_t button)
{
    if (button == FEOBJ_id("BT00")) {
        // Remembers the speed at the moment of the press, so that B can undo the steps made since.
        M->keptSpeed = FE_working(MSF_SPEED);
        return;
    }
    // Adding 2 modulo 3 steps downwards, 2 to 1 to 0 and back to 2, the same order as the first
    // row of SC49.
    if (button == FEOBJ_id("BT06"))
        FE_setWorking(MSF_DIFFICULTY, (FE_working(MSF_DIFFICULTY) + 2) % 3);
    else if (button == FEOBJ_id("BT01"))
        FE_setWorking(MSF_RULE1, !FE_working(MSF_RULE1));
    else if (button == FEOBJ_id("BT02"))
        FE_setWorking(MSF_RULE3, !FE_working(MSF_RULE3));
    else if (button == FEOBJ_id("BT03"))
        FE_setWorking(MSF_RULE4, !FE_working(MSF_RULE4));
    else
        return;
    FE_playSound(SOUND_STEP, 0);
    drawmatch();
}

// Only the exit can answer with something other than 0, which is how leavenew holds the player on
// the screen.
int handlenew(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        N->highlighted = screen->highlight;
        break;
    case FEMSG_BUTTON_SELECTED:
        select(parameter);
        break;
    case FEMSG_PRE_EXIT:
        return leavenew(screen, parameter);
    default:
        break;
    }
    return 0;
}

int handlematch(ScreenState* screen, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_TICK_SCREEN:
        M->highlighted = screen->highlight;
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        stepspeed(parameter, message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_BUTTON_SELECTED:
        selectmatch(parameter);
        break;
    case FEMSG_BUTTON_UNSELECTED:
        // Letting the button go accepts the speed; from here on B has nothing to restore.
        if (parameter == FEOBJ_id("BT00"))
            M->keptSpeed = -1;
        break;
    case FEMSG_BUTTONB_PUSHED:
        // Speed 0 is a valid value to go back to, which is why -1 marks that none is kept.
        if (parameter == FEOBJ_id("BT00") && M->keptSpeed >= 0) {
            FE_setWorking(MSF_SPEED, M->keptSpeed);
            drawmatch();
        }
        break;
    case FEMSG_PRE_EXIT:
        // A change to screen 62 itself is not a departure, so nothing is stored or counted for it.
        if (FE_screenNumber(parameter) != 62) {
            if (FE_matchSettingsChanged()) {
                FE_storeMatchSettings();
                // Goes up once for each departure with changes, however many settings were
                // altered.
                settingsChangeCount++;
            }
            FE_leaveOptions(parameter);
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

// Position 0 gives 2, 1 gives 1 and 2 gives 0; anything outside the row gets the middle
// difficulty, 1.
int SC49_difficultyOf(int position)
{
    return position >= 0 && position < 3 ? DIFFICULTIES[position] : 1;
}

// The runner gets the address of N, so it can set the pointer that handlenew uses without a test.
int FESC49(ScreenState* screen, int message, uint32_t parameter)
{
    static const FeCompetitionScreen s = {(void**)&N, "FESC49 Locals", 16, &NEWTABLE, enternew, handlenew};
    return FE_runCompetitionScreen(s, screen, message, parameter);
}

// entermatch and handlematch write through M without testing it, so M has to be set before either
// is called.
int FESC62(ScreenState* screen, int message, uint32_t parameter)
{
    static const FeCompetitionScreen s = {(void**)&M, "FESC62 Locals", 32, &MATCHTABLE, entermatch, handlematch};
    return FE_runCompetitionScreen(s, screen, message, parameter);
}
