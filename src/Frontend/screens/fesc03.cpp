// The friendly's venue.
#include "Frontend/screens/fesc03.h"

#include <algorithm>
#include <cstdio>

#include "Frontend/febase.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fegfx.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/fesettings.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/screens/teamchoice.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/tmng.h"
#include "system/arena.h"
#include "win/madplay.h"

// Lets the player pick a ground, weather, day or night and half length, holding the ground as a
// position in team list 0 and the others as choice positions until FEMSG_EXIT writes them to the
// match settings. Changes of ground go through SC03_stepGround, which updates the names, the
// picture and the list's menu row. SC03_chooseMedia decides once per entry between film and still
// picture, and showing, servicing, pausing and releasing all follow that decision. The screen's
// block L exists from enter to FEMSG_PURGE; FESC03 drops messages while it is null.
int32_t SC03_rememberedGround = -1;
uint32_t SC03_choices[3];
uint32_t SC03_filmMode;
// Wider than a shape code, so that -1 (released) stays distinct from every 32-bit code. Zero means
// nothing loaded yet; only values above zero name a bank to release.
int64_t SC03_shownBank;

namespace {

constexpr uint32_t BT01 = FEOBJ_id("BT01"), BT02 = FEOBJ_id("BT02"), BT03 = FEOBJ_id("BT03"),
                   BT04 = FEOBJ_id("BT04"), BT05 = FEOBJ_id("BT05"), MOVI = FEOBJ_id("MOVI");
constexpr int LISTBUTTONS = 20;
enum : uint32_t { STEP_ENTRY = 1, STEP_LEFT = 3, STEP_RIGHT = 4 };

struct VenueLocals {
    uint32_t refreshPending;
    uint32_t lastStep;
    uint32_t selected;
    uint32_t menuOpen;
    // A position in team list 0, not a team id; groundteam converts it.
    int32_t ground;
    // The position to return to when the ground choice is cancelled, or -1 when there is nothing
    // to undo.
    int32_t savedGround;
    // The choice list now open, or null. popupValue holds its position from before it was opened,
    // for cancel.
    ChoiceList* popup;
    uint32_t popupValue;
    int32_t count;
};
VenueLocals* L;

// Not const: SC03_stepGround rewrites the icon of row 1, so BT01's entry has to stay second.
FeIconEntry rows[] = {
    {BT05, FEOBJ_id("BT09"), 251, nullptr},
    {BT01, FEOBJ_id("TN01"), 0, nullptr},
    {},
};
const FeIconTable table = {{BT04, BT02, BT05, BT05}, rows};

// Ids and texts are matched by position, and the position is what SC03_choices stores. The ids are
// not in number order (IC03 comes before IC02), so sorting one array alone would mislabel the
// icons.
const uint32_t WEATHERIDS[] = {FEOBJ_id("IC00"), FEOBJ_id("IC01"), FEOBJ_id("IC03"), FEOBJ_id("IC02")};
const uint16_t WEATHERTEXTS[] = {244, 242, 243, 241};
const uint32_t DAYIDS[] = {FEOBJ_id("IC10"), FEOBJ_id("IC09")};
const uint16_t DAYTEXTS[] = {246, 245};
const uint32_t LENGTHIDS[] = {FEOBJ_id("IC04"), FEOBJ_id("IC05"), FEOBJ_id("IC06"), FEOBJ_id("IC07"),
                              FEOBJ_id("IC08")};
const uint16_t LENGTHTEXTS[] = {247, 248, 249, 250, 251};

// Each list works directly on its SC03_choices element, so moving through an open list changes the
// choice at once. The second value has to match the length of the id and text arrays.
ChoiceList lists[3] = {
    {&SC03_choices[0], 4, 1, 0, WEATHERIDS, WEATHERTEXTS, BT02, FEOBJ_id("IC11")},
    {&SC03_choices[1], 2, 2, 0, DAYIDS, DAYTEXTS, BT03, FEOBJ_id("IC12")},
    {&SC03_choices[2], 5, 3, 0, LENGTHIDS, LENGTHTEXTS, BT04, FEOBJ_id("IC13")},
};

// Shared by all calls of SC03_groundName: a returned name holds only until the next call.
char groundText[32];

ChoiceList* listof(uint32_t button)
{
    return button == BT02 ? &lists[0] : button == BT03 ? &lists[1] : button == BT04 ? &lists[2] : nullptr;
}

// The working record's weather, day-or-night bit (1 day: value 1; 0 night:
// value 2) and half-length code as choice positions, and back.
void readchoices()
{
    const ModeSettings* w = FE_workingSettings();
    SC03_choices[0] = (uint32_t)FE_valueToChoice(FE_weatherChoices, FE_settingsField(w, MSF_WEATHER));
    SC03_choices[1] = (uint32_t)FE_valueToChoice(FE_dayNightChoices, FE_settingsField(w, MSF_DAYNIGHT) ? 1 : 2);
    SC03_choices[2] = (uint32_t)FE_valueToChoice(FE_halfLengthChoices, FE_settingsField(w, MSF_HALFLENGTH));
}

void writechoices()
{
    ModeSettings* w = FE_workingSettings();
    FE_setSettingsField(w, MSF_WEATHER, FE_choiceToValue(FE_weatherChoices, (int)SC03_choices[0]) & 7);
    // The mask turns the choice value into the stored bit: 1 (day) stays 1, and 2 (night) becomes
    // 0.
    FE_setSettingsField(w, MSF_DAYNIGHT, FE_choiceToValue(FE_dayNightChoices, (int)SC03_choices[1]) & 1);
    FE_setSettingsField(w, MSF_HALFLENGTH, FE_choiceToValue(FE_halfLengthChoices, (int)SC03_choices[2]) & 7);
}

int groundteam()
{
    // Team 0 stands in when the screen has no block or the position is outside the list, for
    // instance when the list is empty on leaving.
    return L && L->ground >= 0 && L->ground < L->count ? TMNG_getTeamIdAt(0, L->ground) : 0;
}

void enter(ScreenState* screen, uint32_t parameter)
{
    L = (VenueLocals*)ARENA_reservememadrz("FESC03 Locals", (int32_t)sizeof(VenueLocals), 0);
    if (!L)
        return;
    LOADSAVE_readSaveFile();
    LOADSAVE_scanCustomTeams();
    FE_setHighlight(screen, BT01);
    FE_screenInit(screen, FEMSG_PRE_ENTER, parameter, &table);
    TMNG_open(TMNG_NOPLAYER);
    TMNG_buildModeTeamList(0, FE_getMenuVariant());
    // Taking the smaller number keeps positions within both the list's limit and the teams it
    // holds.
    L->count = std::min(TMNG_getTeamLimit(0), TMNG_getTeamCount(0));
    FE_applyMatchSettings();
    readchoices();
    // A ground remembered from an earlier visit wins over the stadium in the game options. A
    // stadium whose team is not in the list gives a negative index, which becomes 0; a remembered
    // position past the end of a shorter list is brought back to 0 by SC03_stepGround.
    L->ground = SC03_rememberedGround >= 0
                    ? SC03_rememberedGround
                    : std::max(0, TMNG_indexOfTeam(0, SC03_teamOfStadium(FE_gameOptions(2)->stadium)));
    FE_setTeamBadges(feselection.home, feselection.away);
    SC03_fillGroundButtons("TN");
    // Each list is opened and closed once through a local pointer, so L->popup stays null and no
    // list counts as open afterwards.
    for (ChoiceList& list : lists) {
        ChoiceList* open = nullptr;
        FE_openChoiceList(&list, &open, nullptr);
        FE_closeChoiceList(list.caption, &open);
    }
    L->savedGround = -1;
    TEAMCHOICE_groupMenu(LISTBUTTONS);
    // Has to come before the first SC03_stepGround, which shows the ground as film or still
    // according to this decision.
    SC03_chooseMedia();
    L->lastStep = STEP_ENTRY;
    SC03_stepGround(0);
    // The film just opened is held here; SC03_serviceFilm resumes it on the first screen tick.
    SC03_pauseFilm();
}

void leave()
{
    // The choices have to be in the working settings before the conditions are chosen and the
    // settings stored.
    writechoices();
    FE_chooseConditions();
    FE_storeMatchSettings();
    settingsChangeCount++;
    FE_gameOptions(2)->stadium = (int8_t)SC03_stadiumOfTeam(groundteam());
    SC03_rememberedGround = L->ground;
}

void purge()
{
    SC03_releaseGround();
    if (L)
        ARENA_purgememadr(L);
    // The block is gone, and a null L is what makes FESC03 ignore messages until the next entry.
    L = nullptr;
    TMNG_freeTeamList(0);
    TMNG_close();
}

// Undoes whichever choice is open. For the ground the saved position is shown again with a delta
// of 0; for a list the old position is written through the list's index pointer, which has to
// happen while popup still points to it.
void cancel(uint32_t parameter)
{
    if (parameter == BT01 && L->savedGround >= 0) {
        L->ground = L->savedGround;
        SC03_stepGround(0);
        L->savedGround = -1;
        FEOBJ_unselect(BT01);
    } else if (listof(parameter) && L->popup) {
        *L->popup->index = L->popupValue;
        FE_closeChoiceList(parameter, &L->popup);
    }
}

void selected(uint32_t parameter, int number)
{
    if (ChoiceList* list = listof(parameter)) {
        FE_openChoiceList(list, &L->popup, &L->popupValue);
    } else if (parameter == BT01) {
        L->selected = BT01;
        // Kept so that cancel can return to this ground after any number of steps.
        L->savedGround = L->ground;
        FEOBJ_select(BT01);
    } else if (number && number <= L->count) {
        // A preview: the ground itself changes once the choice is made.
        const TeamView* v = TMNG_getTeamAt(0, number - 1);
        TEAMCHOICE_setText(FEOBJ_findObject(BT01), v ? v->name : "");
    }
}

int handle(ScreenState* screen, int message, uint32_t parameter)
{
    // Nonzero only for a list button. There are 20 buttons, but the list may hold fewer teams,
    // hence the tests against L->count: with 12 teams, button 15 does nothing.
    const int number = TEAMCHOICE_buttonNumber(parameter, "TN", 1, LISTBUTTONS);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (L->refreshPending) {
            L->refreshPending = 0;
            L->lastStep = STEP_ENTRY;
            SC03_stepGround(0);
        }
        if (L->popup)
            FE_moveChoiceList(0, L->popup);
        SC03_serviceFilm();
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT: {
        const bool left = message == FEMSG_SELECTION_LEFT;
        if (parameter == BT01) {
            L->lastStep = left ? STEP_LEFT : STEP_RIGHT;
            SC03_stepGround(left ? -1 : 1);
            TEAMCHOICE_nudge(left ? "AL02" : "AR02");
        } else if (listof(parameter) && L->popup) {
            FE_moveChoiceList(left ? 1 : -1, L->popup);
        }
        break;
    }
    case FEMSG_BUTTON_SELECTED:
    case FEMSG_MOUSE_CLICK:
        selected(parameter, number);
        break;
    // Unlike cancel, this closes the list without writing popupValue back, so the new choice
    // stands; for the ground it drops the undo position.
    case FEMSG_BUTTON_UNSELECTED:
        if (listof(parameter))
            FE_closeChoiceList(parameter, &L->popup);
        else if (parameter == BT01)
            L->savedGround = -1;
        break;
    case FEMSG_BUTTONB_PUSHED:
    case FEMSG_BUTTON_CANCEL:
        cancel(parameter);
        break;
    case FEMSG_MENU_SELECTION:
        if (number && number <= L->count) {
            L->ground = number - 1;
            SC03_stepGround(0);
            L->menuOpen = 0;
            FEOBJ_unselect(BT01);
        }
        break;
    case FEMSG_MENU_CHANGE_LEFT:
    case FEMSG_MENU_CHANGE_RIGHT:
        if (parameter == BT05)
            TEAMCHOICE_nudge(message == FEMSG_MENU_CHANGE_LEFT ? "AR01" : "AL01");
        break;
    case FEMSG_MENU_POPUP:
        if (L->selected == BT01)
            L->menuOpen = 1;
        break;
    case FEMSG_EXIT:
        leave();
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}

} // namespace

