// The library's text keyboard as the window thread feeds it: the key-down
// table, the key translate mode, scan-code translation into PC BIOS key
// codes (characters in the low byte, extended keys in the high byte), the
// replaceable key source the game reads, key substitutions that run a
// routine in place of a key, the lock lights, and the mouse state the mouse
// messages update.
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
// Turns the translate mode off again (the window thread then buffers the
// system's characters).
void restorekeys();
void clearkeydown();
// Key code of a scan code under the current shift state; 0 for none.
uint32_t translatekey(uint32_t scan);
// The modifier keys held now (KEYMOD_ bits), kept with a raw scan code
// when it is buffered: a key read a few frames after it was typed takes
// the Shift it was typed with, not the one held at the read.
enum : uint8_t { KEYMOD_SHIFT = 1, KEYMOD_CTRL = 2, KEYMOD_ALT = 4 };
uint8_t keymodifiers();
// translatekey under the given modifiers (Caps Lock as it stands).
uint32_t translatekeyas(uint32_t scan, uint8_t modifiers);

// ---- Key source ----
using KEYSOURCE = uint32_t (*)();
// The next key code from the installed source; 0 when none (or no source).
uint32_t pollkey();
// The next buffered key code (low 16 bits), through applysub / as it is.
uint32_t readkeysub();
uint32_t readkeyraw();
void setkeysource(KEYSOURCE source);
KEYSOURCE getkeysource();
// Waits for a key, running the system tasks; 0 when refused (surface locked).
uint32_t inkey();
// The first key polled within n ticks, running the system tasks; else 0.
uint32_t waitkey(uint32_t ticks);
void flushkeys();
// The next buffered key code without taking it (low 16 bits).
uint32_t peekkey();

// Installs the scan-code remapping of a Japanese keyboard (type 7, subtype
// 0x0D01..0x0D04); 1 when installed.
int checkkeyboardtype();
// The system's keyboard type and subtype (tests replace it).
extern std::atomic<void (*)(int* type, int* subtype)> keyboardtypequery;
extern const uint8_t JAPANESEKEYREMAP[128];

// light 0 Caps Lock, 1 Num Lock, 2 Scroll Lock: a press and release of the
// key when its light is not as asked.
void setkeylight(int light, int on);
void numlockon();
void numlockoff();

// 0 (after the report) on the main thread while the display is up and a
// display surface is locked; else 1.
int checksurfacefree(const char* caller);

// ---- Key substitutions ----
using KEYSUBFUNC = void (*)();
constexpr int KEYSUB_SLOTS = 64;
void interpretsub(uint32_t key, KEYSUBFUNC routine);
void removesub(uint32_t key);
// 0 when the key ran its routine (swallowed), else the key unchanged.
uint32_t applysub(uint32_t key);
// The routine a key runs, or null.
KEYSUBFUNC getsub(uint32_t key);
// Clears every substitution and slot.
void removeallsubs();
// The user-break switch on and the debug keys installed.
void installkeysubs();
// The windowed-display toggle of Ctrl+W.
void togglewindowed();

// ---- Mouse ----
struct MOUSESTATE {
    int32_t x, y;
    uint32_t buttons;
    int32_t minx, miny, maxx, maxy;
    int32_t initialised;
    int32_t showcount;
};
// The public copy getmouse refreshes.
extern std::atomic<int32_t> mousex, mousey;
extern std::atomic<uint32_t> mousebuttons;

using MOUSEHOOK = uint32_t (*)();
struct MOUSEHOOKS {
    MOUSEHOOK hide1, hide2, show, read;
    void (*move)(uint32_t buttons);
};
// Current hooks; set any of them (null restores the do-nothing routine).
MOUSEHOOKS getmousehooks();
void setmousehooks(const MOUSEHOOKS& hooks);

// Limits 0, 0 to the display's size, show count 0, the library's hooks.
int initmouse();
// The read hook: refreshes the public copy; the buttons.
uint32_t getmouse();
uint32_t readmouse();
void hidemouse();
void showmouse();
// Clamps into the limits and stores under winlock (the window thread's handlers).
void setmouse(int x, int y, uint32_t buttons, int callback);
void setmousepos(int x, int y);
void setmouselimits(int minx, int miny, int maxx, int maxy);
void getmouselimits(int* minx, int* miny, int* maxx, int* maxy);
MOUSESTATE getmousestate();
void setmousemovecallback(void (*fn)(uint32_t buttons));
