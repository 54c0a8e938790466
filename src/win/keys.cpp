// Scan codes to key codes, and the mouse state.
#include "win/keys.h"

#include "cmn/memdisp.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "win/abort.h"
#include "win/ddraw.h"
#include "win/initgrf.h"
#include "win/prompt.h"
#include "win/snap.h"
#include "win/startup.h"
#include "win/window.h"

#include <mutex>

// Turns scan codes into key codes, runs routines bound to keys, and keeps the mouse record. The
// held-key table supplies the modifiers, which choose one of five translation tables. Readers such
// as inkey and waitkey poll an installed key source; with readkeysub as source, bound keys run
// their routine and are swallowed. The mouse record sits behind a mutex and is clamped to limits,
// while replaceable hooks do the showing, hiding and reading. initmouse has to run before setmouse
// has an effect.
std::atomic<uint8_t> keydowntable[128];
std::atomic<uint32_t> lastkeydown{0};
std::atomic<int> capslockstate{0};
// Nonzero lets Ctrl with scan code 1 end the program from translatekeyas.
std::atomic<int> userbreak{1};
// 1 from initkeys until restorekeys.
std::atomic<int> keytranslatemode{0};
// Null unless checkkeyboardtype recognised a keyboard that needs a remap.
std::atomic<const uint8_t*> keyremap{nullptr};