// A delta of 0 shows the current ground again. Stepping wraps to the far end rather than by
// remainder: with 20 teams, -1 from position 0 gives 19, and +1 from 19 gives 0.
void SC03_stepGround(int delta)
{
    if (!L || L->count <= 0)
        return;
    L->ground += delta;
    if (L->ground < 0)
        L->ground = L->count - 1;
    if (L->ground >= L->count)
        L->ground = 0;
    const int team = groundteam();
    const TeamView* v = TMNG_getTeamAt(0, L->ground);
    TEAMCHOICE_setText(FEOBJ_findObject(BT01), v ? v->name : "");
    const char* name = SC03_groundName(team);
    TEAMCHOICE_setText(FEOBJ_findObject(FEOBJ_id("TX01")), name ? name : "");
    SC03_showGround(team, FEOBJ_findObject(MOVI));
    char menu[8];
    // Position 4 becomes "TN05", the list button of the ground on show; the clamp keeps the number
    // to two digits and the text within the buffer.
    snprintf(menu, sizeof menu, "TN%02d", std::clamp(L->ground + 1, 1, 99));
    rows[1].icon = FE_makeId(menu);
}

void SC03_fillGroundButtons(const char* prefix)
{
    TEAMCHOICE_listButtons(prefix, LISTBUTTONS);
}

