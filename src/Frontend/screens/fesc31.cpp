// The game options.
#include "Frontend/screens/fesc31.h"

#include "Frontend/febase.h"
#include "Frontend/fechoice.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"

namespace {

constexpr int SPEEDS = 4, DIFFICULTIES = 3;
constexpr int STR_EASY = 53, STR_ON = 55, STR_OFF = 56, STR_RULE3ON = 116, STR_RULE3OFF = 478;
constexpr int SOUND_TOGGLE = 10;

// What the screen remembers between messages. The speed and the open list each keep an earlier
// value so that B can undo a change.
struct GameOptionLocals {
    int32_t keptSpeed;          // -1 none
    ChoiceList* open;
    uint32_t saved;
    // Positions, not setting values: enter() converts the settings to positions and leave()
    // converts them back.
    uint32_t weather, day;      // list positions
    uint32_t first;             // "BT00"
};
GameOptionLocals* L;

// Ids and texts are parallel arrays indexed by list position, so reorder them together and in step
// with FE_weatherChoices, which maps the same positions to setting values.
const uint32_t WEATHERIDS[4] = {FEOBJ_id("IC00"), FEOBJ_id("IC01"), FEOBJ_id("IC03"), FEOBJ_id("IC02")};
const uint16_t WEATHERTEXTS[4] = {244, 242, 243, 241};
const uint32_t DAYIDS[2] = {FEOBJ_id("IC10"), FEOBJ_id("IC09")};
const uint16_t DAYTEXTS[2] = {246, 245};
ChoiceList weatherList = {nullptr, 4, 1, 0, WEATHERIDS, WEATHERTEXTS, FEOBJ_id("TX06"), FEOBJ_id("IC05")};
ChoiceList dayList = {nullptr, 2, 2, 0, DAYIDS, DAYTEXTS, FEOBJ_id("TX07"), FEOBJ_id("IC06")};

// The four switches: button, status, field, texts.
struct Switch {
    uint32_t button, status;
    ModeField field;
    int on, off;
};
// showall() and select() both walk this table, so a switch's button, status and texts are set only
// here.
const Switch SWITCHES[4] = {
    {FEOBJ_id("BT02"), FEOBJ_id("BS02"), MSF_RULE1, STR_ON, STR_OFF},
    {FEOBJ_id("BT03"), FEOBJ_id("BS03"), MSF_RULE2, STR_ON, STR_OFF},
    {FEOBJ_id("BT04"), FEOBJ_id("BS04"), MSF_RULE3, STR_RULE3ON, STR_RULE3OFF},
    {FEOBJ_id("BT05"), FEOBJ_id("BS05"), MSF_RULE4, STR_ON, STR_OFF},
};

void showspeed()
{
    FE_setBar(FE_working(MSF_SPEED), FEOBJ_id("SB00"), FEOBJ_id("SB02"), FEOBJ_id("PL01"), SPEEDS);
}

void showall()
{
    showspeed();
    // Text ids run downwards from STR_EASY: difficulty 0 shows 53, 1 shows 52, 2 shows 51.
    FEOBJ_textId(FEOBJ_id("BS01"), (uint16_t)(STR_EASY - FE_working(MSF_DIFFICULTY)));
    for (const Switch& s : SWITCHES)
        FE_showSwitch(s.status, FE_working(s.field), s.on, s.off);
}

ChoiceList* listof(uint32_t button)
{
    // Over a match neither list is offered, and since step(), select() and back() find their lists
    // here, BT06 and BT07 do nothing in them.
    if (FE_optionsInMatch())
        return nullptr;
    return button == FEOBJ_id("BT06") ? &weatherList : button == FEOBJ_id("BT07") ? &dayList : nullptr;
}

void enter()
{
    L->first = FEOBJ_id("BT00");
    FE_applyMatchSettings();
    L->weather = (uint32_t)FE_valueToChoice(FE_weatherChoices, FE_working(MSF_WEATHER));
    L->day = (uint32_t)FE_valueToChoice(FE_dayNightChoices, FE_working(MSF_DAYNIGHT));
    // The lists are static but the positions live in the screen's block, so the pointers are set
    // again on each entry, before the lists are set up.
    weatherList.index = &L->weather;
    dayList.index = &L->day;
    showall();
    if (!FE_optionsInMatch()) {
        FE_setupChoiceList(&weatherList, FEOBJ_id("BT06"));
        FE_setupChoiceList(&dayList, FEOBJ_id("BT07"));
    }
    L->keptSpeed = -1;
}

void step(uint32_t button, int delta)
{
    if (button == FEOBJ_id("BT00")) {
        const int speed = FE_working(MSF_SPEED), next = speed + delta;
        // Speed runs 0 to 3 and stops at the ends: a right press at 3 gives 4 and returns with no
        // redraw or arrow.
        if (next < 0 || next >= SPEEDS)
            return;
        FE_setWorking(MSF_SPEED, next);
        showspeed();
        FE_playArrow(delta < 0 ? FEOBJ_id("AR01") : FEOBJ_id("AR02"));
    } else if (ChoiceList* list = listof(button); list && L->open == list) {
        // The sign is turned round: left arrives as -1 and moves the list by +1. A list that isn't
        // open ignores the press.
        FE_moveChoiceList(-delta, list);
    }
}

void select(uint32_t button)
{
    if (button == FEOBJ_id("BT00")) {
        // Kept so that back() can restore it; step() changes the working value at once.
        L->keptSpeed = FE_working(MSF_SPEED);
        return;
    }
    if (button == FEOBJ_id("BT01")) {
        const int d = FE_working(MSF_DIFFICULTY);
        // Each press goes one down and wraps: 0 becomes 2, then 1, then 0 again.
        FE_setWorking(MSF_DIFFICULTY, d == 0 ? DIFFICULTIES - 1 : d - 1);
        FE_playSound(SOUND_TOGGLE, 0);
        showall();
        return;
    }
    for (const Switch& s : SWITCHES)
        if (button == s.button) {
            FE_setWorking(s.field, !FE_working(s.field));
            FE_playSound(SOUND_TOGGLE, 0);
            FE_showSwitch(s.status, FE_working(s.field), s.on, s.off);
            return;
        }
    if (ChoiceList* list = listof(button))
        FE_openChoiceList(list, &L->open, &L->saved);
}

void back(uint32_t button)
{
    // -1 means there is nothing to restore, so a second B leaves the speed alone.
    if (button == FEOBJ_id("BT00") && L->keptSpeed >= 0) {
        FE_setWorking(MSF_SPEED, L->keptSpeed);
        L->keptSpeed = -1;
        showspeed();
    } else if (ChoiceList* list = listof(button); list && L->open == list) {
        *list->index = L->saved;
        FE_moveChoiceList(0, list);
        FE_closeChoiceList(button, &L->open);
    }
}

void leave(uint32_t next)
{
    // Both positions must be back in the working settings before the conditions are chosen and the
    // screen is left. Over a match the lists can't be opened, so the positions are still those
    // enter() read.
    FE_setWorking(MSF_WEATHER, FE_choiceToValue(FE_weatherChoices, (int)L->weather));
    FE_setWorking(MSF_DAYNIGHT, FE_choiceToValue(FE_dayNightChoices, (int)L->day));
    if (!FE_optionsInMatch())
        FE_chooseConditions();
    FE_leaveOptionScreen(next);
}

} // namespace

