// The rules screen.
#include "Frontend/screens/fesc32.h"

#include "Frontend/febase.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/ferules.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"

namespace {

// Handles one options screen by its messages: entering fills the rule lists and shows the
// switches, a press goes to the switches and then to the lists, and leaving stores the rules.
// FE_screenBlock renews L at the start of every call; while it is null, messages after the entry
// go straight to the default handler. The choice lists are set up and receive messages only
// outside a match.
constexpr int HIDDENSLOT = 4;

struct RulesLocals {
    RuleLists rules;
};
RulesLocals* L;

// direction is an index into the neighbour fields: 0 up, 1 down, 2 left, 3 right. Nothing checks
// the range, so callers must keep to 0..3.
void link(const char* from, int direction, const char* to)
{
    if (FeObject* o = FEOBJ_findObject(FE_makeId(from))) {
        uint32_t* links[4] = {&o->f.up, &o->f.down, &o->f.left, &o->f.right};
        *links[direction] = FE_makeId(to);
    }
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    FE_enterOptionScreen(screen, message, parameter, FEOBJ_id("BT09"));
    if (!L)
        return;
    const RuleIds& ids = FE_rulesSC32;
    FE_rulesInit(&L->rules, ids);
    FE_rulesShow(ids);
    if (!FE_optionsInMatch()) {
        FE_setupChoiceList(&L->rules.lists[0], ids.strictness);
        FE_setupChoiceList(&L->rules.lists[1], ids.halfLength);
    }
    const uint16_t mode = FE_getGameMode();
    // With the slot disabled, BT05 and BT09 become direct neighbours, so the highlight steps over
    // the hidden buttons.
    if (mode == GAMEMODE_SEASON || mode == GAMEMODE_CUSTOMCUP) {
        FE_setControllerEnabled(HIDDENSLOT, 0);
        link("BT05", 1, "BT09");
        link("BT09", 0, "BT05");
    } else {
        FE_setControllerEnabled(HIDDENSLOT, 1);
    }
}

} // namespace

int FESC32(ScreenState* screen, int message, uint32_t parameter)
{
    L = (RulesLocals*)FE_screenBlock(L, "FESC32 Locals", (int)sizeof(RulesLocals), message);
    if (message == FEMSG_PRE_ENTER) {
        enter(screen, message, parameter);
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    const RuleIds& ids = FE_rulesSC32;
    switch (message) {
    case FEMSG_TICK_SCREEN:
        if (L->rules.open)
            FE_mouseChoiceList(L->rules.open, FE_rulesOpenButton(&L->rules, ids));
        break;
    case FEMSG_BUTTON_SELECTED:
        // FE_rulesToggle returns nonzero when the press was one of its switches; only other
        // presses are offered to the lists.
        if (!FE_rulesToggle(ids, parameter) && !FE_optionsInMatch())
            FE_rulesListMessage(&L->rules, ids, message, parameter);
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
    case FEMSG_BUTTON_UNSELECTED:
    case FEMSG_BUTTONB_PUSHED:
        if (!FE_optionsInMatch())
            FE_rulesListMessage(&L->rules, ids, message, parameter);
        break;
    case FEMSG_PRE_EXIT:
        FE_rulesStore(&L->rules);
        FE_leaveOptionScreen(parameter);
        break;
    default:
        break;
    }
    return FE_screenDefault(screen, message, parameter);
}
