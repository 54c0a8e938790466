// What the option screens share.
#include "Frontend/feoptions.h"

#include <algorithm>

#include "Frontend/febase.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecm.h"
#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/femouse.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"
#include "database/loadsave.h"
#include "system/arena.h"
#include "system/inputsvc.h"


namespace {

constexpr int STR_SAVE = 444, STR_NOCUSTOM = 431;
// The arrows' press: frames 0 to 5, ping-pong.
constexpr int32_t ARROWSTEP = 13653;
// An entry's icon centre from its corner, and the reach of the cursor.
constexpr int ICONCENTRE = 26, REACH2 = 28 * 28;
// The left button let go this frame (the control layer's mouse code).
constexpr int MOUSERELEASE = 4;
// The link value that keeps the direction of the last move.
constexpr uint32_t DIRECTIONMEMORY = (uint32_t)-8;

bool optionpage(uint32_t next)
{
    const int n = FE_screenNumber(next);
    return n == 31 || n == 32 || n == 33 || n == 62 || n == 63;
}

} // namespace

void* FE_screenBlock(void* block, const char* tag, int size, int message)
{
    if (message == FEMSG_PRE_ENTER)
        return ARENA_reservememadrz(tag, size, 0);
    if (message == FEMSG_PURGE) {
        if (block)
            ARENA_purgememadr(block);
        return nullptr;
    }
    return block;
}

void FE_enterOptionScreen(ScreenState* screen, int message, uint32_t parameter, uint32_t highlight)
{
    FE_setHighlight(screen, highlight);
    FE_screenInit(screen, message, parameter, nullptr);
}

int FE_optionsInMatch()
{
    return svc_inmatch() || (FE_inMatchFlags & FE_INMATCH_OPEN) ? 1 : 0;
}

int FE_working(ModeField field)
{
    return FE_settingsField(FE_workingSettings(), field);
}

void FE_setWorking(ModeField field, int value)
{
    FE_setSettingsField(FE_workingSettings(), field, value);
}

void FE_setSwitchLook(uint32_t object, int on)
{
    FeObject* o = FEOBJ_findObject(object);
    const uint32_t shape = on ? FEOBJ_id("BZ00") : FEOBJ_id("BZ01");
    if (o && o->f.shape != shape) {
        o->f.shape = shape;
        FEOBJ_setRedraw(o);
    }
}

void FE_showSwitch(uint32_t object, int on, int onText, int offText)
{
    FEOBJ_textId(object, (uint16_t)(on ? onText : offText));
    FE_setSwitchLook(object, on);
}

void FE_setBar(int value, uint32_t first, uint32_t second, uint32_t knob, int positions)
{
    FeObject* a = FEOBJ_findObject(first);
    FeObject* b = FEOBJ_findObject(second);
    if (!a || !b || positions < 2)
        return;
    const int last = positions - 1;
    value = std::clamp(value, 0, last);
    const int width = a->f.width + b->f.width;
    a->f.width = (uint16_t)(width * value / last);
    b->f.x = (uint16_t)(a->f.x + a->f.width);
    b->f.width = (uint16_t)(width - a->f.width);
    FEOBJ_setRedraw(a);
    FEOBJ_setRedraw(b);
    if (FeObject* k = FEOBJ_findObject(knob)) {
        const int end = a->f.x + a->f.width;
        const int back = value == 0 ? 0 : value == last ? k->f.width : k->f.width / 2;
        k->f.x = (uint16_t)std::max(0, end - back);
        FEOBJ_setRedraw(k);
    }
}

void FE_playArrow(uint32_t id)
{
    if (FeObject* a = FEOBJ_findObject(id))
        FECM_startAnim(a, 0, 5, ARROWSTEP, FECM_PINGPONG);
}

void FE_setupChoiceList(ChoiceList* list, uint32_t button)
{
    FeObject* b = FEOBJ_findObject(button);
    if (!list || !b)
        return;
    list->closeText = b->f.textId;
    b->f.left = b->f.right = DIRECTIONMEMORY;
    ChoiceList* open = nullptr;
    uint32_t saved = 0;
    FE_openChoiceList(list, &open, &saved);
    FE_closeChoiceList(button, &open);
}

void FE_mouseChoiceList(ChoiceList* list, uint32_t button)
{
    if (!list || !list->index || !FE_mouseFlag || FEMOUSE_isCursorHidden())
        return;
    if (!FE_isControllerEnabled(list->slot) || !FE_isControllerEnabled(FE_CHOICESLOT))
        return;
    int32_t mx = 0, my = 0;
    uint32_t buttons = 0;
    FEMOUSE_getPosition(&mx, &my, &buttons);
    for (int i = 0; i < list->count; i++) {
        const FeObject* e = list->ids ? FEOBJ_findObject(list->ids[i]) : nullptr;
        if (!e)
            continue;
        int32_t ox = 0, oy = 0;
        FE_getControllerOffset(e->f.controllerSlot, &ox, &oy);
        const int32_t dx = e->f.x + ox + ICONCENTRE - mx, dy = e->f.y + oy + ICONCENTRE - my;
        if (dx * dx + dy * dy >= REACH2)
            continue;
        FE_moveChoiceList(i - (int)*list->index, list);
        ScreenState* s = FE_getScreen();
        FE_sendMessage(s, FEMSG_CHANGE_HILITE, button);
        if (FE_getMouseCode(0) == MOUSERELEASE)
            FE_sendMessage(s, FEMSG_BUTTON_UNSELECTED, button);
        return;
    }
}

void FE_leaveOptionScreen(uint32_t next)
{
    if (FE_matchSettingsChanged()) {
        FE_storeMatchSettings();
        settingsChangeCount++;
    }
    FE_leaveOptions(next);
}

void FE_optionsMenuLeave(uint32_t next)
{
    if (optionpage(next) || settingsChangeCount == 0)
        return;
    FE_storeMatchSettings();
    if (!FE_optionsInMatch() && FE_showStringDialog(STR_SAVE, 3) == 1) {
        const uint16_t mode = FE_getGameMode();
        if (mode == GAMEMODE_SEASON || mode == GAMEMODE_CUSTOMCUP)
            LOADSAVE_autoSave();
        else if (SaveImage* image = LOADSAVE_getImage())
            LOADSAVE_commit(image);
    }
    settingsChangeCount = 0;
}

void FE_startOnScreen(const char* name)
{
    const SaveImage* image = LOADSAVE_readSaveFile();
    const int n = FE_screenNumber(FE_makeId(name));
    // The season review on its own shows the first saved season (else
    // custom cup) as the chooser continues it.
    if (n == 65 && image && image->seasons[0].inUse)
        LOADSAVE_restoreSeason(0, 1);
    else if (n == 65 && image && image->cups[0].inUse)
        LOADSAVE_restoreCustomCup(0);
    if (n == 30 || n == 31 || n == 32 || n == 33 || n == 62 || n == 63) {
        FE_setGameMode(GAMEMODE_OPTIONS);
        FE_applyMatchSettings();
    }
}

int FE_customTeamsExist()
{
    LOADSAVE_scanCustomTeams();
    if (LOADSAVE_getCustomTeamCount() > 0)
        return 1;
    FE_showStringDialog(STR_NOCUSTOM, 4);
    return 0;
}
