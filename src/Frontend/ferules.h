// The rules the friendly set-up and the rules screen share: seven on/off
// switches (fouls off turns bookings off; bookings come on only with
// fouls) and the referee strictness and half-length lists, on the working
// settings.  Each screen names its own buttons and status objects.
#pragma once
#include <cstdint>

#include "Frontend/fechoice.h"

struct RuleIds {
    uint32_t buttons[7];        // the switches' buttons
    uint32_t status[7];         // their status objects
    uint32_t strictness, halfLength;    // the two list buttons
    uint32_t captions[2];       // the texts showing their choices
};
extern const RuleIds FE_rulesSC63, FE_rulesSC32;

// The two lists and their position words.
struct RuleLists {
    uint32_t strictness, half;  // positions
    ChoiceList lists[2];        // strictness, half length
    ChoiceList* open;
    uint32_t saved;
};

// Position words from the working settings; the lists point at them.
void FE_rulesInit(RuleLists* r, const RuleIds& ids);
// Every switch's status shown.
void FE_rulesShow(const RuleIds& ids);
// Toggles the switch of the button (1), or 0 when it is none.
int FE_rulesToggle(const RuleIds& ids, uint32_t button);
// The list of a list button, or null.
ChoiceList* FE_rulesList(RuleLists* r, const RuleIds& ids, uint32_t button);
// The button of the open list (0 none).
uint32_t FE_rulesOpenButton(const RuleLists* r, const RuleIds& ids);
// The positions into the working settings.
void FE_rulesStore(const RuleLists* r);
// The list messages both screens share (left/right move the open list,
// select opens, unselect closes, B puts back and closes); 1 when handled.
int FE_rulesListMessage(RuleLists* r, const RuleIds& ids, int message, uint32_t button);
