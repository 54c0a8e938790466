// The rules both rules screens share.
#include "Frontend/ferules.h"

#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feoptions.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesettings.h"

namespace {

// Keeps seven rule switches and two choice lists in step with the working settings, for two
// screens that differ only in their object ids. A switch press writes straight to the working
// settings, while the lists move position words in a RuleLists that reach the settings only
// through FE_rulesStore. FE_rulesInit has to run before the list functions, because it points the
// lists at those words and marks none as open.
constexpr int STR_ON = 55, STR_OFF = 56, STR_FIRSTON = 63, STR_FIRSTOFF = 271;
constexpr int SOUND_TOGGLE = 10;
constexpr int FOULS = 2, BOOKINGS = 3, INJURIES = 4;

// The order matches buttons[] and status[] in RuleIds, and FOULS, BOOKINGS and INJURIES are
// indexes into it, so all of them must change together.
const ModeField FIELDS[7] = {MSF_RULE5, MSF_OFFSIDES, MSF_FOULS, MSF_BOOKINGS, MSF_INJURIES, MSF_FATIGUE, MSF_LIMITSUBS};

const uint32_t STRICTIDS[4] = {FEOBJ_id("IC11"), FEOBJ_id("IC12"), FEOBJ_id("IC13"), FEOBJ_id("IC15")};
const uint16_t STRICTTEXTS[4] = {263, 241, 264, 273};
const uint32_t HALFIDS[5] = {FEOBJ_id("IC04"), FEOBJ_id("IC05"), FEOBJ_id("IC06"), FEOBJ_id("IC07"), FEOBJ_id("IC08")};
const uint16_t HALFTEXTS[5] = {247, 248, 249, 250, 251};

void show(const RuleIds& ids, int i)
{
    const int on = FE_working(FIELDS[i]) != 0;
    FE_showSwitch(ids.status[i], on, i == 0 ? STR_FIRSTON : STR_ON, i == 0 ? STR_FIRSTOFF : STR_OFF);
}

} // namespace

#define IDS(a, b, c, d, e, f, g) {FEOBJ_id(a), FEOBJ_id(b), FEOBJ_id(c), FEOBJ_id(d), FEOBJ_id(e), FEOBJ_id(f), FEOBJ_id(g)}
const RuleIds FE_rulesSC63 = {IDS("BT03", "BT04", "BT05", "BT06", "BT07", "BT08", "BT09"),
                              IDS("SW03", "SW04", "SW05", "SW06", "SW07", "SW08", "SW09"), FEOBJ_id("BT11"),
                              FEOBJ_id("BT12"), {FEOBJ_id("TX11"), FEOBJ_id("TX12")}};
const RuleIds FE_rulesSC32 = {IDS("BT00", "BT01", "BT02", "BT03", "BT04", "BT05", "BT06"),
                              IDS("BS00", "BS01", "BS02", "BS03", "BS04", "BS05", "BS06"), FEOBJ_id("BT07"),
                              FEOBJ_id("BT08"), {FEOBJ_id("TX07"), FEOBJ_id("TX08")}};
#undef IDS

void FE_rulesInit(RuleLists* r, const RuleIds& ids)
{
    r->strictness = (uint32_t)FE_working(MSF_STRICTNESS);
    // The half length is kept in the settings as a value and in the list as a position;
    // FE_rulesStore converts it back. Strictness needs no conversion.
    r->half = (uint32_t)FE_valueToChoice(FE_halfLengthChoices, FE_working(MSF_HALFLENGTH));
    // The lists hold pointers to words inside *r, so r must stay at the same address for as long
    // as they are used.
    r->lists[0] = {&r->strictness, 4, 1, 0, STRICTIDS, STRICTTEXTS, ids.captions[0], FEOBJ_id("IC01")};
    r->lists[1] = {&r->half, 5, 2, 0, HALFIDS, HALFTEXTS, ids.captions[1], FEOBJ_id("IC02")};
    r->open = nullptr;
    r->saved = 0;
}

void FE_rulesShow(const RuleIds& ids)
{
    for (int i = 0; i < 7; i++)
        show(ids, i);
}

int FE_rulesToggle(const RuleIds& ids, uint32_t button)
{
    for (int i = 0; i < 7; i++) {
        if (button != ids.buttons[i])
            continue;
        const int on = FE_working(FIELDS[i]) != 0;
        // The press counts as handled but changes nothing and makes no sound.
        if (i == BOOKINGS && !on && !FE_working(MSF_FOULS))
            return 1;
        FE_setWorking(FIELDS[i], i == INJURIES ? (on ? 0 : 1) : !on);
        // With fouls and bookings both on, one press writes 0 to both; a second press brings back
        // fouls alone.
        if (i == FOULS && on)
            FE_setWorking(MSF_BOOKINGS, 0);
        FE_playSound(SOUND_TOGGLE, 0);
        FE_rulesShow(ids);
        return 1;
    }
    return 0;
}

ChoiceList* FE_rulesList(RuleLists* r, const RuleIds& ids, uint32_t button)
{
    return button == ids.strictness ? &r->lists[0] : button == ids.halfLength ? &r->lists[1] : nullptr;
}

uint32_t FE_rulesOpenButton(const RuleLists* r, const RuleIds& ids)
{
    return r->open == &r->lists[0] ? ids.strictness : r->open == &r->lists[1] ? ids.halfLength : 0;
}

void FE_rulesStore(const RuleLists* r)
{
    FE_setWorking(MSF_STRICTNESS, (int)r->strictness);
    FE_setWorking(MSF_HALFLENGTH, FE_choiceToValue(FE_halfLengthChoices, (int)r->half));
    FE_chooseConditions();
}

int FE_rulesListMessage(RuleLists* r, const RuleIds& ids, int message, uint32_t button)
{
    ChoiceList* list = FE_rulesList(r, ids, button);
    if (!list)
        return 0;
    switch (message) {
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        // A closed list still swallows left and right, so the caller sees them as handled.
        if (r->open == list)
            FE_moveChoiceList(message == FEMSG_SELECTION_LEFT ? 1 : -1, list);
        return 1;
    case FEMSG_BUTTON_SELECTED:
        FE_openChoiceList(list, &r->open, &r->saved);
        return 1;
    case FEMSG_BUTTON_UNSELECTED:
        if (r->open == list)
            FE_closeChoiceList(button, &r->open);
        return 1;
    case FEMSG_BUTTONB_PUSHED:
        if (r->open == list) {
            *list->index = r->saved;
            FE_moveChoiceList(0, list);
            FE_closeChoiceList(button, &r->open);
        }
        return 1;
    default:
        return 0;
    }
}