namespace {

enum { KEYTABLE = 91, SCAN_CTRL = 29, SCAN_LSHIFT = 42, SCAN_RSHIFT = 54, SCAN_ALT = 56, SCAN_CAPS = 58 };

// The tables are indexed by scan code. Values below 128 are the key code itself, 0 means no key,
// and higher values are packed extended codes that translatekeyas unpacks.
const uint8_t plaintable[KEYTABLE] = {
    0, 27, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 45, 61, 8, 9, 113, 119, 101, 114, 116, 121, 117,
    105, 111, 112, 91, 93, 13, 0, 97, 115, 100, 102, 103, 104, 106, 107, 108, 59, 39, 96, 0, 92, 122,
    120, 99, 118, 98, 110, 109, 44, 46, 47, 0, 42, 0, 32, 0, 187, 188, 189, 190, 191, 192, 193, 194,
    195, 196, 0, 0, 199, 200, 201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 135, 136, 0, 0};
// Scan code 15 gives 9 in the plain table but 143 here, which becomes the extended code 0x8F00.
const uint8_t shifttable[KEYTABLE] = {
    0, 27, 33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 8, 143, 81, 87, 69, 82, 84, 89, 85, 73, 79,
    80, 123, 125, 13, 0, 65, 83, 68, 70, 71, 72, 74, 75, 76, 58, 34, 126, 0, 124, 90, 88, 67, 86, 66,
    78, 77, 60, 62, 63, 0, 0, 0, 32, 0, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 0, 0, 199,
    200, 201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 137, 138, 0, 0};
// Letters as with Shift, digits as without: scan code 30 gives 65, scan code 2 still gives 49.
const uint8_t capstable[KEYTABLE] = {
    0, 27, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 45, 61, 8, 143, 81, 87, 69, 82, 84, 89, 85, 73, 79,
    80, 91, 93, 13, 0, 65, 83, 68, 70, 71, 72, 74, 75, 76, 59, 39, 96, 0, 92, 90, 88, 67, 86, 66, 78,
    77, 44, 46, 47, 0, 0, 0, 32, 0, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 0, 0, 199, 200,
    201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 137, 138, 0, 0};
// Letters give their place in the alphabet: scan code 32, the D key, gives 4, the code
// installkeysubs binds for Ctrl+D.
const uint8_t ctrltable[KEYTABLE] = {
    0, 27, 33, 0, 35, 36, 37, 30, 38, 42, 40, 41, 31, 179, 127, 9, 17, 23, 5, 18, 20, 25, 21, 9, 15,
    16, 27, 29, 13, 0, 1, 19, 4, 6, 7, 8, 10, 11, 12, 59, 44, 96, 0, 28, 26, 24, 3, 22, 2, 14, 178, 60,
    62, 63, 0, 0, 0, 32, 0, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 0, 0, 199, 200, 201, 45,
    203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 139, 140, 0, 0};
// Letters are stored as scan code plus 128, so scan code 16 is 144 and comes out as 0x1000.
const uint8_t alttable[KEYTABLE] = {
    0, 27, 33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 8, 143, 144, 145, 146, 147, 148, 149, 150,
    151, 152, 153, 123, 125, 13, 0, 158, 159, 160, 161, 162, 163, 164, 165, 166, 58, 34, 126, 0, 124,
    172, 173, 174, 175, 176, 177, 178, 60, 62, 63, 0, 0, 0, 32, 0, 248, 249, 250, 251, 252, 253, 254,
    255, 128, 129, 0, 0, 199, 200, 201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 141,
    142, 0, 0};

bool held(int scan) { return keydowntable[scan].load() != 0; }

// While null, pollkey returns 0 and inkey keeps waiting.
std::atomic<KEYSOURCE> g_keysource{nullptr};

// Substitutions: routine slots and the slot (+1) of each key code, one
// table for codes below 256 and one for the extended codes by high byte.
std::atomic<KEYSUBFUNC> g_subslots[KEYSUB_SLOTS];
// 0 means no substitution, n means slot n - 1.
std::atomic<uint8_t> g_sublow[256];
std::atomic<uint8_t> g_subhigh[256];

// Extended codes carry their value in the high byte: 0x3B00 uses entry 0x3B of g_subhigh. Codes
// from 0x10000 up have no entry and give null.
std::atomic<uint8_t>* subindex(uint32_t key)
{
    if (key < 0x100)
        return &g_sublow[key];
    if (key < 0x10000)
        return &g_subhigh[key >> 8];
    return nullptr;
}

void systemkeyboard(int* type, int* subtype)
{
    // An enhanced 101/102-key keyboard: the layer offers no other.
    *type = 4;
    *subtype = 0;
}

std::mutex g_mouselock;   // the record; the position is changed under winlock
MOUSESTATE g_mouse = {};

uint32_t donothing() { return 0; }
void movenothing(uint32_t) {}
// The hooks start as do-nothing routines and setmousehooks replaces null by them, so callers
// invoke them without a test.
std::atomic<MOUSEHOOK> g_hide1{donothing}, g_hide2{donothing}, g_show{donothing}, g_read{donothing};
std::atomic<void (*)(uint32_t)> g_move{movenothing};

uint32_t libhide()
{
    std::lock_guard<std::mutex> l(g_mouselock);
    // Hides and shows nest: after two hides the count needs two shows to return to where it was.
    --g_mouse.showcount;
    return 0;
}

uint32_t libshow()
{
    std::lock_guard<std::mutex> l(g_mouselock);
    ++g_mouse.showcount;
    return 0;
}

// Both limits are inclusive: 700 within 0 to 640 gives 640.
int clampto(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

// Replaceable query; when null, checkkeyboardtype sees type 0 and applies no remap.
std::atomic<void (*)(int*, int*)> keyboardtypequery{systemkeyboard};
std::atomic<int32_t> mousex{0}, mousey{0};
std::atomic<uint32_t> mousebuttons{0};

const uint8_t JAPANESEKEYREMAP[128] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 43, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 41, 26, 28, 30, 31, 32,
    33, 34, 35, 36, 37, 38, 39, 40, 27, 44, 45, 46, 47, 48, 49, 50,
    51, 52, 53, 0, 57, 0, 81, 73, 82, 83, 72, 75, 77, 80, 71, 79,
    74, 70, 71, 72, 73, 55, 75, 76, 77, 78, 79, 80, 81, 0, 82, 0,
    83, 0, 87, 88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 0, 0, 0, 0,
    42, 58, 0, 56, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void clearkeydown()
{
    for (auto& k : keydowntable)
        k = 0;
}

// The switch is taken under winlock, so no key message is half handled.
static void settranslatemode(int on)
{
    LOCK wl = getwinlock();
    enterlock(wl);
    keytranslatemode = on;
    leavelock(wl);
}

void initkeys()
{
    settranslatemode(1);
    clearkeydown();
}

void restorekeys() { settranslatemode(0); }

uint8_t keymodifiers()
{
    return (uint8_t)((held(SCAN_LSHIFT) || held(SCAN_RSHIFT) ? KEYMOD_SHIFT : 0) |
                     (held(SCAN_CTRL) ? KEYMOD_CTRL : 0) | (held(SCAN_ALT) ? KEYMOD_ALT : 0));
}

// Uses the modifiers held now; translatekeyas lets a caller supply others.
uint32_t translatekey(uint32_t scan) { return translatekeyas(scan, keymodifiers()); }

uint32_t translatekeyas(uint32_t scan, uint8_t modifiers)
{
    // Caps Lock flips the state and yields no key code itself.
    if (scan == SCAN_CAPS) {
        capslockstate ^= 1;
        return 0;
    }
    const uint8_t* table = plaintable;
    // Alt wins over Ctrl, Ctrl over Shift, and Caps Lock counts only with none of them held. Shift
    // with Caps Lock on therefore still gives capitals.
    if (modifiers & KEYMOD_ALT) {
        table = alttable;
    } else if (modifiers & KEYMOD_CTRL) {
        if (userbreak && scan == 1)
            exitprogram();
        table = ctrltable;
    } else if (modifiers & KEYMOD_SHIFT) {
        table = shifttable;
    } else if (capslockstate) {
        table = capstable;
    }
    // Must come before the lookup, as the tables end at scan code 90.
    if (scan >= KEYTABLE)
        return 0;
    uint32_t v = table[scan];
    if (v < 128)
        return v;
    // Values 128 to 143 are moved to the high byte unchanged: 135 becomes 0x8700.
    if (v < 144)
        return v * 256;
    // From 144 up, 128 is taken off first: 187 at scan code 59 becomes 59 * 256 = 0x3B00.
    return (v - 128) * 256;
}

// ---- Key source ----

uint32_t pollkey()
{
    KEYSOURCE src = g_keysource.load();
    return src ? src() : 0;
}

// Keeps the low 16 bits of the buffer entry and bypasses substitutions; readkeysub applies them.
uint32_t readkeyraw() { return keybufread() & 0xFFFF; }
uint32_t readkeysub() { return applysub(readkeyraw()); }
void setkeysource(KEYSOURCE source) { g_keysource = source; }
KEYSOURCE getkeysource() { return g_keysource.load(); }

// Blocks until a key arrives. 0 comes back only when checksurfacefree refuses the call.
uint32_t inkey()
{
    if (!checksurfacefree("inkey"))
        return 0;
    for (;;) {
        // System tasks run before each poll, so they keep going while the caller waits.
        runsystemtasks(0);
        if (uint32_t k = pollkey())
            return k;
        threadsleep(1);
    }
}

uint32_t waitkey(uint32_t ticks)
{
    uint32_t start = getticks();
    // The test is at the end, so even a wait of 0 ticks polls once.
    do {
        runsystemtasks(0);
        if (uint32_t k = pollkey())
            return k;
        threadsleep(1);
    } while (ticksince(start) < ticks);
    return 0;
}

void flushkeys()
{
    while (keybufread())
        ;
}

uint32_t peekkey() { return keybufpeek() & 0xFFFF; }

int checkkeyboardtype()
{
    int type = 0, subtype = 0;
    // type and subtype start at 0, so a missing query matches no special keyboard.
    if (auto q = keyboardtypequery.load())
        q(&type, &subtype);
    if (type == 7 && subtype >= 0x0D01 && subtype <= 0x0D04) {
        keyremap = JAPANESEKEYREMAP;
        return 1;
    }
    return 0;
}

// light is 0 for Caps Lock, 1 for Num Lock, 2 for Scroll Lock; other values are ignored.
void setkeylight(int light, int on)
{
    static const uint8_t lockkeys[3] = {plat::DIK_CAPITAL, plat::DIK_NUMLOCK, plat::DIK_SCROLL};
    if (light < 0 || light > 2)
        return;
    plat::InputState& in = displaydevice()->input();
    unsigned dik = lockkeys[light];
    // A press and release flips the state, so it is sent only when the state differs from the one
    // wanted.
    if (in.toggled(dik) != (on != 0)) {
        in.key(dik, true);
        in.key(dik, false);
    }
}

void numlockon() { setkeylight(1, 1); }
void numlockoff() { setkeylight(1, 0); }

// Returns 1 when the caller may go on. The caller's name goes into the abort text.
int checksurfacefree(const char* caller)
{
    if (isthreadcurrent(nullptr) && graphicsstate.load() != GRAPHICS_NONE && issurfacelocked()) {
        ABORTPOS();
        fatalabort("%s - DO NOT CALL WITH SURFACE LOCKED\n", caller);
        return 0;
    }
    return 1;
}

// ---- Key substitutions ----

void interpretsub(uint32_t key, KEYSUBFUNC routine)
{
    std::atomic<uint8_t>* index = subindex(key);
    if (!index)
        return;
    int slot = -1;
    for (int i = 0; i < KEYSUB_SLOTS && slot < 0; ++i)
        if (g_subslots[i].load() == routine)
            slot = i;
    for (int i = 0; i < KEYSUB_SLOTS && slot < 0; ++i) {
        KEYSUBFUNC empty = nullptr;
        // Compare and exchange claims the slot, so two threads cannot both take the same empty
        // one.
        if (g_subslots[i].compare_exchange_strong(empty, routine))
            slot = i;
    }
    if (slot < 0) {
        ABORTPOS();
        fatalabort("interpretsub -- MAXIMUM 64 KEYSUBS");
        return;
    }
    *index = (uint8_t)(slot + 1);
}

void removesub(uint32_t key)
{
    // Clears the key's entry but keeps the routine's slot, which other keys may share.
    if (std::atomic<uint8_t>* index = subindex(key))
        *index = 0;
}

uint32_t applysub(uint32_t key)
{
    std::atomic<uint8_t>* index = subindex(key);
    // An unbound key passes through unchanged; a bound one returns 0, so readers see no key.
    if (!index || !index->load())
        return key;
    // Tested because removeallsubs may clear the binding between the two lookups.
    if (KEYSUBFUNC fn = getsub(key))
        fn();
    return 0;
}

KEYSUBFUNC getsub(uint32_t key)
{
    std::atomic<uint8_t>* index = subindex(key);
    uint8_t n = index ? index->load() : 0;
    return n ? g_subslots[n - 1].load() : nullptr;
}

void removeallsubs()
{
    // The key entries go before the routines, so new lookups stop finding slots that are about to
    // be emptied.
    for (auto& i : g_sublow)
        i = 0;
    for (auto& i : g_subhigh)
        i = 0;
    for (auto& f : g_subslots)
        f = nullptr;
}

void togglewindowed()
{
    // Flips the full-screen bit, then restarts graphics with the stored size and depth.
    displayflags ^= DISPLAY_FULLSCREEN;
    initgraphics((int)displaywidth.load(), (int)displayheight.load(), (int)displaydepth.load());
}

// ---- Mouse ----

MOUSEHOOKS getmousehooks() { return {g_hide1.load(), g_hide2.load(), g_show.load(), g_read.load(), g_move.load()}; }

void setmousehooks(const MOUSEHOOKS& h)
{
    g_hide1 = h.hide1 ? h.hide1 : donothing;
    g_hide2 = h.hide2 ? h.hide2 : donothing;
    g_show = h.show ? h.show : donothing;
    g_read = h.read ? h.read : donothing;
    g_move = h.move ? h.move : movenothing;
}

int initmouse()
{
    {
        std::lock_guard<std::mutex> l(g_mouselock);
        g_mouse.minx = g_mouse.miny = 0;
        g_mouse.maxx = (int32_t)displaywidth.load();
        g_mouse.maxy = (int32_t)displayheight.load();
        g_mouse.showcount = 0;
        g_mouse.initialised = 1;
    }
    // hide2 and move are left as they are, so routines installed earlier stay in place.
    g_hide1 = libhide;
    g_show = libshow;
    g_read = getmouse;
    return 1;
}

// Publishes the record in mousex, mousey and mousebuttons. setmouse changes the record alone, so
// these follow at the next read.
uint32_t getmouse()
{
    std::lock_guard<std::mutex> l(g_mouselock);
    mousex = g_mouse.x;
    mousey = g_mouse.y;
    mousebuttons = g_mouse.buttons;
    return g_mouse.buttons;
}

uint32_t readmouse() { return g_read.load()(); }

void hidemouse()
{
    g_hide1.load()();
    g_hide2.load()();
}

void showmouse() { g_show.load()(); }

void setmouse(int x, int y, uint32_t buttons, int callback)
{
    LOCK wl = winlock.load();
    if (!wl)
        return;
    {
        // A short look before winlock is taken. The order is winlock first, then g_mouselock, so
        // the mutex is not held while waiting for winlock.
        std::lock_guard<std::mutex> l(g_mouselock);
        if (!g_mouse.initialised)
            return;
    }
    enterlock(wl);
    bool moved = false;
    int cx, cy;
    {
        std::lock_guard<std::mutex> l(g_mouselock);
        cx = clampto(x, g_mouse.minx, g_mouse.maxx);
        cy = clampto(y, g_mouse.miny, g_mouse.maxy);
        g_mouse.buttons = buttons;
        // True when clamping changed the position: x = 700 with a limit of 640 stores 640 and
        // moves the system cursor there too.
        moved = cx != x || cy != y;
        g_mouse.x = cx;
        g_mouse.y = cy;
    }
    if (moved)   // the system cursor follows the limits
        setmousexy(&windisplay, cx, cy);
    leavelock(wl);
    // Called after both locks are released, so the callback can use the mouse functions itself.
    if (callback)
        g_move.load()(buttons);
}

void setmousepos(int x, int y)
{
    int cx, cy;
    {
        std::lock_guard<std::mutex> l(g_mouselock);
        cx = clampto(x, g_mouse.minx, g_mouse.maxx);
        cy = clampto(y, g_mouse.miny, g_mouse.maxy);
        g_mouse.x = cx;
        g_mouse.y = cy;
        // Published at once, so a caller need not read the mouse to see the new position.
        mousex = cx;
        mousey = cy;
    }
    if (isthreadcurrent(nullptr)) {
        WINDSAVE save;
        savewindow(&save);
        unsetwindow();
        setmousexy(&windisplay, cx, cy);
        restorewindow(&save);
    } else {
        LOCK sl = initthreads();
        enterlock(sl);
        setmousexy(&windisplay, cx, cy);
        leavelock(sl);
    }
}

void setmouselimits(int minx, int miny, int maxx, int maxy)
{
    MOUSESTATE m;
    {
        std::lock_guard<std::mutex> l(g_mouselock);
        g_mouse.minx = minx;
        g_mouse.miny = miny;
        g_mouse.maxx = maxx;
        g_mouse.maxy = maxy;
        // Copied so the mutex is free before setmouse, which locks it again; std::mutex is not
        // recursive.
        m = g_mouse;
    }
    // Applies the new limits to the present position. Before initmouse this does nothing, though
    // the limits are stored.
    setmouse(m.x, m.y, m.buttons, 0);
}

void getmouselimits(int* minx, int* miny, int* maxx, int* maxy)
{
    std::lock_guard<std::mutex> l(g_mouselock);
    *minx = g_mouse.minx;
    *miny = g_mouse.miny;
    *maxx = g_mouse.maxx;
    *maxy = g_mouse.maxy;
}

MOUSESTATE getmousestate()
{
    std::lock_guard<std::mutex> l(g_mouselock);
    return g_mouse;
}

void setmousemovecallback(void (*fn)(uint32_t)) { g_move = fn ? fn : movenothing; }

// The codes are those of ctrltable. They take effect for readers that go through applysub, as
// readkeysub does.
void installkeysubs()
{
    userbreak = 1;
    interpretsub(4, memdisplaygame);    // Ctrl+D
    interpretsub(5, memdisplaymono);    // Ctrl+E
    interpretsub(16, pausebox);         // Ctrl+P
    interpretsub(22, snapshot);         // Ctrl+V
    interpretsub(23, togglewindowed);   // Ctrl+W
    interpretsub(24, exitprompt);       // Ctrl+X
}