int FESC31(ScreenState* screen, int message, uint32_t parameter)
{
    // Runs for every message, before anything touches L, and may yield null; entering then skips
    // enter(), and other messages get only the default handling.
    L = (GameOptionLocals*)FE_screenBlock(L, "FESC31 Locals", (int)sizeof(GameOptionLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        FE_enterOptionScreen(screen, message, parameter, FEOBJ_id("BT08"));
        if (L)
            enter();
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (L->open)
            FE_mouseChoiceList(L->open, L->open == &weatherList ? FEOBJ_id("BT06") : FEOBJ_id("BT07"));
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        step(parameter, message == FEMSG_SELECTION_LEFT ? -1 : 1);
        break;
    case FEMSG_BUTTON_SELECTED:
        select(parameter);
        break;
    case FEMSG_BUTTON_UNSELECTED:
        // Unselecting accepts the change: the kept speed is dropped and an open list closes
        // without its saved position being put back, unlike in back().
        L->keptSpeed = -1;
        if (ChoiceList* list = listof(parameter); list && L->open == list)
            FE_closeChoiceList(parameter, &L->open);
        break;
    case FEMSG_BUTTONB_PUSHED:
        back(parameter);
        break;
    case FEMSG_PRE_EXIT:
        leave(parameter);
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