const char* SC03_groundName(int team)
{
    // The table ends at a null name. An empty name is a real row and means that the team's own
    // name is shown instead; null is returned only for a team without a row.
    for (const StadiumRow* r = StadiumTable; r->name; r++) {
        if ((int)r->team != team)
            continue;
        TeamView v{};
        if (r->name[0])
            snprintf(groundText, sizeof groundText, "%.31s", r->name);
        else if (FCDB_getTeam(&v, team))
            snprintf(groundText, sizeof groundText, "%.31s", v.name);
        else
            groundText[0] = 0;
        return groundText;
    }
    return nullptr;
}

void SC03_forgetGround()
{
    SC03_rememberedGround = -1;
}

int SC03_groundIndex()
{
    return L ? L->ground : -1;
}

void SC03_chooseMedia()
{
    // Films are played only with full effects and outside a linked game. Zeroing the bank makes
    // the next still load even if its code matches the last one shown.
    SC03_filmMode = !FE_graphics.reducedEffects && FE_getLinkKind() == 0 ? 1 : 0;
    SC03_shownBank = 0;
}

void SC03_showGround(int team, FeObject* object)
{
    if (!object)
        return;
    if (SC03_filmMode) {
        SC03_playFilm(MAD_moviepath((uint32_t)team), object, 0);
        return;
    }
    char name[8];
    // Brings any id into 00..99 so that the name keeps four characters: 7 and 107 both give
    // "ST07", and -1 gives "ST99".
    snprintf(name, sizeof name, "ST%02d", ((team % 100) + 100) % 100);
    const uint32_t code = FE_packCode(name);
    if (code == SC03_shownBank)
        return;
    // The old picture is released before the new one is loaded, so at most one bank is held at a
    // time.
    if (SC03_shownBank > 0)
        FE_releaseShapeFile((uint32_t)SC03_shownBank);
    FE_loadShapeFile(code);
    object->f.shapeFile = object->f.shape = code;
    object->f.drawKind = 0;
    FEOBJ_setRedraw(object);
    SC03_shownBank = code;
}

