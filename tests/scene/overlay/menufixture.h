// The menus' and the wiper's test fixtures: a screen page the recording
// driver hands out through window / lockwindow in any format and size, and
// scripted menu input with the pages' outside calls recorded.
#pragma once
#include <string>
#include <vector>

#include "scene/overlay/menu.h"
#include "scene/textures/texfixture.h"
#include "system/ctrl.h"
#include "system/shellsvc.h"

namespace menutest {

using namespace textest;

// The page lockwindow gives: 16-bit pixels, its format number and size.
struct ScreenPage {
    std::vector<uint16_t> pixels;
    GLIMRA_LOCK lock{};
    int window = 0;          // the last window selected
    int locks = 0, unlocks = 0;
    bool refuse = false;     // lockwindow gives nothing

    void make(int width, int height, uintptr_t format)
    {
        pixels.assign((size_t)width * (size_t)height, 0);
        lock = GLIMRA_LOCK{pixels.data(), (uintptr_t)width * 2, format, (uintptr_t)width, (uintptr_t)height};
    }
    uint16_t& at(int x, int y) { return pixels[(size_t)y * lock.width + (size_t)x]; }
};
inline ScreenPage* screen = nullptr;

inline void installScreen(ScreenPage& page)
{
    screen = &page;
    GLIMRA_TABLE.window = [](int w) { screen->window = w; };
    GLIMRA_TABLE.lockwindow = []() -> GLIMRA_LOCK* {
        ++screen->locks;
        return screen->refuse ? nullptr : &screen->lock;
    };
    GLIMRA_TABLE.unlockwindow = [](GLIMRA_LOCK*) { ++screen->unlocks; };
}

// What the pages did outside themselves.
struct Outside {
    std::vector<int> sounds;
    std::vector<std::string> calls;   // "select r c", "control n", "step n"
    std::vector<int> volumes;
    int idles = 0;
};
inline Outside* outside = nullptr;

// Scripted input: the words the session selected for the poll, a pause key
// and a button 1 that stay held for some receives of a blocking wait.
struct Script {
    int pauseHeld = 0;      // receives until the pause key is released
    int buttonHeld = 0;     // receives until button 1 is released
    bool local = true;
};
inline Script* script = nullptr;

inline void installMenuHooks(Outside& o, Script& s)
{
    outside = &o;
    script = &s;
    menuinput.receive = [] {
        if (script->pauseHeld > 0)
            --script->pauseHeld;
        if (script->buttonHeld > 0)
            --script->buttonHeld;
        return 1;
    };
    menuinput.pausekey = [](int) { return script->pauseHeld > 0 ? CTRL_ESCAPE : 0; };
    menuinput.padword = [](int) { return script->buttonHeld > 0 ? MENU_BUTTON1 : 0u; };
    menuinput.pauseslot = [] { return 0; };
    menuinput.islocal = [](int) { return script->local ? 1 : 0; };
    menuinput.idle = [] { ++outside->idles; };
    // The session's poll, which has already selected: the test's words stay.
    menuinput.select = [](int) { return 0u; };
    menucalls.selectRecord = [](int32_t r, int32_t c) {
        outside->calls.push_back("select " + std::to_string(r) + " " + std::to_string(c));
    };
    menucalls.replayControl = [](int32_t n, float) { outside->calls.push_back("control " + std::to_string(n)); };
    menucalls.stepReplay = [](int32_t n) {
        outside->calls.push_back("step " + std::to_string(n));
        return 1;
    };
    shellservices.AUD_playuisound = [](int id) { outside->sounds.push_back(id); };
    shellservices.AUD_setuivolume = [](int v) { outside->volumes.push_back(v); };
}

inline void removeMenuHooks()
{
    menuinput = MENU_defaultInput();
    menucalls = MENU_defaultCalls();
    shellservices.AUD_playuisound = nullptr;
    shellservices.AUD_setuivolume = nullptr;
    outside = nullptr;
    script = nullptr;
}

// Machine word of a mouse position and flags.
constexpr uint32_t mouse(int x, int y, uint32_t flags = 0)
{
    return (uint32_t)x | (uint32_t)y << 11 | flags << 21;
}

} // namespace menutest
