// Scan codes to key codes, and the mouse state.
#include "win/keys.h"

#include "win/abort.h"
#include "win/startup.h"

#include <mutex>

std::atomic<uint8_t> keydowntable[128];
std::atomic<uint32_t> lastkeydown{0};
std::atomic<int> capslockstate{0};
std::atomic<int> userbreak{1};
std::atomic<int> keytranslatemode{0};
std::atomic<const uint8_t*> keyremap{nullptr};

namespace {

enum { KEYTABLE = 91, SCAN_CTRL = 29, SCAN_LSHIFT = 42, SCAN_RSHIFT = 54, SCAN_ALT = 56, SCAN_CAPS = 58 };

const uint8_t plaintable[KEYTABLE] = {
    0, 27, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 45, 61, 8, 9, 113, 119, 101, 114, 116, 121, 117,
    105, 111, 112, 91, 93, 13, 0, 97, 115, 100, 102, 103, 104, 106, 107, 108, 59, 39, 96, 0, 92, 122,
    120, 99, 118, 98, 110, 109, 44, 46, 47, 0, 42, 0, 32, 0, 187, 188, 189, 190, 191, 192, 193, 194,
    195, 196, 0, 0, 199, 200, 201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 135, 136, 0, 0};
const uint8_t shifttable[KEYTABLE] = {
    0, 27, 33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 8, 143, 81, 87, 69, 82, 84, 89, 85, 73, 79,
    80, 123, 125, 13, 0, 65, 83, 68, 70, 71, 72, 74, 75, 76, 58, 34, 126, 0, 124, 90, 88, 67, 86, 66,
    78, 77, 60, 62, 63, 0, 0, 0, 32, 0, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 0, 0, 199,
    200, 201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 137, 138, 0, 0};
const uint8_t capstable[KEYTABLE] = {
    0, 27, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 45, 61, 8, 143, 81, 87, 69, 82, 84, 89, 85, 73, 79,
    80, 91, 93, 13, 0, 65, 83, 68, 70, 71, 72, 74, 75, 76, 59, 39, 96, 0, 92, 90, 88, 67, 86, 66, 78,
    77, 44, 46, 47, 0, 0, 0, 32, 0, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 0, 0, 199, 200,
    201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 137, 138, 0, 0};
const uint8_t ctrltable[KEYTABLE] = {
    0, 27, 33, 0, 35, 36, 37, 30, 38, 42, 40, 41, 31, 179, 127, 9, 17, 23, 5, 18, 20, 25, 21, 9, 15,
    16, 27, 29, 13, 0, 1, 19, 4, 6, 7, 8, 10, 11, 12, 59, 44, 96, 0, 28, 26, 24, 3, 22, 2, 14, 178, 60,
    62, 63, 0, 0, 0, 32, 0, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 0, 0, 199, 200, 201, 45,
    203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 139, 140, 0, 0};
const uint8_t alttable[KEYTABLE] = {
    0, 27, 33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 8, 143, 144, 145, 146, 147, 148, 149, 150,
    151, 152, 153, 123, 125, 13, 0, 158, 159, 160, 161, 162, 163, 164, 165, 166, 58, 34, 126, 0, 124,
    172, 173, 174, 175, 176, 177, 178, 60, 62, 63, 0, 0, 0, 32, 0, 248, 249, 250, 251, 252, 253, 254,
    255, 128, 129, 0, 0, 199, 200, 201, 45, 203, 204, 205, 43, 207, 208, 209, 210, 211, 0, 0, 0, 141,
    142, 0, 0};

bool held(int scan) { return keydowntable[scan].load() != 0; }

std::mutex g_mouselock;   // the public copy; the position is changed under winlock
MOUSESTATE g_mouse = {};
std::atomic<void (*)(uint32_t)> g_movecb{nullptr};

} // namespace

void clearkeydown()
{
    for (auto& k : keydowntable)
        k = 0;
}

void initkeys()
{
    getwinlock();
    keytranslatemode = 1;
    clearkeydown();
}

uint32_t translatekey(uint32_t scan)
{
    if (scan == SCAN_CAPS) {
        capslockstate ^= 1;
        return 0;
    }
    const uint8_t* table = plaintable;
    if (held(SCAN_ALT)) {
        table = alttable;
    } else if (held(SCAN_CTRL)) {
        if (userbreak && scan == 1)
            exitprogram();
        table = ctrltable;
    } else if (held(SCAN_LSHIFT) || held(SCAN_RSHIFT)) {
        table = shifttable;
    } else if (capslockstate) {
        table = capstable;
    }
    if (scan >= KEYTABLE)
        return 0;
    uint32_t v = table[scan];
    if (v < 128)
        return v;
    if (v < 144)
        return v * 256;
    return (v - 128) * 256;
}

int initmouse(int width, int height)
{
    std::lock_guard<std::mutex> l(g_mouselock);
    g_mouse.minx = g_mouse.miny = 0;
    g_mouse.maxx = width;
    g_mouse.maxy = height;
    g_mouse.initialised = 1;
    return 1;
}

void setmouse(int x, int y, uint32_t buttons, int callback)
{
    LOCK wl = winlock.load();
    if (!wl)
        return;
    {
        std::lock_guard<std::mutex> l(g_mouselock);
        if (!g_mouse.initialised)
            return;
    }
    enterlock(wl);
    {
        std::lock_guard<std::mutex> l(g_mouselock);
        int cx = x < g_mouse.minx ? g_mouse.minx : x > g_mouse.maxx ? g_mouse.maxx : x;
        int cy = y < g_mouse.miny ? g_mouse.miny : y > g_mouse.maxy ? g_mouse.maxy : y;
        g_mouse.buttons = buttons;
        g_mouse.x = cx;
        g_mouse.y = cy;
    }
    leavelock(wl);
    auto cb = g_movecb.load();
    if (callback && cb)
        cb(buttons);
}

MOUSESTATE getmousestate()
{
    std::lock_guard<std::mutex> l(g_mouselock);
    return g_mouse;
}

void setmousemovecallback(void (*fn)(uint32_t)) { g_movecb = fn; }
