// What the option screens share: the on/off switches and their looks,
// the bars with a knob, the arrows' press animation, the pop-up lists
// under the mouse, the leaving rules (commit when changed, the save
// question of the menus) and the focused team the team screens remember.
//
//     FE_showSwitch(FEOBJ_id("BS02"), on, 55, 56);
//     FE_setBar(speed, FEOBJ_id("SB00"), FEOBJ_id("SB02"), FEOBJ_id("PL01"), 4);
//     FE_playArrow(FEOBJ_id("AR01"));
#pragma once
#include <cstdint>

#include "Frontend/fefocus.h"

struct ChoiceList;
struct ScreenState;
enum ModeField : int;

// ---- Screens ----

// An option screen's block of locals: reserved (cleared) under the tag at
// FEMSG_PRE_ENTER, freed at FEMSG_PURGE; the block for the message (null
// once freed or when the arena is full).
void* FE_screenBlock(void* block, const char* tag, int size, int message);
// A screen's entry: its first highlight, then the shared set-up.
void FE_enterOptionScreen(ScreenState* screen, int message, uint32_t parameter, uint32_t highlight);
// 1 inside a match (the in-match front end or the match's own flag).
int FE_optionsInMatch();
// A field of the working settings.
int FE_working(ModeField field);
void FE_setWorking(ModeField field, int value);

// ---- Looks ----

// Shape "BZ00" when on, "BZ01" when off.
void FE_setSwitchLook(uint32_t object, int on);
// The status object's text (onText or offText) and its look.
void FE_showSwitch(uint32_t object, int on, int onText, int offText);
// Two bar pieces spanning their joint width: the first as wide as the
// value's share of it (positions 0..positions-1), the second the rest; the
// knob at the end of the first, half its width back for inner positions,
// its whole width at the last.
void FE_setBar(int value, uint32_t first, uint32_t second, uint32_t knob, int positions);
// The arrow object's press animation.
void FE_playArrow(uint32_t id);

// ---- Lists ----

// A list button at entry: its text id kept as the list's closed caption,
// its left and right links the direction memory, the list opened and at
// once closed so that the button shows the current choice.
void FE_setupChoiceList(ChoiceList* list, uint32_t button);
// With the mouse on and the list's slots shown: the first entry whose icon
// centre lies within 28 pixels of the cursor becomes the choice (the
// button's highlight refreshed); a left release also unselects the button,
// which closes the list.
void FE_mouseChoiceList(ChoiceList* list, uint32_t button);

// ---- Leaving ----

// An option screen left for 'next': a changed working record is committed
// (one more in settingsChangeCount), then FE_leaveOptions.
void FE_leaveOptionScreen(uint32_t next);
// The menus' save question on leaving for 'next': unless the next screen
// is one of the option pages, with changes counted the settings are stored
// and, outside a match, the player asked (444) whether to save them.
void FE_optionsMenuLeave(uint32_t next);

// A run that starts on the screen given (the start switch) in place of
// the title: the save image is read as the main menu reads it, and a run
// that starts among the option screens is in the options' game mode.
void FE_startOnScreen(const char* name);

// 1 when a custom team exists in the save file; otherwise string 431 is
// shown and 0 given.
int FE_customTeamsExist();

