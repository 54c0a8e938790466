// The screen manager: the current screen, screen changes with their fades,
// the back history, the screen handlers and the framework's own handling
// of every message.  Screens are "SC" and two digits; each has a layout
// file and (most) a handler in the 78-entry table.
//
//     FE_setScreenHandler(4, FESC04);
//     FE_enterScreen("SC04");
//     FE_changeScreen("SC69");      // leaves SC04 (exit, purge), enters SC69
#pragma once
#include <cstdint>

struct FeObject;

// ---- Names ----

// Up to four characters packed first-lowest; missing ones are blanks; ""
// and "0" give 0.
uint32_t FE_makeId(const char* name);
// The four characters and a NUL (blanks kept), in one buffer valid until
// the next call.
const char* FE_idToName(uint32_t id);
// Upper-cases a name in place in the font's character set.
void FE_upperName(char* text);
// 10 x third digit + fourth digit of "SCnn"; -1 for any name that is not
// "SC" and two digits.
int FE_screenNumber(uint32_t id);
int FE_screenNumberOfId(uint32_t id);
// The language string, "" for one that does not exist.
const char* FE_languageString(int id);

// ---- Messages ----

enum FeMessage : int {
    FEMSG_TICK_SCREEN = 1, FEMSG_PRE_ENTER, FEMSG_POST_ENTER, FEMSG_PRE_EXIT, FEMSG_EXIT, FEMSG_PURGE,
    FEMSG_BACKUP_PUSHED, FEMSG_CHANGE_HILITE, FEMSG_CHANGE_SCREEN, FEMSG_BUTTONA_PUSHED, FEMSG_START_PUSHED,
    FEMSG_SELECTION_UP, FEMSG_SELECTION_DOWN, FEMSG_SELECTION_LEFT, FEMSG_SELECTION_RIGHT, FEMSG_BUTTON_SELECTED,
    FEMSG_BUTTON_UNSELECTED, FEMSG_NORMAL_BUTTON_RELEASED, FEMSG_ROTATION_LERP_DONE, FEMSG_SELECTION_ANIM_START,
    FEMSG_SELECTION_ANIM_DONE, FEMSG_SCALE_LERP_DONE, FEMSG_ROTATION_LERP_HALF_DONE, FEMSG_PAD_UP, FEMSG_PAD_DOWN,
    FEMSG_PAD_LEFT, FEMSG_PAD_RIGHT, FEMSG_TRANSLATION_LERP_DONE, FEMSG_INIT_SLIDER, FEMSG_SLIDER_POS_CHANGED,
    FEMSG_INIT_ICON_BUTTON, FEMSG_ICON_FRAME_CHANGED, FEMSG_GET_TM_NUM_USER_TEAMS, FEMSG_GET_TM_USER_TEAM,
    FEMSG_CAMERA_UP, FEMSG_CAMERA_DOWN, FEMSG_CAMERA_LEFT, FEMSG_CAMERA_RIGHT, FEMSG_BUTTONB_PUSHED,
    FEMSG_POPUP_OPTION1, FEMSG_POPUP_OPTION2, FEMSG_POPUP_OPTION3, FEMSG_GET_TM_SEASON_TYPE, FEMSG_USER_MESSAGE_1,
    FEMSG_USER_MESSAGE_2, FEMSG_USER_MESSAGE_3, FEMSG_USER_MESSAGE_4, FEMSG_GET_TM_CUSTOM_TEAM,
    FEMSG_MENU_SELECTION, FEMSG_MENU_CHANGE_LEFT, FEMSG_MENU_CHANGE_RIGHT, FEMSG_MENU_POPUP,
    FEMSG_L_SHOULDER_PUSHED, FEMSG_R_SHOULDER_PUSHED, FEMSG_BUTTON_CANCEL, FEMSG_PAD_UPRIGHT, FEMSG_PAD_UPLEFT,
    FEMSG_PAD_DOWNRIGHT, FEMSG_PAD_DOWNLEFT, FEMSG_MOUSE_HELD, FEMSG_MOUSE_CLICK, FEMSG_MOUSE_RELEASE,
    FEMSG_MOUSE_RELEASEHELD,   // 63: the left button released after a hold
};
static_assert(FEMSG_BUTTONB_PUSHED == 39 && FEMSG_BUTTON_CANCEL == 55 && FEMSG_MOUSE_RELEASE == 62);

