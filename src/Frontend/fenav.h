// The screen manager's input side: the frame's pad and mouse turned into
// messages, the highlight and its moves between objects, the controller
// slots objects belong to, the interface sounds and the Escape guard.
#pragma once
#include <cstdint>

struct FeObject;
struct ScreenState;

// Once per frame while input is enabled.
void FE_translateInput();

// ---- Highlight ----

void FE_setHighlight(ScreenState* record, uint32_t id);
FeObject* FE_getHighlightObject(ScreenState* record);
uint32_t FE_getHighlight();
void FE_highlightObject(FeObject* object);
void FE_highlightId(uint32_t id);
void FE_highlightObjectOf(ScreenState* record, FeObject* object);
// Moves from the object by its link (0 up, 1 down, 2 left, 3 right): the
// new highlight's id, or 0 when there is none that way.
uint32_t FE_moveHighlight(FeObject* object, int direction);
// Forgets the direction memory.
void FE_clearNavigation();
// Hidden objects are out of reach: every link that names one goes on the
// same way past it to the first object shown; when none is, a down link
// leads to 'below' (0: nowhere) and the others nowhere.
void FE_linkPastHidden(uint32_t below);

// ---- Controller slots ----

constexpr int FE_CONTROLLERSLOTS = 17;   // 0 (always enabled) and 1..16
void FE_clearControllerSlots();
void FE_setControllerEnabled(int slot, int value);
int FE_isControllerEnabled(int slot);
void FE_setControllerOffset(int slot, int32_t x, int32_t y);
void FE_getControllerOffset(int slot, int32_t* x, int32_t* y);
// The level-cursor objects' redraw countdown (FE_processInput runs it).
void FE_runSlotCountdown();

// ---- Interface sounds ----

// Sound n (0..16) as interface sound 80 + n.
void FE_initSounds();
void FE_freeSounds();
// 0 open callback, 1 close callback, 2 play callback (functions), 3 and 4
// further words.
void FE_setSoundOption(int index, intptr_t value);
intptr_t FE_getSoundOption(int index);
void FE_playSound(int n, int priority);
void FE_playObjectSound(FeObject* object, int n, int priority);
void FE_clearSound();
// The sound waiting since the last FE_clearSound (-1 none).
int FE_pendingSound();

// ---- Escape guard ----

// Discards waiting keys and arms the guard: Escape then asks whether to
// quit.
void FE_armEscape();
// Disarms it, with a countdown of 30 ticks.
void FE_resetEscape();
int FE_escapeArmed();
// The armed guard's countdown: 0 while it counts (one step a call), 1 once
// it has run out.
int FE_escapeCountdown();

// Program start: every slot enabled, no offsets, no sound, guard off.
void FE_resetNavigation();