void SC03_playFilm(const char* path, FeObject* object, uint32_t flags)
{
    // The previous film is stopped first, as stepping through grounds opens a new one each time.
    MAD_stop();
    flags |= MADF_FIXEDLEVEL;
    if (!FE_incrementalDrawing)
        flags |= MADF_ALWAYSREDRAW;
    if (FE_graphics.reducedEffects)
        flags |= MADF_QUIETDECODE;
    MAD_open(FE_graphics.image, path, object->f.x, object->f.y, flags);
    object->f.drawKind = 3;
    if (FeObjectPool* pool = FEOBJ_pool()) {
        pool->movieWords[0] = object->f.x;
        pool->movieWords[1] = object->f.y;
    }
    MAD_update(object->f.id);
    FEOBJ_setRedraw(object);
}

void SC03_serviceFilm()
{
    if (!SC03_filmMode)
        return;
    // This also ends the pause that enter sets after opening the first film.
    if (MAD_ispaused())
        MAD_resume();
    MAD_update(MOVI);
    // Each new film frame is drawn again by the renderer.
    if (FeObject* o = FEOBJ_findObject(MOVI))
        FEOBJ_setRedraw(o);
}

void SC03_pauseFilm()
{
    if (SC03_filmMode)
        MAD_pause();
}

// Relies on SC03_filmMode being unchanged since the ground was shown, as it decides what there is
// to give back. The -1 at the end keeps a second call from releasing the same bank twice.
void SC03_releaseGround()
{
    if (!SC03_filmMode && SC03_shownBank > 0)
        FE_releaseShapeFile((uint32_t)SC03_shownBank);
    else if (SC03_filmMode)
        MAD_stop();
    SC03_shownBank = -1;
}

int FESC03(ScreenState* screen, int message, uint32_t parameter)
{
    // Returns without FE_screenDefault, since enter calls FE_screenInit itself. If the block could
    // not be reserved, L is null and the test below drops the messages that follow.
    if (message == FEMSG_PRE_ENTER) {
        enter(screen, parameter);
        return 0;
    }
    if (!L)
        return 0;
    if (message == FEMSG_PURGE) {
        purge();
        return FE_screenDefault(screen, message, parameter);
    }
    return handle(screen, message, parameter);
}

void SC03_reset()
{
    // Sets the values only: a loaded picture or running film is not released, so the screen has to
    // be purged beforehand.
    SC03_rememberedGround = -1;
    SC03_choices[0] = SC03_choices[1] = SC03_choices[2] = 0;
    SC03_filmMode = 0;
    SC03_shownBank = 0;
}
