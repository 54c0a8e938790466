// The front end's mouse: a cursor object ("Mou2") over the screens, the
// selectable object under its hot spot highlighted, buttons and arrows
// clicked.  Only while the settings' mouse flag is on: without the record
// every query answers no.
//
//     FEMOUSE_open();                   // front-end open (0: mouse off)
//     FEMOUSE_update(x, y, 1);          // each frame: position, buttons
//     FeObject* o = FEMOUSE_findObject();
#pragma once
#include <cstdint>

struct FeObject;

// "Mouse data": reserved at open while the mouse flag is on.
struct FeMouse {
    uint32_t buttons;           // 0x0000FFFF left, 0xFFFF0000 right, both, 0 none
    uint32_t previousButtons;
    int32_t x, y;               // the cursor (320, 240 at open)
    uint32_t suspended;         // no object is hit-tested
    int (*filter)(const FeObject* object);   // non-zero: the object may be hit
    uint32_t cursorHidden;
    char include[4];            // non-zero: only ids that match (NUL matches anything)
    char exclude[4];            // non-zero: ids that match may not be hit
};

constexpr int FEMOUSE_HOTX = 9, FEMOUSE_HOTY = 3;

// The record, or null when the mouse flag is off.
FeMouse* FEMOUSE_open();
void FEMOUSE_close();
FeMouse* FEMOUSE_record();
// Buttons: 1 left, 2 right, 3 both, 0 none.
void FEMOUSE_update(int32_t x, int32_t y, int buttons);
void FEMOUSE_updateCursor();
void FEMOUSE_getPosition(int32_t* x, int32_t* y, uint32_t* buttons);
void FEMOUSE_showCursor();
void FEMOUSE_hideCursor();
// 1 when hidden or when there is no mouse.
int FEMOUSE_isCursorHidden();
// The hot spot strictly inside the object (moved by its controller
// offset).
int FEMOUSE_isOverObject(const FeObject* object);
int FEMOUSE_isOverId(uint32_t id);
int FEMOUSE_isOverHighlight();
// Over the highlight and the left button pressed this frame.
int FEMOUSE_clickedHighlight();
void FEMOUSE_setInclude(const char pattern[4]);
void FEMOUSE_clearInclude();
void FEMOUSE_setExclude(const char pattern[4]);
void FEMOUSE_clearExclude();
void FEMOUSE_suspend();
void FEMOUSE_resume();
void FEMOUSE_setFilter(int (*filter)(const FeObject* object));
void FEMOUSE_clearFilter();
// 1 when the id matches the four-character pattern (NUL: any character).
int FEMOUSE_matches(uint32_t id, const char pattern[4]);
// The selectable object under the cursor (or null), with its effects: the
// highlight moved to it, or an arrow's selection message sent.
FeObject* FEMOUSE_findObject();
// A screen's own words (its purge): suspended, filter and patterns cleared.
void FEMOUSE_resetScreen();
