// The library's text keyboard as the window thread feeds it: the key-down
// table, the key translate mode, scan-code translation into PC BIOS key
// codes, and the mouse state the mouse messages update.
#pragma once
#include <atomic>
#include <cstdint>

// 1 while the key of a (translated) scan code is held; written by the
// window thread, read by the game thread.
extern std::atomic<uint8_t> keydowntable[128];
// Last key-down scan code.
extern std::atomic<uint32_t> lastkeydown;
// Caps Lock state toggled by translatekey.
extern std::atomic<int> capslockstate;
// While on, Ctrl+Esc ends the program and Alt+Num Lock breaks (1 at start).
extern std::atomic<int> userbreak;
// While on, the window thread buffers raw scan codes (translated on read).
extern std::atomic<int> keytranslatemode;
// Scan-code remapping table (128 entries) or none.
extern std::atomic<const uint8_t*> keyremap;

// Creates winlock when missing, turns the translate mode on, clears the table.
void initkeys();
void clearkeydown();
// Key code of a scan code under the current shift state; 0 for none.
uint32_t translatekey(uint32_t scan);

// Mouse state fed by the window thread's mouse messages.
struct MOUSESTATE {
    int32_t x, y;
    uint32_t buttons;
    int32_t minx, miny, maxx, maxy;
    int32_t initialised;
};
// Limits the position to the display size and marks the mouse ready.
int initmouse(int width, int height);
// Clamps into the limits and stores under winlock (the window thread's handlers).
void setmouse(int x, int y, uint32_t buttons, int callback);
MOUSESTATE getmousestate();
void setmousemovecallback(void (*fn)(uint32_t buttons));