// Return codes.
enum : int {
    FEMSG_RETURN_DONT_CHANGE_SCREEN = 1,
    FEMSG_RETURN_MSG_NOT_PROCESSED = 2,
    FEMSG_RETURN_CANCEL_FURTHER_PROCESSING = 3,
    FEMSG_RETURN_INIT_SLIDER_DONE = 4,
    FEMSG_RETURN_NO_BUTTON_ANIM = 5,
    FEMSG_RETURN_DONT_SELECT_BUTTON = 6,
    FEMSG_RETURN_DONT_UNSELECT_BUTTON = 7,
    FEMSG_RETURN_FORCE_SC00_OVERLAY = 8,
};

// ---- The current screen ----

constexpr int FE_NAMELEN = 8;
struct ScreenState {
    char name[FE_NAMELEN];          // "SCnn"; empty when no screen is entered
    uint32_t highlight;             // the highlighted object's id (0 none)
    FeObject* firstObject;          // the pool's first object after the layout load
    FeObject* firstObject2;
    uint32_t startTarget;           // 0, "RTRN", "BTNA" or a screen id
    uint8_t remember;               // copied into the remember-on-change flag by Start
    char previousName[FE_NAMELEN];
};
ScreenState* FE_getScreen();
// The packed id of the screen being left during a change.
uint32_t FE_getScreenIdCurrent();
int FE_screenNumberOfRecord(const ScreenState* record);

// A screen handler: (screen, message, parameter) -> 0, a return code, or
// (for FEMSG_CHANGE_SCREEN and FEMSG_PRE_EXIT) the id of another screen.
using FeScreenHandler = int (*)(ScreenState* screen, int message, uint32_t parameter);
constexpr int FE_SCREENS = 78;
// Screen n's handler (null: a layout-only screen); n outside 1..77 is
// refused.
void FE_setScreenHandler(int n, FeScreenHandler handler);
FeScreenHandler FE_getScreenHandler(int n);

// ---- Changes ----

// 1 changed (or only left, once leaving), 0 refused by the screen.
int FE_changeScreen(const char* name);
void FE_enterScreen(const char* name);
// The FEMSG_EXIT answer (a screen id replaces the target), or 0.
uint32_t FE_leaveScreen();
void FE_goBack();
void FE_pushHistory();
// The last name into 'out' (FE_NAMELEN bytes; empty when none).
void FE_popHistory(char* out);
int FE_historyCount();
const char* FE_historyAt(int i);
void FE_clearHistory();
// The history holds one name (where Back from the first screen goes).
void FE_resetHistory(const char* name);
void FE_setRememberScreen(int flag);

// ---- Messages ----

int FE_sendMessage(ScreenState* record, int message, uint32_t parameter);
int FE_callHandler(ScreenState* record, int message, uint32_t parameter);

// The frame's screen tick: FEMSG_TICK_SCREEN, then the input translation.
void FE_tickScreen();
void FE_tickMessage();

void FE_enableInput();
void FE_disableInput();
int FE_isInputEnabled();
// The input-enabled flag as it was at the frame's tick.
int FE_mouseMessages();
void FE_setScreenReady();
void FE_clearScreenReady();
int FE_isScreenReady();
// Once set, screen changes only leave the current screen.
void FE_setLeaving(int flag);
int FE_isLeaving();
// 1 while a screen is being entered (sounds are silent then).
int FE_isEntering();
// 1 while a change is in progress.
int FE_changeInProgress();
void FE_clearChangeInProgress();

// ---- Layouts ----

void FE_enterLayout(ScreenState* record, const char* name);
// Reads the screen's layout into the pool and sets its first highlight; a
// missing or bad layout stops the program naming the file.
void FE_loadLayout(const char* name);
void FE_purgeLayout(ScreenState* record);
// The block a screen handler keeps its locals in (freed after each change).
void FE_setScreenLocals(void* block);
void* FE_getScreenLocals();
void FE_freeScreenLocals();
// Draws the frame; 1 when the whole image is to be shown.
int FE_redraw();

// ---- The menu-context flag ----

void FE_setFlagOn();
void FE_setFlagOff();
int FE_getFlag();

// ---- Start-up and the tests ----

// Forgets the screen, the history and every flag (program start).
void FE_resetScreens();
