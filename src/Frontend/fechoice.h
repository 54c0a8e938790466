// Small pieces of the screens' machinery: the pop-up choice list (a column
// of entries with the highlight "HI01"; the chosen entry's caption and
// icon go back to the button that opened it), the arrows "AR01" beside a
// selector button, the framework's changing flag and Start shortcut
// block, the input stamp, and the remap that picks a screen's menu
// description file for the context.
//
//     static ChoiceList list = {&index, 6, 7, 412, ids, texts, FEOBJ_id("TE05"), FEOBJ_id("IC05")};
//     FE_openChoiceList(&list, &open, &saved);
//     FE_moveChoiceList(+1, open);
//     FE_closeChoiceList(FEOBJ_id("BT03"), &open);
#pragma once
#include <cstdint>

struct FeObject;

struct ChoiceList {
    uint32_t* index;            // the current entry (the caller's)
    uint16_t count;
    uint16_t slot;              // the controller slot of the list's objects
    uint16_t closeText;         // the opening button's text once closed
    const uint32_t* ids;        // each entry's object id, also its icon's shape code
    const uint16_t* texts;      // each entry's text id
    uint32_t caption;           // shows the current entry's text
    uint32_t icon;              // shows the current entry's icon
};
// The list's own controller slot shows beside this one.
constexpr int FE_CHOICESLOT = 8;

void FE_openChoiceList(ChoiceList* list, ChoiceList** openList, uint32_t* savedIndex);
void FE_moveChoiceList(int delta, ChoiceList* list);
void FE_closeChoiceList(uint32_t buttonId, ChoiceList** openList);
// 1 while a choice list is open (the mouse reads it).
int FE_choiceListShowing();
// An entry's id as its icon shows it: "IC12" and "IC13" exchanged.
uint32_t FE_choiceIcon(uint32_t entry);

// ---- Arrows ----

// A selector is a button of kind 133 or 134.
int FE_isSelector(const FeObject* object);
void FE_findArrows(FeObject* selector);
void FE_startArrows(FeObject* selector);
void FE_stopArrows(FeObject* selector);
void FE_resetArrows();
// The current selector's arrows (null: none found).
FeObject* FE_arrow(int right);
// The open selector highlighted again, its arrows stopped, its slots
// hidden.
void FE_closeOpenSelector();

// ---- Framework flags ----

// While on (during a screen change), the default handling does nothing.
void FE_setChanging(int on);
int FE_isChanging();
void FE_blockStartShortcut();
void FE_allowStartShortcut();
// The library tick as the stamp of the last input.
void FE_stampTicks();
uint16_t FE_inputStamp();

// ---- Menu remap ----

// The context the remap reads beyond the game mode and the link kind
// (FE_getLinkKind): the game set-up block's competition-mode byte (22: a
// custom cup) and the special-menu byte the competition screens set (0, 1
// or 2).
extern uint8_t FE_setupMode;
extern uint8_t FE_specialMenu;
// The menu description file to load for the name the layout gives.
const char* FE_remapMenuFile(const char* name);

// Program start (and the tests).
void FE_resetChoice();
